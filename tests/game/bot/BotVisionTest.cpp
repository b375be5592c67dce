// What the bot sees: only what the screen shows as worth a tap, and only when nothing stands in front of it.
#include "game/bot/BotVision.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/BodyHitPoint.h"
#include "game/enemies/CharacterEnemy.h"
#include "game/hits/HitPoint.h"
#include "game/hits/InteractableButtonBehaviour.h"
#include "game/level/LevelController.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

// Builds by hand the few things a bot can look at and keeps the camera at the pose it is created
// with, at the origin looking along +z, so a point on the z axis lands at (540, 960). The enemy
// test raises the camera itself.
class BotVisionTest : public EnemyFixture
{
protected:
    void SetUp() override
    {
        EnemyFixture::SetUp();
        GameObject* eye = GameObject::Create("Eye");
        camera = eye->AddComponent<Camera>();
    }

    // Makes a bare hit point tied to an enemy of its own. It starts without a marker, so a test
    // that wants it seen must call SpawnTarget first.
    HitPoint* Spot(Vector3 at)
    {
        GameObject* o = GameObject::Create("Spot");
        o->transform()->SetPosition(at);
        o->AddComponent<BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f});
        HitPoint* spot = o->AddComponent<HitPoint>();
        spot->Init(MakeEnemy());
        return spot;
    }
    static GameObject* Wall(Vector3 at, Vector3 size = {3, 3, 0.2f})
    {
        return Box("Wall", at, size, PhysicsHelper::LAYER_DEFAULT);
    }
    // The cap is a child of the object that carries the collider, so a test can move the cap in
    // and leave the collider where it was.
    InteractableButtonBehaviour* WallButton(Vector3 at)
    {
        GameObject* o = GameObject::Create("Wall Button");
        o->transform()->SetPosition(at);
        o->AddComponent<BoxCollider>()->SetSize({0.4f, 0.4f, 0.2f});
        GameObject* cap = GameObject::Create("Cap", o->transform());
        auto* button = o->AddComponent<InteractableButtonBehaviour>();
        button->buttonTransform = cap->transform();
        return button;
    }
    // Steps a frame before looking, so that what the test has just created or moved is in the
    // state a running game would show.
    std::vector<BotVision::Target> Look()
    {
        StepFrames(1);
        return BotVision::Look(*camera);
    }

    Camera* camera = nullptr;
};

TEST_F(BotVisionTest, ASpotIsSeenOnlyWhileItsMarkerShowsAndNothingIsInFront)
{
    HitPoint* spot = Spot({0, 0, 8});
    EXPECT_TRUE(Look().empty()) << "a dark spot is not a target";

    LevelController::SpawnTarget(spot->transform(), 0.01f);
    StepSeconds(0.6f); // the marker fades in
    std::vector<BotVision::Target> seen = Look();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, BotVision::Kind::Spot);
    EXPECT_EQ(seen[0].id, spot->GetInstanceID());
    EXPECT_NEAR(seen[0].screen.x, 540, 2);
    EXPECT_NEAR(seen[0].screen.y, 960, 2);
    // Measured to the spot's centre: the near face of its 0.4 m box is at 7.8, outside the
    // tolerance.
    EXPECT_NEAR(seen[0].distance, 8, 0.01f);

    // The tap the bot would make lands on it.
    std::optional<Vector2> aim = BotVision::AimFor(*camera, seen[0], {0.3f, -0.3f, 0.3f});
    ASSERT_TRUE(aim);
    ShootingController::TapAim tap = ShootingController::AimTapThrough(*camera, *aim, nullptr);
    ASSERT_TRUE(tap.collider);
    EXPECT_EQ(tap.collider->gameObject(), spot->gameObject());

    GameObject* wall = Wall({0, 0, 4});
    EXPECT_TRUE(Look().empty()) << "a wall in front hides it";
    // seen[0] dates from before the wall, so AimFor has to test the line of sight itself rather
    // than rely on the earlier look.
    EXPECT_FALSE(BotVision::AimFor(*camera, seen[0], {0.3f, -0.3f, 0.3f})) << "no tap reaches it";
    Object::Destroy(wall);
    StepFrames(1);
    EXPECT_EQ(Look().size(), 1u);

    // The marker still shows here, as the look just above proves, so the two empty results below
    // come from the position alone.
    spot->transform()->SetPosition({0, 0, -8});
    EXPECT_TRUE(Look().empty()) << "behind the camera";
    spot->transform()->SetPosition({9, 0, 8});
    EXPECT_TRUE(Look().empty()) << "off the side of the screen";
}

TEST_F(BotVisionTest, AWallButtonIsSeenUntilItsCapIsPressedIn)
{
    InteractableButtonBehaviour* button = WallButton({0.5f, 0.5f, 6});
    std::vector<BotVision::Target> seen = Look();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, BotVision::Kind::Button);

    // Moving the cap stands in for a press: no tap is made, so what the bot sees must follow from
    // where the cap is.
    button->buttonTransform->SetLocalPosition(InteractableButtonBehaviour::ACTIVE_POSITION);
    EXPECT_TRUE(Look().empty()) << "a pressed button";
}

TEST_F(BotVisionTest, AnEnemyIsSeenByItsHeadOrItsBodyUntilItGreys)
{
    camera->transform()->SetPosition({0, 1.5f, 0});
    CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 7});
    ASSERT_NE(enemy, nullptr);
    enemy->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
    std::vector<BotVision::Target> seen = Look();
    // An enemy has many colliders but gives one target, which carries the enemy's id rather than
    // the head's.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, BotVision::Kind::Head);
    EXPECT_EQ(seen[0].id, enemy->GetInstanceID());
    EXPECT_EQ(seen[0].owner, enemy->gameObject());
    std::optional<Vector2> aim = BotVision::AimFor(*camera, seen[0], {0.3f, 1.2f, 0.3f});
    ASSERT_TRUE(aim);
    ShootingController::TapAim tap = ShootingController::AimTapThrough(*camera, *aim, nullptr);
    ASSERT_TRUE(tap.collider);
    const BodyHitPoint* met = tap.collider->gameObject()->GetComponent<BodyHitPoint>();
    ASSERT_NE(met, nullptr) << tap.collider->gameObject()->name;
    EXPECT_EQ(met->BodyPartType(), BodyHitPoint::Type::Head) << "the bot aims for the head";

    // A beam across the head: the body below is still in view.
    const Vector3 head = Part(enemy, BodyHitPoint::Type::Head)->transform()->position();
    GameObject* beam = Wall({0, head.y * 0.7f + 1.5f * 0.3f, 2}, {3, 0.5f, 0.2f});
    // The same enemy stays one target and changes kind: the head comes first while it shows, the
    // body when it does not.
    seen = Look();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, BotVision::Kind::Body);
    Object::Destroy(beam);
    // Spans y from -0.5 to 3.5 at half the distance to the enemy, so no limb shows past it.
    GameObject* wall = Wall({0, 1.5f, 3.5f}, {4, 4, 0.2f});
    EXPECT_TRUE(Look().empty()) << "all of it behind a wall";
    Object::Destroy(wall);
    StepFrames(1);
    // Seen again with the walls gone, so the empty look after the death cannot come from a
    // leftover wall.
    ASSERT_EQ(Look().size(), 1u);

    // Dead, the body greys as a ragdoll: nothing to tap.
    enemy->Die();
    StepSeconds(CharacterEnemy::GRAYSCALE_TIME + 0.1f);
    EXPECT_TRUE(Look().empty());
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
