/*
 * Tests the animator's state machine on a tiny model with one moving part. The fixture builds four
 * clips, wires them into a controller in code, prepares it and attaches it to the animator. Tests
 * then set parameters or call Play, step frames, and read back the state's name and the arm's
 * pitch. The clips hold different angles, so the pitch shows which pose was really written. A
 * controller has to be prepared before it is attached, and again after a change to its states or
 * layers.
 */
#include "engine/animation/Animator.h"
#include "engine/content/Assets.h"
#include "tests/support/HeadlessFixture.h"

#include <cmath>
#include <memory>

using namespace Engine;

namespace {

using Type = AnimatorControllerParameterType;
using Mode = AnimatorConditionMode;

// A clip that turns "Arm" about X from `from` to `to` degrees over one second.
std::unique_ptr<AnimationClip> ArmClip(float from, float to, bool loop)
{
    auto clip = std::make_unique<AnimationClip>();
    clip->length = 1;
    clip->loop = loop;
    BoneTrack track;
    track.bone = "Arm";
    track.rotation = {{0, Quaternion::Euler(from, 0, 0)}, {1, Quaternion::Euler(to, 0, 0)}};
    clip->tracks.push_back(track);
    return clip;
}

// The state keeps a plain pointer, so the caller has to keep the clip alive for as long as the
// controller is used.
AnimatorState MakeState(const char* name, AnimationClip* clip)
{
    AnimatorState state;
    state.name = name;
    state.motion = clip;
    return state;
}

// The destination is just a name here, and Prepare looks it up later. A duration of 0 switches at
// once, without a blend, and an empty condition list needs an exit time to be accepted.
AnimatorStateTransition To(const char* destination, std::vector<AnimatorCondition> conditions,
                           float duration = 0)
{
    AnimatorStateTransition t;
    t.destinationState = destination;
    t.conditions = std::move(conditions);
    t.duration = duration;
    return t;
}

// Measures how far forward has tipped down. A turn of 45 about X gives a forward of about (0,
// -0.71, 0.71), and atan2(0.71, 0.71) is 45 again. Upward tilts come out negative.
float PitchOf(const Transform* t)
{
    Vector3 f = t->localRotation() * Vector3::forward();
    return std::atan2(-f.y, f.z) * Mathf::Rad2Deg;
}

class AnimatorTest : public Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        // The four clips give pitches of 0, 0 rising to 90, a steady 60 and a steady -30.
        still = ArmClip(0, 0, true);
        raise = ArmClip(0, 90, false);
        held = ArmClip(60, 60, true);
        shoot = ArmClip(-30, -30, false);

        controller.parameters = {
            {"Run", Type::Bool}, {"Shoot", Type::Trigger}, {"Speed", Type::Float}, {"Mode", Type::Int}};
        AnimatorControllerLayer layer;
        layer.name = "Base Layer";
        layer.defaultState = "Idle";
        AnimatorState idle = MakeState("Idle", still.get());
        // Idle leaves for Walking while Run is set, or for Held when Speed is above 2. Each of
        // those states has its own condition for coming back.
        idle.transitions.push_back(To("Walking", {{Mode::If, "Run"}}));
        idle.transitions.push_back(To("Held", {{Mode::Greater, "Speed", 2}}));
        AnimatorState walking = MakeState("Walking", raise.get());
        walking.loop = false;
        walking.transitions.push_back(To("Idle", {{Mode::IfNot, "Run"}}));
        AnimatorState heldState = MakeState("Held", held.get());
        heldState.transitions.push_back(To("Idle", {{Mode::Equals, "Mode", 3}}));
        AnimatorState shootState = MakeState("Shoot", shoot.get());
        shootState.loop = false;
        AnimatorStateTransition back = To("Idle", {});
        // This transition has no conditions, so the exit time is what holds it back: Shoot plays
        // its one second once and then returns to Idle.
        back.hasExitTime = true;
        back.exitTime = 1;
        shootState.transitions.push_back(back);
        layer.states = {idle, walking, heldState, shootState};
        // Shoot can start from any state, so no single state lists it.
        layer.anyStateTransitions.push_back(To("Shoot", {{Mode::If, "Shoot"}}));
        controller.layers.push_back(layer);
        // Prepare reports success as an empty message. It must run before the controller is
        // attached, since an unprepared one is refused.
        ASSERT_EQ(controller.Prepare().message, "");

        model = GameObject::Create("Model");
        // The clips address the bone by name, so the child has to be called "Arm" for their tracks
        // to reach it.
        arm = GameObject::Create("Arm", model->transform())->transform();
        animator = model->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(&controller);
    }

    std::string State() const
    {
        AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        for (const char* n : {"Idle", "Walking", "Held", "Shoot", "Other"})
            if (info.IsName(n)) return n;
        return "?";
    }

    // Declared before the controller and so destroyed after it, because its states point to these
    // clips.
    std::unique_ptr<AnimationClip> still, raise, held, shoot;
    AnimatorController controller;
    GameObject* model = nullptr;
    Transform* arm = nullptr;
    Animator* animator = nullptr;
};

} // namespace

// Ids made by StringToHash and by HashId must be interchangeable, since the tests and the warnings
// mix both.
TEST_F(AnimatorTest, StringToHashIsTheEngineHash)
{
    EXPECT_EQ(Animator::StringToHash("IsRunning"), HashId("IsRunning"));
    EXPECT_EQ(Animator::StringToHash("Dead"), static_cast<int>(Fnv1a32("Dead")));
    EXPECT_NE(Animator::StringToHash("Hit_01"), Animator::StringToHash("Hit_02"));
}

TEST_F(AnimatorTest, PlayAtANormalizedTimeShowsThatPoseThenAdvances)
{
    struct Case
    {
        float normalizedTime;
        float pitch;
    };
    // The first frame after Play shows the requested time without advancing: 0.02 of the way from
    // 0 to 90 is 1.8. The clip does not loop, so 3 holds the end pose at 90, yet the reported time
    // stays 3.
    const Case CASES[] = {{0.5f, 45}, {0.02f, 1.8f}, {0, 0}, {1, 90}, {3, 90}};
    animator->SetBool("Run", true); // keeps the state in Walking
    for (const Case& c : CASES) {
        animator->Play(Animator::StringToHash("Walking"), 0, c.normalizedTime);
        StepFrames(1);
        EXPECT_EQ(State(), "Walking");
        EXPECT_NEAR(PitchOf(arm), c.pitch, 1e-3f) << "time " << c.normalizedTime;
        EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, c.normalizedTime, 1e-6f);
    }
    animator->Play("Walking", 0, 0.5f);
    StepFrames(2);
    // The second frame is the first to advance. At 1/60 s a frame the arm gains 90 / 60 = 1.5
    // degrees and stands at 46.5.
    EXPECT_NEAR(PitchOf(arm), 45 + 90.0f / 60.0f, 1e-2f);
}

TEST_F(AnimatorTest, PlayKeepsTheTimeOfAStateAlreadyPlayingUnlessATimeIsGiven)
{
    animator->SetBool("Run", true);
    animator->Play("Walking", 0, 0.25f);
    StepFrames(10);
    float before = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    // Without a time, playing the state that is already running leaves its progress alone, while
    // switching to Idle below starts at 0.
    animator->Play("Walking");
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, before);
    animator->Play("Idle");
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
}

TEST_F(AnimatorTest, UnknownStateOrParameterWarnsAndChangesNothing)
{
    animator->Play("Walking", 0, 0.5f);
    animator->Play("Flying");
    EXPECT_EQ(State(), "Walking");
    EXPECT_TRUE(log->ContainsFragment("Animator 'Model': no state 'Flying'"));
    // Set twice on purpose: the unknown name must be reported once, not on every call, or a script
    // that sets it each frame would flood the log.
    animator->SetBool("Fly", true);
    animator->SetBool("Fly", true);
    EXPECT_FALSE(animator->GetBool("Fly"));
    EXPECT_EQ(log->Count("Animator 'Model': no parameter 'Fly'"), 1);
    // Run exists but is a bool, so the float setter must warn and leave its value as it was.
    animator->SetFloat("Run", 3);
    EXPECT_TRUE(log->ContainsFragment("parameter 'Run' is not a float"));
    EXPECT_FALSE(animator->GetBool("Run"));
}

TEST_F(AnimatorTest, WarningsNameIdsByTheNameTheyWereMadeFrom)
{
    // An id kept from StringToHash, the way scripts cache them, is named in the warning.
    static const int IS_RUNNING = Animator::StringToHash("IsRunning");
    animator->SetBool(IS_RUNNING, true);
    EXPECT_TRUE(log->ContainsFragment("Animator 'Model': no parameter 'IsRunning'"));
    // The controller knows its own states, however the id was made.
    animator->Play(HashId("Walking"), 3);
    EXPECT_TRUE(log->ContainsFragment("Animator 'Model': no state 'Walking' in layer 3"));
    // An id nobody named is shown as a number.
    int unnamed = HashId("never passed to StringToHash");
    animator->CrossFade(unnamed, 0.1f);
    EXPECT_TRUE(log->ContainsFragment("Animator 'Model': no state with hash " + std::to_string(unnamed)));
}

TEST_F(AnimatorTest, BoolTransitionsFollowTheParameter)
{
    StepFrames(1);
    EXPECT_EQ(State(), "Idle");
    animator->SetBool("Run", true);
    EXPECT_TRUE(animator->GetBool("Run"));
    StepFrames(1);
    EXPECT_EQ(State(), "Walking");
    StepFrames(5);
    EXPECT_EQ(State(), "Walking") << "a bool stays set";
    // Clears the bool through its hash to show that both forms of the setter reach the same
    // parameter.
    animator->SetBool(Animator::StringToHash("Run"), false);
    StepFrames(1);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, FloatAndIntConditions)
{
    // The condition is Greater than 2, so exactly 2 must not fire and 2.5 must.
    animator->SetFloat("Speed", 2);
    StepFrames(1);
    EXPECT_EQ(State(), "Idle") << "Greater is strict";
    animator->SetFloat("Speed", 2.5f);
    StepFrames(1);
    EXPECT_EQ(State(), "Held");
    animator->SetInteger("Mode", 2);
    StepFrames(1);
    EXPECT_EQ(State(), "Held");
    // Speed goes back to 0 before Held is left. At 2.5 it would send Idle straight to Held again
    // on a later frame.
    animator->SetFloat("Speed", 0);
    animator->SetInteger("Mode", 3);
    StepFrames(1);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionItFires)
{
    StepFrames(1);
    animator->SetTrigger("Shoot");
    animator->SetTrigger("Shoot"); // set twice before a frame: still one shot
    EXPECT_TRUE(animator->IsTriggerSet(Animator::StringToHash("Shoot")));
    StepFrames(1);
    EXPECT_EQ(State(), "Shoot");
    EXPECT_FALSE(animator->IsTriggerSet(Animator::StringToHash("Shoot")));
    EXPECT_NEAR(PitchOf(arm), -30, 1e-3f);
    // The shoot state leaves at its exit time and nothing fires it again.
    StepSeconds(1.1f);
    EXPECT_EQ(State(), "Idle");
    StepSeconds(2);
    EXPECT_EQ(State(), "Idle");
    // A trigger reset before a frame fires nothing.
    animator->SetTrigger("Shoot");
    animator->ResetTrigger("Shoot");
    StepFrames(1);
    EXPECT_EQ(State(), "Idle");
}

// Fires the trigger again halfway through Shoot. The transition may not lead into the state it is
// already in, so the time runs on and the trigger stays set.
TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartItsOwnDestination)
{
    animator->SetTrigger("Shoot");
    StepFrames(1);
    StepSeconds(0.5f);
    float halfway = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    animator->SetTrigger("Shoot");
    StepFrames(1);
    EXPECT_EQ(State(), "Shoot");
    EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, halfway) << "not restarted";
    EXPECT_TRUE(animator->IsTriggerSet(Animator::StringToHash("Shoot"))) << "kept for a later transition";
}

TEST_F(AnimatorTest, CrossFadeBlendsTheTwoPoses)
{
    StepFrames(1);
    animator->CrossFadeInFixedTime(Animator::StringToHash("Held"), 0.5f);
    EXPECT_TRUE(animator->IsInTransition(0));
    StepSeconds(0.25f);
    // Half of the 0.5 s fade has passed, so the arm is about halfway from 0 to 60. The tolerance
    // is less than the 2 degrees that one frame adds.
    EXPECT_NEAR(PitchOf(arm), 30, 1.5f);
    // In total 0.55 s, just past the fade, so the pose is now the target's alone.
    StepSeconds(0.3f);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_NEAR(PitchOf(arm), 60, 1e-3f);
}

TEST_F(AnimatorTest, ReplacingTheControllerRestartsAtItsDefaultState)
{
    animator->SetBool("Run", true);
    StepSeconds(0.5f);
    ASSERT_EQ(State(), "Walking");

    AnimatorController other = controller;
    other.layers[0].defaultState = "Held";
    // The copy needs its own Prepare, because its default state was changed by name and has to be
    // looked up again.
    ASSERT_EQ(other.Prepare().message, "");
    animator->SetRuntimeAnimatorController(&other);
    EXPECT_EQ(animator->runtimeAnimatorController(), &other);
    EXPECT_EQ(State(), "Held");
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    EXPECT_FALSE(animator->GetBool("Run")) << "parameters start at the new controller's defaults";
    StepFrames(1);
    EXPECT_NEAR(PitchOf(arm), 60, 1e-3f);

    // The animator refers to the controller it is given and does not copy it. The local one dies
    // at the end of this test, so the fixture's is put back first.
    animator->SetRuntimeAnimatorController(&controller);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, ControllerThatIsNotPreparedIsRefused)
{
    AnimatorController raw = controller;
    // The copy comes from a prepared controller. Failing Prepare must leave it unprepared, and the
    // animator then keeps the controller it already had.
    raw.layers[0].states[0].transitions[0].destinationState = "Nowhere";
    EXPECT_FALSE(raw.Prepare().message.empty());
    animator->SetRuntimeAnimatorController(&raw);
    EXPECT_EQ(animator->runtimeAnimatorController(), &controller);
    EXPECT_TRUE(log->ContainsFragment("is not prepared"));
}

TEST_F(AnimatorTest, DisabledAnimatorNoLongerWritesBones)
{
    animator->Play("Held", 0, 0);
    StepFrames(1);
    ASSERT_NEAR(PitchOf(arm), 60, 1e-3f);
    animator->SetEnabled(false);
    // A rotation written by hand survives only if nothing overwrites it, so 10 degrees still there
    // after five frames shows that the animator stayed out. Once enabled again, it puts back 60 in
    // one frame.
    arm->SetLocalRotation(Quaternion::Euler(10, 0, 0));
    StepFrames(5);
    EXPECT_NEAR(PitchOf(arm), 10, 1e-3f);
    animator->SetEnabled(true);
    StepFrames(1);
    EXPECT_NEAR(PitchOf(arm), 60, 1e-3f);
    model->SetActive(false);
    arm->SetLocalRotation(Quaternion::Euler(20, 0, 0));
    StepFrames(2);
    EXPECT_NEAR(PitchOf(arm), 20, 1e-3f) << "an inactive object's animator is not evaluated either";
}

namespace {
// Sets the bool in Update and reads the arm in LateUpdate.
class Driver : public Behaviour
{
public:
    Animator* animator = nullptr;
    Transform* arm = nullptr;
    float seenInLateUpdate = 0;
    void Update() override { animator->SetFloat("Speed", 3); }
    void LateUpdate() override { seenInLateUpdate = PitchOf(arm); }
};
} // namespace

// One frame has to be enough for the whole chain: Update sets Speed to 3, the animator moves to
// Held and writes the pose, and LateUpdate reads 60. Any other order would leave the old state or
// the old pitch.
TEST_F(AnimatorTest, EvaluatesAfterUpdateAndBeforeLateUpdate)
{
    Driver* driver = model->AddComponent<Driver>();
    driver->animator = animator;
    driver->arm = arm;
    StepFrames(1);
    EXPECT_EQ(State(), "Held") << "the value set in Update fired this frame's transition";
    EXPECT_NEAR(driver->seenInLateUpdate, 60, 1e-3f) << "LateUpdate saw the new state's pose";
}

TEST(AnimatorController, PrepareNamesTheFault)
{
    auto clip = ArmClip(0, 0, true);
    // Builds a fresh valid controller for every case, so no fault carries over into the next one.
    // The layer names no default state, and Prepare accepts that.
    auto make = [&] {
        AnimatorController c;
        c.parameters = {{"Aim", Type::Bool}, {"Shoot", Type::Trigger}, {"Speed", Type::Float}};
        AnimatorControllerLayer layer;
        AnimatorState a = MakeState("A", clip.get());
        a.transitions.push_back(To("B", {{Mode::If, "Aim"}}));
        AnimatorState b = MakeState("B", clip.get());
        layer.states = {a, b};
        c.layers.push_back(layer);
        return c;
    };
    struct Case
    {
        const char* what;
        void (*spoil)(AnimatorController&);
        const char* path;
    };
    const Case CASES[] = {
        {"unknown destination",
         [](AnimatorController& c) { c.layers[0].states[0].transitions[0].destinationState = "C"; },
         "layers[0].states[0].transitions[0].destinationState"},
        {"unknown parameter",
         [](AnimatorController& c) { c.layers[0].states[0].transitions[0].conditions[0].parameter = "Run"; },
         "layers[0].states[0].transitions[0].conditions[0].parameter"},
        {"If on a float",
         [](AnimatorController& c) {
             // Speed is a known parameter, so the fault is the mode: If does not fit a float, and
             // the path ends in mode, not parameter.
             c.layers[0].states[0].transitions[0].conditions[0].parameter = "Speed";
         },
         "layers[0].states[0].transitions[0].conditions[0].mode"},
        {"IfNot on a trigger",
         [](AnimatorController& c) {
             // A trigger can be tested for being set but not for being unset, so this pairing is
             // refused.
             c.layers[0].states[0].transitions[0].conditions[0] = {Mode::IfNot, "Shoot"};
         },
         "layers[0].states[0].transitions[0].conditions[0].mode"},
        {"fires every frame",
         [](AnimatorController& c) { c.layers[0].states[0].transitions[0].conditions.clear(); },
         "layers[0].states[0].transitions[0]"},
        {"unknown default state", [](AnimatorController& c) { c.layers[0].defaultState = "Z"; },
         "layers[0].defaultState"},
        {"duplicate state", [](AnimatorController& c) { c.layers[0].states[1].name = "A"; },
         "layers[0].states[1].name"},
        {"duplicate parameter", [](AnimatorController& c) { c.parameters[1].name = "Aim"; },
         "parameters[1].name"},
        {"no layers", [](AnimatorController& c) { c.layers.clear(); }, "layers"},
        {"no states", [](AnimatorController& c) { c.layers[0].states.clear(); }, "layers[0].states"},
    };
    AnimatorController good = make();
    EXPECT_EQ(good.Prepare().message, "");
    EXPECT_TRUE(good.prepared());
    for (const Case& c : CASES) {
        AnimatorController bad = make();
        c.spoil(bad);
        ContentError e = bad.Prepare();
        EXPECT_FALSE(e.message.empty()) << c.what;
        EXPECT_EQ(e.path, c.path) << c.what;
        // A failed Prepare must leave the controller marked as unprepared, which is what makes the
        // animator refuse it.
        EXPECT_FALSE(bad.prepared()) << c.what;
    }
}

TEST_F(AnimatorTest, ExitTimeBelowOneWaitsForTheNextCycleOfALoop)
{
    // Held loops (1 s); leave it at 0.5 of a cycle, but only once Mode is 1.
    AnimatorStateTransition leave = To("Idle", {{Mode::Equals, "Mode", 1}});
    leave.hasExitTime = true;
    leave.exitTime = 0.5f;
    // Index 2 is Held in the order the fixture lists its states. This replaces its usual way out,
    // so the controller has to be prepared and attached again.
    controller.layers[0].states[2].transitions = {leave};
    ASSERT_EQ(controller.Prepare().message, "");
    animator->SetRuntimeAnimatorController(&controller);
    animator->Play("Held", 0, 0);
    StepSeconds(0.7f);
    animator->SetInteger("Mode", 1); // past this cycle's exit time: wait for the next one
    // The condition became true at 0.7 cycles, after this cycle's 0.5 had passed. Comparing the
    // time with 0.5 alone would leave at once, but here the next chance is at 1.5.
    StepSeconds(0.6f);
    EXPECT_EQ(State(), "Held") << "at 1.3 cycles";
    StepSeconds(0.3f);
    EXPECT_EQ(State(), "Idle") << "left at 1.5 cycles";
}

// Adds a second layer that keys the same bone, and checks that its pose is blended over the base
// layer's by weight.
TEST_F(AnimatorTest, UpperLayerOverridesTheBonesItKeysByItsWeight)
{
    AnimatorControllerLayer upper;
    upper.name = "Arms";
    upper.defaultWeight = 0.5f;
    upper.states = {MakeState("Up", held.get())};
    controller.layers.push_back(upper);
    ASSERT_EQ(controller.Prepare().message, "");
    animator->SetRuntimeAnimatorController(&controller);
    EXPECT_EQ(animator->layerCount(), 2);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.5f);
    StepFrames(1);
    // The base layer gives 0 and the upper one 60, so at weight 0.5 the arm stands at 0 + 0.5 * 60
    // = 30, and at weight 1 the upper pose replaces the base.
    EXPECT_NEAR(PitchOf(arm), 30, 1e-3f) << "halfway from the base layer's 0 to the upper layer's 60";
    animator->SetLayerWeight(1, 1);
    StepFrames(1);
    EXPECT_NEAR(PitchOf(arm), 60, 1e-3f);
    animator->SetLayerWeight(0, 0.2f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(0), 1) << "the base layer always has full weight";
    // States belong to layers: Up is found in layer 1 because the call names it, while the call
    // without a layer still finds Idle in the base layer.
    animator->Play("Up", 1, 0);
    animator->Play("Idle");
    EXPECT_EQ(State(), "Idle");
}
