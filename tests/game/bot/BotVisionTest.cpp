// What the bot sees: only what the screen shows as worth a tap, and only when nothing stands in front of it.
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/bot/BotVision.h"
#include "game/hits/HitPoint.h"
#include "game/hits/InteractableButtonBehaviour.h"
#include "engine/physics/Physics.h"
#include "game/level/LevelController.h"
#include "tests/game/hits/HitsFixture.h"

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

class BotVisionTest : public HitsFixture
{
protected:
    void SetUp() override
    {
        HitsFixture::SetUp();
        GameObject* eye = GameObject::Create("Eye");
        camera = eye->AddComponent<Camera>();
    }

    HitPoint* Spot(Vector3 at)
    {
        GameObject* o = GameObject::Create("Spot");
        o->transform()->SetPosition(at);
        o->AddComponent<BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f});
        HitPoint* spot = o->AddComponent<HitPoint>();
        spot->Init(MakeEnemy());
        return spot;
    }
    GameObject* Wall(Vector3 at)
    {
        GameObject* o = GameObject::Create("Wall");
        o->transform()->SetPosition(at);
        o->AddComponent<BoxCollider>()->SetSize({3, 3, 0.2f});
        return o;
    }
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
    EXPECT_NEAR(seen[0].distance, 8, 0.01f);

    // The tap the bot would make lands on it.
    std::optional<Vector2> aim = BotVision::AimFor(*camera, seen[0], {0.3f, -0.3f, 0.3f});
    ASSERT_TRUE(aim);
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast(camera->ScreenPointToRay({aim->x, aim->y, 0}), ShootingController::CAST_RADIUS,
                                    hit, ShootingController::CAST_DISTANCE));
    EXPECT_EQ(hit.transform()->gameObject(), spot->gameObject());

    GameObject* wall = Wall({0, 0, 4});
    EXPECT_TRUE(Look().empty()) << "a wall in front hides it";
    EXPECT_FALSE(BotVision::AimFor(*camera, seen[0], {0.3f, -0.3f, 0.3f})) << "no tap reaches it";
    Object::Destroy(wall);
    StepFrames(1);
    EXPECT_EQ(Look().size(), 1u);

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

    button->buttonTransform->SetLocalPosition(InteractableButtonBehaviour::ACTIVE_POSITION);
    EXPECT_TRUE(Look().empty()) << "a pressed button";
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
