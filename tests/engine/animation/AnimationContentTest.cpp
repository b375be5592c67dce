/*
 * Loads animation content from disk and checks that it fits the code that drives it. Some tests
 * inspect loaded controllers, clips and the mannequin description directly, while others build a
 * mannequin, set parameters and step time to see which state the animator reaches. Two tests write
 * their own content into a temporary folder and point the asset root there, one to read the error
 * texts and one to build a prefab from names. Animators hold the assets they play, so teardown
 * destroys objects before it unloads assets.
 */
#include "engine/animation/Animator.h"
#include "engine/animation/Mannequin.h"
#include "engine/content/Assets.h"
#include "tests/support/HeadlessFixture.h"

#include <filesystem>
#include <fstream>

using namespace Engine;

namespace {

using Type = AnimatorControllerParameterType;

class AnimationContentTest : public Testing::HeadlessFixture
{
protected:
    void TearDown() override
    {
        // Objects go first: animators hold the assets they play.
        HeadlessFixture::TearDown();
        Assets::UnloadAll();
    }

    // Builds a mannequin and gives it the named controller, which may also be the player's.
    // gtest's ASSERT macros need a void function, so a failed build is recorded with EXPECT and
    // returned as null, and callers assert on the result.
    Animator* Enemy(const char* controllerName)
    {
        auto built = Mannequin::Build("models/mannequin");
        EXPECT_TRUE(built) << built.error().ToString();
        if (!built) return nullptr;
        auto* animator = built.value()->GetComponent<Animator>();
        animator->SetRuntimeAnimatorController(Assets::Get<AnimatorController>(controllerName));
        return animator;
    }

    // The state info can be asked whether it matches a name, so the candidates are tried in turn
    // on layer 0. The answer is "?" when none match, which lets a failed comparison print the
    // state that was reached.
    static std::string StateOf(const Animator& a, std::initializer_list<const char*> names)
    {
        AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
        for (const char* n : names)
            if (info.IsName(n)) return n;
        return "?";
    }
};

// One controller and what it must contain. The states and parameters are a minimum: the test looks
// each of them up and does not object to extra ones.
struct Expected
{
    const char* controller;
    std::vector<const char*> states;
    std::vector<std::pair<const char*, Type>> parameters;
    const char* defaultState;
};

const std::vector<const char*> ENEMY_STATES = {"Idle",   "Walking", "Aim",    "Shoot",
                                               "Hit_01", "Hit_02",  "Hit_03", "Special"};
const std::vector<std::pair<const char*, Type>> ENEMY_PARAMETERS = {
    {"Aim", Type::Bool}, {"Shoot", Type::Trigger}, {"Run", Type::Bool}};

} // namespace

TEST_F(AnimationContentTest, ControllersOfferWhatTheGameDrives)
{
    // The sleeping enemy must offer everything the plain enemy does and more, so its lists start
    // as copies of the shared ones.
    auto sleepingParameters = ENEMY_PARAMETERS;
    sleepingParameters.push_back({"WakeUp", Type::Trigger});
    auto sleepingStates = ENEMY_STATES;
    sleepingStates.push_back("Sleeping");
    const Expected CASES[] = {
        {"animation/controllers/enemy", ENEMY_STATES, ENEMY_PARAMETERS, "Idle"},
        {"animation/controllers/enemy_sleeping", sleepingStates, sleepingParameters, "Sleeping"},
        {"animation/controllers/player", {"Idle", "Running", "Dead"}, {{"IsRunning", Type::Bool}}, "Idle"},
    };
    auto description = Assets::Load<MannequinDescription>("models/mannequin");
    ASSERT_TRUE(description) << description.error().ToString();
    for (const Expected& c : CASES) {
        auto loaded = Assets::Load<AnimatorController>(c.controller);
        ASSERT_TRUE(loaded) << loaded.error().ToString();
        const AnimatorController& controller = *loaded.value();
        for (const char* state : c.states)
            EXPECT_GE(controller.FindState(0, Animator::StringToHash(state)), 0)
                << c.controller << " " << state;
        for (auto [name, type] : c.parameters) {
            int p = controller.FindParameter(Animator::StringToHash(name));
            // Must be fatal: a missing parameter gives a negative index, which the cast below
            // would turn into a huge one.
            ASSERT_GE(p, 0) << c.controller << " " << name;
            EXPECT_EQ(controller.parameters[static_cast<size_t>(p)].type, type)
                << c.controller << " " << name;
        }
        const auto& layer = controller.layers[0];
        // The default is stored as an index into the states, so it is compared through the name
        // found there.
        EXPECT_EQ(layer.states[static_cast<size_t>(layer.defaultStateIndex)].name, c.defaultState);
        // Every clip keys only bones the mannequin has.
        for (const AnimatorState& s : layer.states) {
            // Fatal because the loop below dereferences the clip.
            ASSERT_NE(s.motion, nullptr) << c.controller << " " << s.name;
            for (const BoneTrack& t : s.motion->tracks)
                EXPECT_GE(description.value()->FindBone(t.bone), 0)
                    << s.motion->name << " keys '" << t.bone << "'";
        }
    }
}

// Writes four small files, three of them faulty or leaning on a faulty one, and checks that each
// error text leads to the exact place in the content.
TEST_F(AnimationContentTest, BadContentNamesFileAndPath)
{
    auto dir = std::filesystem::temp_directory_path() / "sudsfire_animation_content";
    std::filesystem::create_directories(dir / "animation");
    // The temporary stream closes at the end of the statement, so each file is complete on disk
    // before anything loads it.
    auto write = [&](const char* name, const char* text) { std::ofstream(dir / "animation" / name) << text; };
    // The second key's time of 0.2 comes after 0.5, so the error must name index 1, the key that
    // breaks the order.
    write(
        "clip_bad.json",
        R"({"length": 1, "tracks": [{"bone": "A", "rotation": [{"t": 0.5, "r": [0,0,0]}, {"t": 0.2, "r": [0,0,0]}]}]})");
    // A valid clip for the controller below, so that its missing state 'Walk' is the fault found
    // and not its motion.
    write("clip_ok.json",
          R"({"length": 1, "tracks": [{"bone": "A", "rotation": [{"t": 0, "r": [0,0,0]}]}]})");
    write("controller_bad.json", R"({"parameters": [{"name": "Run", "type": "Bool"}], "layers": [{"states": [
        {"name": "Idle", "motion": "animation/clip_ok", "transitions": [{"destinationState": "Walk",
        "conditions": [{"mode": "If", "parameter": "Run"}]}]}]}]})");
    write("controller_badclip.json",
          R"({"layers": [{"states": [{"name": "Idle", "motion": "animation/clip_bad"}]}]})");
    Assets::SetRoot(dir);
    struct Case
    {
        const char* name;
        const char* fragment;
    };
    auto clip = Assets::Load<AnimationClip>("animation/clip_bad");
    // The error is read next and exists only when loading failed, so an unexpected success has to
    // stop the test here.
    ASSERT_FALSE(clip);
    EXPECT_NE(clip.error().ToString().find("clip_bad.json: tracks[0].rotation[1]: key times must increase"),
              std::string::npos)
        << clip.error().ToString();
    auto controller = Assets::Load<AnimatorController>("animation/controller_bad");
    ASSERT_FALSE(controller);
    EXPECT_NE(controller.error().ToString().find(
                  "controller_bad.json: layers[0].states[0].transitions[0].destinationState: no state named "
                  "'Walk'"),
              std::string::npos)
        << controller.error().ToString();
    auto badClip = Assets::Load<AnimatorController>("animation/controller_badclip");
    ASSERT_FALSE(badClip);
    // The controller itself is well formed. Its clip fails to load, and the error must still point
    // to the motion entry that asked for it.
    EXPECT_NE(badClip.error().ToString().find("layers[0].states[0].motion"), std::string::npos)
        << badClip.error().ToString();
    std::filesystem::remove_all(dir);
}

// Walks the enemy through its states by parameters and by direct Play calls, using one animator
// throughout. Each step starts from the state the one before it ended in, so the order matters.
TEST_F(AnimationContentTest, EnemyRunsAimsShootsAndIsHit)
{
    Animator* a = Enemy("animation/controllers/enemy");
    ASSERT_NE(a, nullptr);
    const auto names = {"Idle", "Walking", "Aim", "Shoot", "Hit_01", "Hit_02", "Hit_03", "Special"};
    StepFrames(1);
    EXPECT_EQ(StateOf(*a, names), "Idle");
    a->SetBool("Run", true);
    // Run is already true, which holds Walking for the next half second. Clearing it is what leads
    // back to Idle.
    a->Play("Walking", 0, 0.5f);
    StepSeconds(0.5f);
    EXPECT_EQ(StateOf(*a, names), "Walking");
    a->SetBool("Run", false);
    StepSeconds(0.5f);
    EXPECT_EQ(StateOf(*a, names), "Idle");

    a->SetBool("Aim", true);
    StepSeconds(0.5f);
    EXPECT_EQ(StateOf(*a, names), "Aim");
    a->SetBool("Aim", false);
    // Aim is cleared and Shoot is set before the same frame, and one frame later the state must be
    // Shoot, not Idle.
    a->SetTrigger("Shoot");
    StepFrames(1);
    EXPECT_EQ(StateOf(*a, names), "Shoot");
    StepSeconds(1);
    EXPECT_EQ(StateOf(*a, names), "Idle");

    // These reactions are started by name with no parameter, slightly into the clip. Each must
    // show after one frame and return to Idle by itself within 2 s.
    for (const char* hit : {"Hit_01", "Hit_02", "Hit_03", "Special"}) {
        a->Play(hit, 0, 0.02f);
        StepFrames(1);
        EXPECT_EQ(StateOf(*a, names), hit);
        StepSeconds(2);
        EXPECT_EQ(StateOf(*a, names), "Idle") << "back to idle after " << hit;
    }
}

TEST_F(AnimationContentTest, SleepingEnemyLiesDownUntilWakeUp)
{
    Animator* a = Enemy("animation/controllers/enemy_sleeping");
    ASSERT_NE(a, nullptr);
    // WakeUp is a state as well as a trigger. Listing it makes an enemy stuck halfway report that
    // name instead of "?".
    const auto names = {"Sleeping", "WakeUp", "Idle"};
    Transform* head = a->GetBoneTransform(HumanBodyBones::Head);
    StepSeconds(2);
    EXPECT_EQ(StateOf(*a, names), "Sleeping");
    EXPECT_LT(head->position().y, 0.4f) << "asleep on the floor";
    a->SetTrigger("WakeUp");
    StepSeconds(2.5f);
    EXPECT_EQ(StateOf(*a, names), "Idle");
    // The state name alone would not prove that the pose changed, so the head's height is checked
    // as well: below 0.4 asleep, above 1.5 awake.
    EXPECT_GT(head->position().y, 1.5f) << "standing";
}

TEST_F(AnimationContentTest, PlayerRunsAndDies)
{
    Animator* a = Enemy("animation/controllers/player");
    ASSERT_NE(a, nullptr);
    const auto names = {"Idle", "Running", "Dead"};
    Transform* head = a->GetBoneTransform(HumanBodyBones::Head);
    a->SetBool("IsRunning", true);
    StepSeconds(0.5f);
    EXPECT_EQ(StateOf(*a, names), "Running");
    a->SetBool("IsRunning", false);
    // Dead is entered directly and must last: 1.5 s later the animator is still in it, with the
    // head near the floor.
    a->Play("Dead");
    StepSeconds(1.5f);
    EXPECT_EQ(StateOf(*a, names), "Dead");
    EXPECT_LT(head->position().y, 0.4f) << "lying";
}

// Builds a leg from a prefab whose animator, avatar, rig and constraint are all given as names,
// then checks that the foot reaches its target.
TEST_F(AnimationContentTest, PrefabsAuthorAnimatorsAndRigsByName)
{
    auto dir = std::filesystem::temp_directory_path() / "sudsfire_animation_prefab";
    std::filesystem::create_directories(dir / "prefabs");
    std::filesystem::create_directories(dir / "databases");
    // The asset root is about to move to the temporary folder, so the real controllers, clips and
    // mannequin have to be there too. Overwriting keeps a folder left by an interrupted run from
    // making the copy throw.
    std::filesystem::copy(
        std::filesystem::path(SUDSFIRE_SOURCE_DIR) / "content" / "animation", dir / "animation",
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directories(dir / "models");
    std::filesystem::copy_file(
        std::filesystem::path(SUDSFIRE_SOURCE_DIR) / "content" / "models" / "mannequin.json",
        dir / "models" / "mannequin.json", std::filesystem::copy_options::overwrite_existing);
    // The constraint's bone paths start below the prefab's root. The hip is at (-0.1, 0.9, 0) and
    // the target at (-0.3, 0.3, 0.1), about 0.64 apart, while the leg is 0.41 + 0.4 = 0.81 long,
    // so the target is within reach.
    std::ofstream(dir / "prefabs" / "leg.json") << R"({
        "name": "Leg",
        "components": [{"type": "Animator", "runtimeAnimatorController": "animation/controllers/enemy",
                        "avatar": "models/mannequin"},
                       {"type": "RigBuilder", "layers": [{"rig": "Main Rig", "active": true}]}],
        "children": [
            {"name": "LeftUpperLeg", "position": [-0.1, 0.9, 0], "children": [
                {"name": "LeftLowerLeg", "position": [0, -0.41, 0], "rotation": [4, 0, 0], "children": [
                    {"name": "LeftFoot", "position": [0, -0.4, 0]}]}]},
            {"name": "Main Rig", "components": [{"type": "Rig", "weight": 1}], "children": [
                {"name": "Left Leg IK", "components": [{"type": "TwoBoneIKConstraint", "weight": 1,
                    "root": "LeftUpperLeg", "mid": "LeftUpperLeg/LeftLowerLeg",
                    "tip": "LeftUpperLeg/LeftLowerLeg/LeftFoot", "target": "Main Rig/Left Leg IK/Controller"}],
                 "children": [{"name": "Controller", "position": [-0.3, 0.3, 0.1]}]}]}]
    })";
    Assets::SetRoot(dir);
    auto templ = Assets::LoadPrefab("prefabs/leg");
    ASSERT_TRUE(templ) << templ.error().ToString();
    GameObject* leg = Object::Instantiate(templ.value());
    auto* animator = leg->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->runtimeAnimatorController(), nullptr);
    // The bone lookup must lead to the instance's own transform, found here by name, and not to
    // one in the template.
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::LeftFoot), leg->transform()->FindDeep("LeftFoot"));
    StepFrames(2);
    // The instance and the target's parents add no offset, so the controller's local position is
    // also its world position.
    EXPECT_LT(Vector3::Distance(leg->transform()->FindDeep("LeftFoot")->position(), {-0.3f, 0.3f, 0.1f}),
              1e-3f);
    Assets::UnloadAll();
    std::filesystem::remove_all(dir);
}
