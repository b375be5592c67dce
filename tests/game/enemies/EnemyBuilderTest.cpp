/*
 * Checks that a bare mannequin can be built up into a complete character enemy, and that spawned
 * enemies pick and run the right scenario. The builder tests take an unwoken model, run
 * CreateAndInitRequiredObjects on it and inspect the resulting rig, anchors and body parts, or
 * capture the log when the model is refused. The ragdoll and scenario tests start from SpawnEnemy
 * instead and look at the enemy in the scene. Body parts are addressed by index in places, so the
 * order the builder gives them is part of what is fixed here.
 */
#include "engine/animation/AnimatorController.h"
#include "engine/animation/Mannequin.h"
#include "engine/animation/Rig.h"
#include "engine/animation/TwoBoneIKConstraint.h"
#include "engine/base/Log.h"
#include "engine/physics/Joint.h"
#include "engine/render/Renderer.h"
#include "game/enemies/EnemyTool.h"
#include "tests/game/enemies/EnemyFixture.h"

#include <string>
#include <vector>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

using Kind = BodyHitPoint::Type;

class EnemyBuilderTest : public EnemyFixture
{
protected:
    /// The mannequin with a character enemy that has not woken.
    CharacterEnemy* Model()
    {
        auto model = Mannequin::Build("models/mannequin");
        EXPECT_TRUE(model) << (model ? "" : model.error().ToString());
        GameObject* root = model.value();
        // Switched off before the component is added, which is what keeps the enemy from waking.
        root->SetActive(false);
        return root->AddComponent<CharacterEnemy>();
    }

    // Swaps the log sink while run executes and returns the messages in order, without their
    // levels. The temporary sink writes to a local vector, so the previous sink has to be back
    // before this returns.
    std::vector<std::string> Capture(const std::function<void()>& run)
    {
        std::vector<std::string> lines;
        auto previous = Log::SetSink([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
        run();
        Log::SetSink(previous);
        return lines;
    }

    // Counts exact name matches in the whole tree below root, root included, so a result of 1
    // means neither missing nor duplicated.
    static int CountNamed(Transform* root, const std::string& name)
    {
        int n = root->gameObject()->name == name ? 1 : 0;
        for (Transform* c : root->children())
            n += CountNamed(c, name);
        return n;
    }
};

TEST_F(EnemyBuilderTest, RunningTwiceLeavesOneRigOneOfEachAnchorAndElevenPartsInOrder)
{
    CharacterEnemy* enemy = Model();
    ASSERT_TRUE(enemy->CreateAndInitRequiredObjects());
    // Remembers the components of the first run, so that the second can be shown to reuse them and
    // not replace them.
    std::vector<BodyHitPoint*> first;
    for (const auto& p : enemy->BodyParts())
        first.push_back(p.Get());
    Transform* warning = enemy->warningTransform.Get();

    // A bone that already is a part keeps its kind but is linked again.
    Part(enemy, Kind::LeftLeg)->SetBodyPartType(Kind::Unknown);
    // Cuts the link between upper and lower leg, so that finding it afterwards proves the second
    // run made it again.
    Part(enemy, Kind::LeftUpLeg)->SetConnectedBodyPart(nullptr);
    ASSERT_TRUE(enemy->CreateAndInitRequiredObjects());
    StepFrames(1);

    Transform* root = enemy->transform();
    EXPECT_EQ(CountNamed(root, "Main Rig"), 1);
    for (const char* name : {"Right Hand IK", "Left Hand IK", "Right Leg IK", "Left Leg IK", "Warning Holder",
                             "Target Holder", "Gun Holder", "Emotion Holder", "Hat Holder"})
        EXPECT_EQ(CountNamed(root, name), 1) << name;
    EXPECT_EQ(enemy->warningTransform.Get(), warning);
    EXPECT_EQ(enemy->GetComponent<RigBuilder>()->layers.size(), 1u);
    EXPECT_EQ(enemy->GetComponent<RigBuilder>()->layers[0].rig.Get(), enemy->mainRig.Get());
    ASSERT_EQ(enemy->BodyParts().size(), 11u);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(enemy->BodyParts()[i].Get(), first[i]);

    // Unknown at index 4 is the left lower leg: its kind was changed between the runs, and the
    // second run must not set it back.
    const Kind order[] = {Kind::Hips,        Kind::Spine,      Kind::Head,        Kind::LeftUpLeg,
                          Kind::Unknown,     Kind::RightUpLeg, Kind::RightLeg,    Kind::LeftArm,
                          Kind::LeftForeArm, Kind::RightArm,   Kind::RightForeArm};
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(enemy->BodyParts()[i]->BodyPartType(), order[i]) << i;
    // Indices 3 and 4 are the left upper and lower leg in the order just checked.
    BodyHitPoint* upLeg = enemy->BodyParts()[3].Get();
    BodyHitPoint* leg = enemy->BodyParts()[4].Get();
    EXPECT_EQ(upLeg->connectedBodyPart.Get(), leg) << "partners linked again";
    EXPECT_EQ(upLeg->FoamSpawnTransform(), leg->transform()) << "the limb foams on its lower bone";
    EXPECT_EQ(enemy->gameObject()->layer(), PhysicsHelper::LAYER_ENEMY);
    EXPECT_EQ(leg->gameObject()->tag, "Enemy");
}

TEST_F(EnemyBuilderTest, AnchorsSitAboveAndAtTheHeadAndTheGunInTheLeftHand)
{
    CharacterEnemy* enemy = Model();
    ASSERT_TRUE(enemy->CreateAndInitRequiredObjects());
    Animator* animator = enemy->GetComponent<Animator>();
    // The anchors are compared with the head bone's own position, so the test holds for any head
    // height. The emotion anchor ends up 1.1 - 0.75 = 0.35 above the warning.
    Vector3 head = animator->GetBoneTransform(HumanBodyBones::Head)->position();
    EXPECT_NEAR((enemy->warningTransform->position() - (head + Vector3(0, 0.75f, 0))).magnitude(), 0, 1e-4f);
    EXPECT_NEAR((enemy->emotionTransform->position() - (head + Vector3(0, 1.1f, 0))).magnitude(), 0, 1e-4f);
    EXPECT_NEAR((enemy->targetTransform->position() - head).magnitude(), 0, 1e-4f);
    EXPECT_EQ(enemy->gunHolderTransfrom->parent(), animator->GetBoneTransform(HumanBodyBones::LeftHand));
    // The shipped enemy carries the gun where the builder puts it, at the gun's own size.
    GameObject* shipped = Assets::GetPrefab("prefabs/enemies/enemy");
    ASSERT_NE(shipped, nullptr);
    Transform* shippedHolder = shipped->GetComponent<CharacterEnemy>()->gunHolderTransfrom.Get();
    ASSERT_NE(shippedHolder, nullptr);
    // Local values are compared, so it does not matter where the two models stand or how they are
    // posed.
    EXPECT_NEAR((shippedHolder->localPosition() - enemy->gunHolderTransfrom->localPosition()).magnitude(), 0,
                1e-5f);
    // A quaternion and its negative are the same rotation, so the angle between the two is checked
    // and not their four components.
    EXPECT_LT(Quaternion::Angle(shippedHolder->localRotation(), enemy->gunHolderTransfrom->localRotation()),
              0.01f);
    EXPECT_EQ(enemy->gunHolderTransfrom->localScale(), Vector3::one());
    EXPECT_EQ(enemy->leftHandIKConstraint->tip.Get(), animator->GetBoneTransform(HumanBodyBones::LeftHand));
    EXPECT_NEAR((enemy->leftLegConstraintController->position() -
                 animator->GetBoneTransform(HumanBodyBones::LeftFoot)->position())
                    .magnitude(),
                0, 1e-4f);
}

TEST_F(EnemyBuilderTest, AModelWithoutAHumanoidAvatarIsLeftAlone)
{
    // Only the avatar is taken away; the animator stays, so this reaches a different refusal from
    // the bare object further down.
    CharacterEnemy* enemy = Model();
    enemy->GetComponent<Animator>()->SetAvatar(nullptr);
    std::vector<std::string> log = Capture([&] { EXPECT_FALSE(enemy->CreateAndInitRequiredObjects()); });
    // Comparing the whole list also proves that nothing else was logged.
    EXPECT_EQ(log, std::vector<std::string>{"Avatar is missing or type isn't humanoid!"});
    // A refused model must be left untouched, so the builder has to check the avatar before it
    // creates or assigns anything.
    EXPECT_EQ(enemy->skinnedMeshRenderer.Get(), nullptr);
    EXPECT_EQ(CountNamed(enemy->transform(), "Main Rig"), 0);
    EXPECT_TRUE(enemy->BodyParts().empty());

    log = Capture([&] { enemy->PrintBonesNames(); });
    // The list keeps its 13 lines without an avatar, each label being printed even when no bone is
    // found. The size is asserted before log[0] is read.
    ASSERT_EQ(log.size(), 13u);
    EXPECT_EQ(log[0], "Pelvis : (none)");

    // With no animator at all the builder must report that and return false, not fail on the
    // missing component.
    GameObject* bare = GameObject::Create("Bare");
    bare->SetActive(false);
    auto* plain = bare->AddComponent<CharacterEnemy>();
    log = Capture([&] { EXPECT_FALSE(plain->CreateAndInitRequiredObjects()); });
    EXPECT_EQ(log, std::vector<std::string>{"Add animator component first!"});
}

TEST_F(EnemyBuilderTest, BoneNamesAreListedWithTheirLabels)
{
    CharacterEnemy* enemy = Model();
    std::vector<std::string> log = Capture([&] { enemy->PrintBonesNames(); });
    ASSERT_EQ(log.size(), 13u);
    // The label on the left need not match the bone's name: Pelvis is Hips, and Left Knee is
    // LeftLowerLeg.
    EXPECT_EQ(log[0], "Pelvis : Hips");
    EXPECT_EQ(log[2], "Left Knee : LeftLowerLeg");
    EXPECT_EQ(log[12], "Head : Head");
}

TEST_F(EnemyBuilderTest, TheRagdollBoxesFitTheirBonesSoAChestHitLandsOnTheChest)
{
    CharacterEnemy* enemy = SpawnEnemy();
    Transform* spine = Part(enemy, Kind::Spine)->transform();
    for (const auto& part : enemy->BodyParts()) {
        auto boxes = part->gameObject()->GetComponents<BoxCollider>();
        // The order matters below: index 0 is the solid box and index 1 the trigger, and both must
        // have the same size.
        ASSERT_EQ(boxes.size(), 2u) << "solid and hit box on " << part->gameObject()->name;
        EXPECT_FALSE(boxes[0]->isTrigger());
        EXPECT_TRUE(boxes[1]->isTrigger());
        Vector3 size = boxes[0]->size();
        // The longest side decides: a box of 0.2 x 0.8 x 0.2 would fail on its 0.8, however thin
        // it is.
        EXPECT_LT(std::max({size.x, size.y, size.z}), 0.7f) << part->gameObject()->name;
        EXPECT_EQ(boxes[0]->size(), boxes[1]->size());
        // The hips are exempt because the other parts hang from them, directly or through a
        // parent, so they need no joint of their own.
        if (part->BodyPartType() != Kind::Hips) {
            EXPECT_NE(part->gameObject()->GetComponent<CharacterJoint>(), nullptr)
                << part->gameObject()->name;
        }
    }
    StepFrames(1);
    // A ray through the chest meets the spine's hit box before any arm's.
    Vector3 chest = spine->position() + Vector3(0, 0.25f, 0);
    RaycastHit hit;
    // Starts 2 units in front of the chest on the negative z side and runs 5 units along z, so it
    // passes through the body and 3 units beyond. The assert keeps hit.collider from being read
    // after a miss.
    ASSERT_TRUE(Physics::Raycast(chest + Vector3(0, 0, -2), Vector3(0, 0, 1), hit, 5.0f));
    EXPECT_EQ(hit.collider->gameObject(), spine->gameObject());
}

// Adds nothing to the fixture; it only gives the scenario tests a suite name of their own.
class ScenarioTest : public EnemyFixture
{
};

TEST_F(ScenarioTest, ASleeperGetsTheSleepingControllerAndWakesOnceAtCombatStart)
{
    CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_sleeping");
    ASSERT_NE(enemy->currentScenario, nullptr);
    EXPECT_EQ(enemy->currentScenario->Type(), BehaviorType::Speeping);
    Animator* animator = enemy->CharacterAnimator();
    EXPECT_EQ(animator->runtimeAnimatorController(),
              Assets::Get<AnimatorController>("animation/controllers/enemy_sleeping"));
    // The animator needs frames to enter a state, so both this check and the one after combat
    // start step first.
    StepFrames(2);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Sleeping"));
    enemy->OnCombatStart();
    StepFrames(2);
    EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(0).IsName("Sleeping")) << "woke";

    // Stands 3 units to the side of the first sleeper, which is still in the scene.
    CharacterEnemy* dead = SpawnEnemy("prefabs/enemies/enemy_sleeping", {3, 0, 5});
    dead->Die();
    dead->OnCombatStart();
    // Read with no frame stepped since OnCombatStart, so a trigger set by mistake could not have
    // been used up by a transition yet.
    EXPECT_FALSE(
        dead->CharacterAnimator()->IsTriggerSet(EnemySleepingScenario::ANIMATOR_WAKEUP_TRIGGER_HASH));
}

TEST_F(ScenarioTest, TheScenarioIsChosenByBehaviourElseTheFirstElseNone)
{
    auto* standing = Assets::Get<EnemyBaseScenario>("databases/enemies/standing_scenario");
    auto* sleeping = Assets::Get<EnemyBaseScenario>("databases/enemies/sleeping_scenario");
    ASSERT_NE(standing, nullptr);
    ASSERT_NE(sleeping, nullptr);
    EXPECT_NE(dynamic_cast<EnemyStandingScenario*>(standing), nullptr) << "the file's $type picks the kind";
    EXPECT_NE(dynamic_cast<EnemySleepingScenario*>(sleeping), nullptr);

    struct Case
    {
        std::vector<EnemyBaseScenario*> list;
        BehaviorType behavior;
        EnemyBaseScenario* chosen;
    };
    // In order: a match that is not first in the list, no match so the first is taken, another
    // match in second place, and an empty list that gives null.
    const Case cases[] = {
        {{standing, sleeping}, BehaviorType::Speeping, sleeping},
        {{standing}, BehaviorType::Speeping, standing},
        {{sleeping, standing}, BehaviorType::Standing, standing},
        {{}, BehaviorType::Standing, nullptr},
    };
    for (const Case& c : cases) {
        // The list and behaviour go in through the callback, because the scenario has already been
        // chosen when SpawnEnemy returns.
        CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy", {0, 0, 5}, [&](CharacterEnemy& e) {
            e.scenarios = c.list;
            e.behavior = c.behavior;
        });
        EXPECT_EQ(enemy->currentScenario, c.chosen);
        // The scenario case exists exactly when a scenario was chosen, so code using it must allow
        // for null.
        EXPECT_EQ(enemy->scenarioCase != nullptr, c.chosen != nullptr);
        enemy->OnCombatStart(); // with no scenario as well
        EXPECT_TRUE(enemy->isCombatActive);
        Object::DestroyImmediate(enemy->gameObject());
    }
}

TEST_F(ScenarioTest, AScenarioFileWithoutAKindIsAContentError)
{
    // An enemy prefab is valid content but no scenario, so the load must return an error and not
    // an object of some default kind.
    auto r = Assets::Load<EnemyBaseScenario>("prefabs/enemies/enemy");
    EXPECT_FALSE(r);
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
