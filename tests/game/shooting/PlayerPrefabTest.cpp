// The first-person player prefab the game scene nests: what the player, the enemies' shots and the shooting
// controller rely on.
#include "engine/animation/Animator.h"
#include "engine/content/Prefab.h"
#include "game/player/PlayerController.h"
#include "tests/game/shooting/ShootingFixture.h"

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

class PlayerPrefabTest : public ShootingFixture
{
protected:
    // A fatal failure here keeps the test body from running, so the tests use root, player and rig
    // without checking them. Init is called by hand, and two frames pass before anything is
    // measured.
    void SetUp() override
    {
        ShootingFixture::SetUp();
        root = Prefab::Spawn("prefabs/player");
        ASSERT_NE(root, nullptr);
        player = root->GetComponent<PlayerController>();
        ASSERT_NE(player, nullptr);
        player->Init();
        rig = root->transform()->Find("Camera Rig");
        ASSERT_NE(rig, nullptr);
        StepFrames(2);
    }

    GameObject* root = nullptr;
    PlayerController* player = nullptr;
    // The part of the avatar that carries the view. Its local pose is what the tests measure, so
    // moving the whole player along a path does not count as bobbing.
    Transform* rig = nullptr;
};

TEST_F(PlayerPrefabTest, TheAvatarIsAKinematicBodyWithPlayerCollidersAndATriggerVolume)
{
    EXPECT_EQ(root->name, "Player");
    auto* body = root->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(player->ObjectRigidbody(), body);
    int solids = 0, triggers = 0;
    for (Collider* c : root->GetComponentsInChildren<Collider>()) {
        // Colliders on another rigidbody are left out of both the checks and the counts, so the
        // gun cannot supply the solid or the trigger that the avatar itself must have.
        if (c->attachedRigidbody() != body) continue; // the held gun's own
        EXPECT_TRUE(c->CompareTag(PhysicsHelper::TAG_PLAYER));
        int layer = c->gameObject()->layer();
        EXPECT_TRUE(layer == PhysicsHelper::LAYER_INTERACTABLE || layer == PhysicsHelper::LAYER_ENEMY);
        (c->isTrigger() ? triggers : solids) += 1;
    }
    EXPECT_GE(solids, 1);
    EXPECT_GE(triggers, 1);

    Camera* view = Camera::main();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->CompareTag("MainCamera"));
    EXPECT_NEAR(view->fieldOfView, 60.0f, 5.0f);
    // Tilted a little down.
    float pitch = Vector3::Angle(view->transform()->forward(), Vector3::forward());
    // For a unit vector, y is minus the sine of the downward tilt, so -0.3 allows about 17.5
    // degrees; a tilt of 8 degrees gives about -0.14. The angle check that follows also counts
    // sideways turning, which keeps the view along +z.
    EXPECT_GT(view->transform()->forward().y, -0.3f);
    EXPECT_LT(view->transform()->forward().y, 0.0f);
    EXPECT_LT(pitch, 20.0f);
}

TEST_F(PlayerPrefabTest, TheViewBobsWhileRunningAndDropsOnDeath)
{
    Animator* animator = player->movementAnimator.Get();
    ASSERT_NE(animator, nullptr);
    // Copied before the run starts, as both the bobbing and the later fall are measured against
    // this height.
    const Vector3 rest = rig->localPosition();
    player->MoveAlongPath({Vector3::zero(), {0, 0, 10}});
    float lowest = rest.y, highest = rest.y;
    // Tracks the extremes over 40 frames because a single sample could catch the bob just as it
    // passes its rest height. The 10 unit path has to outlast the loop, since the running flag is
    // checked after it.
    for (int i = 0; i < 40; ++i) {
        StepFrames(1);
        lowest = std::min(lowest, rig->localPosition().y);
        highest = std::max(highest, rig->localPosition().y);
    }
    EXPECT_GT(highest - lowest, 0.02f) << "the running view bobs";
    EXPECT_TRUE(animator->GetBool(PlayerController::ANIMATION_RUNNING_BOOL_HASH));

    // An enemy's shot during play: the avatar dies and its view falls and tilts.
    StartPlay();
    // Set by hand so that the checks after the hit show a change. One hit has to end three things
    // together: the player's activity, the game and the shooting.
    player->isActive = true;
    Box("Wall", {0, 1.6f, 6}, {6, 4, 0.4f});
    player->OnObjectHitted(Vector3::back(), rig->position(), BulletData(1, nullptr));
    EXPECT_FALSE(player->isActive);
    EXPECT_FALSE(GameController::IsGameActive());
    EXPECT_FALSE(ShootingController::IsShootingActive());
    // Leaves time for the animator to enter its "Dead" state and for the view to drop before
    // either is read.
    StepSeconds(1.0f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Dead"));
    EXPECT_LT(rig->localPosition().y, rest.y - 0.5f);
    EXPECT_GT(Quaternion::Angle(rig->localRotation(), Quaternion::identity()), 15.0f);
}

TEST_F(PlayerPrefabTest, AnEnemyShotKillsThePlayerAndThePlayersOwnShotsLeaveIt)
{
    auto* shooting = root->GetComponentInChildren<ShootingController>();
    ASSERT_TRUE(shooting->gunBehaviour);
    GunData* gun = shooting->gunBehaviour->data;
    StartPlay();
    player->isActive = true;
    ShootingController::SetShootingState(true);
    Box("Wall", {0, 1.6f, 8}, {8, 6, 0.4f});
    StepFrames(1);
    // Straight at the wall: the tapped pixel shows it.
    Tap(ScreenCentre());
    // The three checks that follow belong together: no ball is still active, a splash shows that
    // the shot struck something, and a living player rules out that it struck the avatar.
    StepSeconds(0.6f);
    EXPECT_TRUE(player->isActive) << "the player's own shot left through its colliders";
    EXPECT_EQ(ActiveCount(gun->BulletsPool()), 0);
    EXPECT_GE(ActiveCount(gun->BulletSplashPool()), 1) << "it ended on the wall";

    // An enemy's shot from in front of the avatar, flying at it.
    GameObject* bullet = gun->BulletsPool()->GetPooledObject(true);
    // The bullet comes from the player's own pool, so only its data, start and direction make it
    // an enemy's shot. It starts 4 units ahead and flies along -z towards the avatar.
    bullet->transform()->SetPosition({0, 1.4f, 4});
    bullet->GetComponent<ProjectileBehaviour>()->Shoot(gun, BulletData(1, nullptr), Vector3::back(), 10.0f,
                                                       false);
    StepSeconds(0.5f);
    // The player was still active after its own shot, so this change can only come from the second
    // bullet.
    EXPECT_FALSE(player->isActive);
    EXPECT_FALSE(GameController::IsGameActive());
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
