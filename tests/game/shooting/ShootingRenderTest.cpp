// What a shot looks like: the first-person player in the first office stage fires at the left wall; a frame
// of the foam ball in flight and one of its splash are drawn and checked where they must show.
#include "engine/animation/Mannequin.h"
#include "engine/content/Assets.h"
#include "engine/content/Prefab.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "game/hits/FoamBehaviour.h"
#include "game/level/LevelController.h"
#include "game/player/PlayerController.h"
#include "tests/game/shooting/ShootingFixture.h"
#include "tests/support/RenderFixture.h"

#include <algorithm>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

// The scans below clamp to these bounds, and the tap position, search radii and pixel counts in
// the tests are pixels of this portrait image, so a new size means new numbers there.
constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;

class ShootingRenderTest : public Engine::Testing::RenderFixture<WIDTH, HEIGHT, ShootingFixture>
{
protected:
    /// The first office stage, lit by a sun.
    static GameObject* Room()
    {
        GameObject* sun = GameObject::Create("Sun");
        sun->transform()->SetRotation(Quaternion::Euler(52, -30, 0));
        sun->AddComponent<Light>();
        return Prefab::Spawn("prefabs/stages/office_entry");
    }
    /// The brightest pixel within `radius` pixels of a world point's place on screen.
    Engine::Testing::Pixel BrightestNear(Vector3 world, int radius)
    {
        // A box that runs over an edge is cut: with s.x at 3 and a radius of 6 the columns are 0
        // to 9. A point further off screen than the radius leaves nothing to scan, and the black
        // start value then fails the callers' brightness checks.
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        Engine::Testing::Pixel best{0, 0, 0};
        for (int y = std::max(0, int(s.y) - radius); y <= std::min(HEIGHT - 1, int(s.y) + radius); ++y)
            for (int x = std::max(0, int(s.x) - radius); x <= std::min(WIDTH - 1, int(s.x) + radius); ++x) {
                Engine::Testing::Pixel p = At(x, y);
                if (p.r + p.g + p.b > best.r + best.g + best.b) best = p;
            }
        return best;
    }
};

TEST_F(ShootingRenderTest, AFoamBallFliesFromTheGunAndSplashesOnTheWall)
{
    ASSERT_NE(Room(), nullptr);
    // A wall panel close ahead on the left, where the shot lands.
    GameObject* panel = Box("Panel", {-1.6f, 1.5f, 7}, {2.5f, 3, 0.4f});
    std::string error;
    auto* panelRenderer = panel->AddComponent<MeshRenderer>();
    panelRenderer->mesh = RenderAssets::GetMesh({{"generator", "box"}, {"size", {2.5, 3, 0.4}}}, error);
    panelRenderer->SetSharedMaterial(RenderAssets::GetMaterial("wall", error));
    ASSERT_TRUE(panelRenderer->mesh) << error;
    GameObject* player = Prefab::Spawn("prefabs/player");
    ASSERT_NE(player, nullptr);
    player->GetComponent<PlayerController>()->Init();
    StepFrames(2);
    auto* shooting = player->GetComponentInChildren<ShootingController>();
    ASSERT_TRUE(shooting->gunBehaviour);
    GunData* gun = shooting->gunBehaviour->data;
    StartPlay();
    ShootingController::SetShootingState(true);
    StepFrames(1);

    Tap({180, 600}); // the panel
    // Few enough frames that the ball is still under way: an active object in the pool is taken as
    // the one in flight.
    StepFrames(4);
    GameObject* ball = nullptr;
    for (const auto& o : gun->BulletsPool()->PooledObjects())
        if (o->activeSelf()) ball = o.Get();
    ASSERT_NE(ball, nullptr);
    Render("shot_in_flight");
    Engine::Testing::Pixel foam = BrightestNear(ball->transform()->position(), 6);
    // Taking the smallest channel asks for white, not just bright: a pure red of 255, 0, 0 scores
    // 0.
    EXPECT_GT(std::min({foam.r, foam.g, foam.b}), 200) << "the ball reads white " << foam;

    // Landing switches the ball off, and sixty frames bound the wait. The assert after the loop
    // tells a landing from a timeout.
    for (int i = 0; i < 60 && ball->activeSelf(); ++i)
        StepFrames(1);
    ASSERT_FALSE(ball->activeSelf());
    StepFrames(3);
    GameObject* splash = nullptr;
    for (const auto& o : gun->BulletSplashPool()->PooledObjects())
        if (o->activeSelf()) splash = o.Get();
    ASSERT_NE(splash, nullptr);
    Render("splash_on_wall");
    Engine::Testing::Pixel drops = BrightestNear(splash->transform()->position(), 20);
    EXPECT_GT(std::min({drops.r, drops.g, drops.b}), 200) << "the splash shows " << drops;
}

TEST_F(ShootingRenderTest, AFoamBlobIsAWhiteCloudThatGrowsOnAnEnemyWithinHalfASecond)
{
    ASSERT_NE(Room(), nullptr);
    // No player is spawned here, so the test brings its own camera, tagged for the Camera::main()
    // call in the projection below.
    GameObject* camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<Camera>()->nearClipPlane = 0.05f;
    Transform* view = camera->transform();
    view->SetPosition({0.3f, 1.5f, -0.6f});
    view->LookAt(Vector3(0.1f, 1.25f, 1.5f));
    auto model = Mannequin::Build("models/mannequin");
    ASSERT_TRUE(model) << model.error().ToString();
    GameObject* enemy = model.value();
    enemy->transform()->SetPositionAndRotation({0, 0, 1.5f}, Quaternion::Euler(0, 180, 0));

    GameObject* holder = GameObject::Create("Level Controller");
    // The holder stays inactive while its fields are filled, so the controller first becomes
    // active with its templates in place.
    holder->SetActive(false);
    auto* level = holder->AddComponent<LevelController>();
    level->foamTemplate = Assets::GetPrefab("prefabs/effects/foam_blob");
    level->targetTemplate = level->warningTemplate = level->foamSplashTemplate =
        Assets::GetPrefab("prefabs/effects/foam_splash");
    holder->SetActive(true);
    StepFrames(1);

    // On the chest, the size a hit point gives.
    const Vector3 chest(0.1f, 1.25f, 1.4f);
    FoamBehaviour* blob = LevelController::SpawnFoam(chest, 1.4f, 1.4f, enemy->transform());
    ASSERT_NE(blob, nullptr);
    // Counts white pixels instead of finding the brightest, because the claim here is about size.
    // A radius of 80 gives a box of 161 by 161, or 25921 pixels, when no edge cuts it.
    auto whiteAround = [&](int radius) {
        Vector3 s = Camera::main()->WorldToScreenPoint(chest);
        int n = 0;
        for (int y = std::max(0, int(s.y) - radius); y <= std::min(HEIGHT - 1, int(s.y) + radius); ++y)
            for (int x = std::max(0, int(s.x) - radius); x <= std::min(WIDTH - 1, int(s.x) + radius); ++x) {
                Engine::Testing::Pixel p = At(x, y);
                if (std::min({p.r, p.g, p.b}) > 200) ++n;
            }
        return n;
    };
    StepFrames(4);
    Render("foam_growing");
    int early = whiteAround(80);
    // The first count is taken a few frames into the growth; a whole SCALE_TIME on top of those
    // frames puts the second one past its end.
    StepSeconds(FoamBehaviour::SCALE_TIME);
    Render("foam_blob");
    int full = whiteAround(80);
    // The fixed floor is needed beside the ratio: with no white at all in the early picture, a
    // single white pixel would satisfy the growth check.
    EXPECT_GT(full, 2000) << "a blob of white the size of a fist";
    EXPECT_GT(full, early * 2) << "it grows";
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
