// What a player sees of a shot and a hit on a phone-sized screen (540 x 960): the foam ball draws a trail
// back towards the gun while it flies, and the foam on a limb of an enemy at fighting distance is a blob
// big enough to see at a glance.
#include "engine/content/Prefab.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "game/hits/FoamBehaviour.h"
#include "game/player/PlayerController.h"
#include "game/shooting/GunBehaviour.h"
#include "game/shooting/GunData.h"
#include "game/shooting/ShootingController.h"
#include "tests/game/enemies/EnemyFixture.h"
#include "tests/support/RenderFixture.h"

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;

using Kind = BodyHitPoint::Type;

class HitFeedbackRenderTest : public Engine::Testing::RenderFixture<WIDTH, HEIGHT, EnemyFixture>
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        if (IsSkipped()) return;
        GameObject* sun = GameObject::Create("Sun");
        sun->transform()->SetRotation(Quaternion::Euler(52, -30, 0));
        sun->AddComponent<Light>();
    }

    /// Light and colourless: foam, lit or in its own shade.
    static bool Foamy(Engine::Testing::Pixel p)
    {
        int lo = std::min({p.r, p.g, p.b}), hi = std::max({p.r, p.g, p.b});
        return lo > 140 && hi - lo < 45;
    }
    /// Whiter than the pale sky behind the ball.
    static bool White(Engine::Testing::Pixel p) { return std::min({p.r, p.g, p.b}) > 215; }

    /// Screen position of a world point (pixels, origin bottom left).
    static Vector2 OnScreen(Vector3 world)
    {
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    struct Extent
    {
        int width = 0, height = 0, pixels = 0;
    };
    /// The white patch around a screen point: the foam pixels connected to the one nearest the point.
    Extent PatchAt(Vector2 centre, int search) const
    {
        int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y);
        int seedX = -1, seedY = -1, best = search * search + 1;
        for (int y = std::max(0, cy - search); y <= std::min(HEIGHT - 1, cy + search); ++y)
            for (int x = std::max(0, cx - search); x <= std::min(WIDTH - 1, cx + search); ++x) {
                int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d < best && Foamy(At(x, y))) best = d, seedX = x, seedY = y;
            }
        Extent e;
        if (seedX < 0) return e;
        std::vector<char> seen(static_cast<size_t>(WIDTH) * HEIGHT, 0);
        std::vector<std::pair<int, int>> open{{seedX, seedY}};
        seen[static_cast<size_t>(seedY) * WIDTH + seedX] = 1;
        int minX = seedX, maxX = seedX, minY = seedY, maxY = seedY;
        while (!open.empty()) {
            auto [x, y] = open.back();
            open.pop_back();
            ++e.pixels;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
            maxY = std::max(maxY, y);
            const int STEPS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& s : STEPS) {
                int nx = x + s[0], ny = y + s[1];
                if (nx < 0 || ny < 0 || nx >= WIDTH || ny >= HEIGHT) continue;
                char& mark = seen[static_cast<size_t>(ny) * WIDTH + nx];
                if (mark || !Foamy(At(nx, ny))) continue;
                mark = 1;
                open.push_back({nx, ny});
            }
        }
        e.width = maxX - minX + 1;
        e.height = maxY - minY + 1;
        return e;
    }
};

TEST_F(HitFeedbackRenderTest, AShotInFlightLeavesATrailBackTowardsTheGun)
{
    // A wall far ahead to shoot at; nothing drawn but the sky behind the ball.
    Box("Far Wall", {0, 2, 20}, {30, 8, 0.4f});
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

    Tap({170, 720});
    Vector3 muzzle = shooting->gunBehaviour->ShootPoint()->position();
    StepFrames(7);
    GameObject* ball = nullptr;
    for (const auto& o : gun->BulletsPool()->PooledObjects())
        if (o->activeSelf()) ball = o.Get();
    ASSERT_NE(ball, nullptr);
    Render("shot_trail");

    // Along the way the ball came on screen, short of the ball itself and clear of the gun: foam.
    Vector2 from = OnScreen(muzzle), to = OnScreen(ball->transform()->position());
    ASSERT_GT((to - from).magnitude(), 80.0f) << "the ball is well away from the gun";
    int samples = 0, foamy = 0;
    for (float u = 0.35f; u <= 0.8f; u += 0.05f) {
        Vector2 p = Vector2::Lerp(from, to, u);
        bool any = false;
        for (int dy = -3; dy <= 3 && !any; ++dy)
            for (int dx = -3; dx <= 3 && !any; ++dx)
                any = White(
                    At(std::clamp(int(p.x) + dx, 0, WIDTH - 1), std::clamp(int(p.y) + dy, 0, HEIGHT - 1)));
        ++samples;
        foamy += any;
    }
    std::printf("trail: %d of %d points between the gun and the ball show foam\n", foamy, samples);
    EXPECT_GE(foamy, samples * 3 / 4) << "a trail reaches back from the ball towards the gun";
}

TEST_F(HitFeedbackRenderTest, FoamOnALimbAtFightingDistanceReadsAtPhoneSize)
{
    // The player's eye and view; the enemy 7 m ahead, facing it, alive after the hit.
    GameObject* eye = GameObject::Create("Main Camera");
    eye->tag = "MainCamera";
    auto* camera = eye->AddComponent<Camera>();
    camera->nearClipPlane = 0.05f;
    camera->fieldOfView = 60;
    eye->transform()->SetPositionAndRotation({0, 1.6f, 0}, Quaternion::Euler(8, 0, 0));
    CharacterEnemy* enemy =
        SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 7}, [](CharacterEnemy& e) { e.hitsToKill = 3; });
    ASSERT_NE(enemy, nullptr);
    enemy->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
    StepFrames(2);

    BodyHitPoint* arm = Part(enemy, Kind::LeftArm);
    ASSERT_NE(arm, nullptr);
    Vector3 at = arm->transform()->position();
    arm->OnObjectHitted((at - eye->transform()->position()).normalized(), at, BulletData{});
    StepSeconds(FoamBehaviour::SCALE_TIME + 0.1f);
    ASSERT_FALSE(enemy->IsDead());
    ASSERT_NE(arm->FoamBehaviour(), nullptr);
    Render("foam_on_limb");

    Extent blob = PatchAt(OnScreen(arm->FoamBehaviour()->transform()->position()), 40);
    std::printf("foam on a limb at 7 m: %d x %d px (%d px of white)\n", blob.width, blob.height, blob.pixels);
    // Twice the 20 x 15 px a blob drew before it was made readable, about a thumb's width on a phone.
    EXPECT_GE(blob.width, 36);
    EXPECT_GE(blob.height, 26);
    EXPECT_LE(blob.width, 60) << "a blob on the arm, not a cloud over the enemy";
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
