// What a player faces on every shipped level, played headless without a tap: how long after the player stands
// at a stage (and can shoot) each armed enemy fires its first shot, how long its warning shows first and
// whether that warning is drawn where nothing covers it; and how close a runner is, and how much of the
// screen it fills, when it reaches the player. The tables are printed (run with
// --gtest_filter='ThreatTiming*'); the cases hold every stage to what a person can answer.
#include "app/BuildList.h"
#include "core/ads/AdsManager.h"
#include "core/pool/Pool.h"
#include "core/save/SaveController.h"
#include "core/save/SimpleSaveObjects.h"
#include "core/startup/GameLoading.h"
#include "core/tween/Tween.h"
#include "engine/content/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/enemies/BodyHitPoint.h"
#include "game/enemies/CharacterEnemy.h"
#include "game/level/LevelController.h"
#include "game/level/LevelStage.h"
#include "game/level/LevelsDatabase.h"
#include "game/player/PlayerController.h"
#include "game/session/GameController.h"
#include "game/shooting/GunBehaviour.h"
#include "game/shooting/GunData.h"
#include "game/shooting/ShootingController.h"
#include "tests/support/HeadlessFixture.h"
#include "ui/framework/UIController.h"
#include "ui/pages/UIMainMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

// What a person can answer: seconds from standing at the stage to the first shot, seconds of the warning
// before it, and a runner that reaches the player close up, filling a large part of the screen.
constexpr float FAIR_FIRST_SHOT = 3.0f;
constexpr float FAIR_WARNING = 1.9f;
constexpr float FAIR_RUNNER_DISTANCE = 2.0f;
constexpr float FAIR_RUNNER_SCREEN = 0.5f;
constexpr float STAGE_WATCH = 12.0f; // seconds of game time a stage is watched

struct Shot
{
    int level = 0, stage = 0;
    std::string enemy;
    float warned = -1, fired = -1; // seconds after arrival
    bool covered = false;          // the warning was drawn under a widget, the gun or off the screen
    std::string coveredBy;
};

struct Catch
{
    int level = 0, stage = 0;
    std::string enemy;
    float distance = 0, screenShare = 0, after = 0;
};

class ThreatTimingTest : public Engine::Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        Assets::UnloadAll();
    }
    void TearDown() override
    {
        HeadlessFixture::TearDown();
        Assets::UnloadAll();
    }

    /// The game from its first scene on `level` (from 1), consent given, on its main menu.
    bool StartOn(int level)
    {
        Application::Reset();
        Assets::UnloadAll();
        Random::InitState(static_cast<uint64_t>(level));
        Physics::RegisterLayerNames();
        PreferenceStore::Shared().SetInt(AdsManager::GDPR_STATE_KEY, 1);
        SaveController::Initialise(false, false, -1.0f);
        SaveController::GetSaveObject<SimpleIntSave>(GameController::LEVEL_INDEX_HASH)->SetValue(level - 1);
        AdsManager::SetClock([] { return Time::unscaledTime; });
        RegisterBuildList();
        SceneManager::LoadScene(0);
        for (int i = 0; i < 1200; ++i) {
            if (LevelController::instance && !LevelController::instance->levelStages.empty() &&
                Tween::instance && !GameLoading::isLoading())
                break;
            StepFrames(1);
        }
        StepSeconds(0.5f);
        return LevelController::instance && !LevelController::instance->levelStages.empty();
    }

    static int StageCount() { return static_cast<int>(LevelController::instance->levelStages.size()); }
    static LevelStage* Stage(int index) { return LevelController::instance->levelStages[index].Get(); }
    static std::vector<CharacterEnemy*> Characters(int stage)
    {
        std::vector<CharacterEnemy*> list;
        for (const auto& enemy : Stage(stage)->Enemies())
            if (auto* c = dynamic_cast<CharacterEnemy*>(enemy.Get())) list.push_back(c);
        return list;
    }
    static bool Armed(const CharacterEnemy* e) { return e->enableAiming && e->selectedGun && !e->isRunning; }

    /// The player stands at `stage` and may shoot.
    static bool Arrived(int stage)
    {
        return GameController::IsGameActive() && LevelController::instance->CurrentStageIndex == stage &&
               ShootingController::IsShootingActive() && !PlayerController::IsMovementEnabled();
    }

    /// Plays from the menu to `stage`, clearing the stages before it by hand; false when it never gets there.
    bool ReachStage(int stage)
    {
        for (int tries = 0; tries < 10 && !GameController::IsGameActive(); ++tries) {
            Tap({Screen::width() * 0.5f, Screen::height() * 0.45f});
            if (!GameController::IsGameActive()) StepSeconds(0.5f);
        }
        for (float t = 0; t < 60; t += FRAME) {
            if (!GameController::IsGameActive()) return false;
            int current = LevelController::instance->CurrentStageIndex;
            if (current == stage && Arrived(stage)) return true;
            if (current < stage && Arrived(current))
                for (const auto& enemy : Stage(current)->Enemies())
                    if (enemy && !enemy->IsDead()) enemy->Die();
            StepFrames(1);
        }
        std::printf("not at stage %d: active %d, at %d, shooting %d, moving %d, scene %s\n", stage + 1,
                    GameController::IsGameActive(), LevelController::instance->CurrentStageIndex,
                    ShootingController::IsShootingActive(), PlayerController::IsMovementEnabled(),
                    SceneManager::GetActiveScene().name().c_str());
        return false;
    }

    /// Screen rectangles a marker must not be drawn under: the pages' visible widgets (not full-screen
    /// backdrops) and the player's gun.
    static std::vector<std::pair<std::string, Rect>> Covers(const Camera& camera)
    {
        std::vector<std::pair<std::string, Rect>> covers;
        std::vector<CanvasElement> elements;
        CanvasSystem::Collect(elements);
        const float screenArea = static_cast<float>(Screen::width()) * Screen::height();
        for (const CanvasElement& e : elements) {
            if (e.alpha * e.graphic->color.a < 0.05f) continue;
            Rect r = e.graphic->rectTransform()->worldRect();
            if (r.width * r.height > 0.6f * screenArea) continue;
            covers.emplace_back(e.graphic->gameObject()->name, r);
        }
        Rect gun = DrawnRect(camera, *camera.gameObject());
        if (gun.width > 0) covers.emplace_back("the gun", gun);
        return covers;
    }

    /// The screen rectangle of what is drawn under `root`, or an empty one.
    static Rect DrawnRect(const Camera& camera, const GameObject& root)
    {
        Vector2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
        for (Renderer* renderer : root.GetComponentsInChildren<Renderer>()) {
            Rect r = camera.ScreenRectOf(renderer->bounds());
            if (r.width <= 0) continue;
            lo = Vector2(std::min(lo.x, r.x), std::min(lo.y, r.y));
            hi = Vector2(std::max(hi.x, r.x + r.width), std::max(hi.y, r.y + r.height));
        }
        return hi.x > lo.x ? Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y) : Rect();
    }

    /// The screen rectangle of the sprites under `root` (quads facing the camera), or an empty one.
    static Rect SpriteRect(const Camera& camera, const GameObject& root)
    {
        Vector2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
        const Vector3 right = camera.transform()->right(), up = camera.transform()->up();
        for (SpriteRenderer* sprite : root.GetComponentsInChildren<SpriteRenderer>()) {
            if (!sprite->isDrawn()) continue;
            Vector3 centre = sprite->transform()->position();
            Vector3 scale = sprite->transform()->lossyScale();
            Vector3 half = right * (sprite->size.x * scale.x * 0.5f) + up * (sprite->size.y * scale.y * 0.5f);
            for (Vector3 corner : {centre - half, centre + half}) {
                Vector3 s = camera.WorldToScreenPoint(corner);
                if (s.z <= 0) continue;
                lo = Vector2(std::min(lo.x, s.x), std::min(lo.y, s.y));
                hi = Vector2(std::max(hi.x, s.x), std::max(hi.y, s.y));
            }
        }
        return hi.x > lo.x ? Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y) : Rect();
    }

    /// What covers more than a quarter of the drawn marker, or "" when it is in the clear.
    static std::string CoveredBy(const Transform& marker)
    {
        Camera* camera = Camera::main();
        if (!camera) return "no camera";
        Rect m = SpriteRect(*camera, *marker.gameObject());
        if (m.width <= 0) return "not drawn";
        const float area = m.width * m.height;
        auto overlap = [&](const Rect& r) {
            float w = std::min(m.xMax(), r.xMax()) - std::max(m.x, r.x);
            float h = std::min(m.yMax(), r.yMax()) - std::max(m.y, r.y);
            return w > 0 && h > 0 ? w * h / area : 0.0f;
        };
        if (overlap(Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()))) <
            0.75f)
            return "the screen's edge";
        for (const auto& [name, rect] : Covers(*camera))
            if (overlap(rect) > 0.25f) return name;
        return "";
    }

    /// How much of the screen's height the enemy fills, seen from the camera: from its feet to the top of
    /// its head's box (more than 1 when it stands taller than the view).
    static float ScreenShare(CharacterEnemy* enemy)
    {
        Camera* camera = Camera::main();
        if (!camera) return 0;
        Vector3 feet = enemy->transform()->position();
        float top = feet.y;
        for (const auto& part : enemy->BodyParts())
            if (part && part->BodyPartType() == BodyHitPoint::Type::Head)
                for (Collider* c : part->gameObject()->GetComponents<Collider>())
                    top = std::max(top, c->bounds().max().y);
        Vector3 high = camera->WorldToScreenPoint(Vector3(feet.x, top, feet.z));
        Vector3 low = camera->WorldToScreenPoint(feet);
        return (high.y - low.y) / static_cast<float>(Screen::height());
    }

    /// Watches the armed enemies of `stage` without a tap: runners are taken out at once, every shot is
    /// taken out as it leaves (so the player lives on), and the stage is cleared by hand when all have fired.
    void WatchArmed(int level, int stage, std::vector<Shot>& shots)
    {
        std::map<CharacterEnemy*, Shot> watched;
        for (CharacterEnemy* e : Characters(stage)) {
            if (e->isRunning && !e->IsDead()) e->Die();
            if (Armed(e) && !e->IsDead())
                watched[e] = Shot{level, stage + 1, e->gameObject()->name, -1, -1, false, ""};
        }
        std::map<CharacterEnemy*, bool> wasAiming;
        for (float t = 0; t < STAGE_WATCH; t += FRAME) {
            StepFrames(1);
            const float now = t + FRAME;
            bool pending = false;
            for (auto& [enemy, shot] : watched) {
                if (shot.fired >= 0) continue;
                pending = true;
                if (shot.warned < 0 && enemy->warningActiveTransform) shot.warned = now;
                // Looked at while it shows, once the pop-in has grown it.
                if (shot.warned >= 0 && now - shot.warned > 0.35f && !shot.covered)
                    if (Transform* marker = enemy->warningActiveTransform.Get()) {
                        shot.coveredBy = CoveredBy(*marker);
                        shot.covered = !shot.coveredBy.empty();
                    }
                if (wasAiming[enemy] && !enemy->isAiming && !enemy->IsDead()) shot.fired = now;
                wasAiming[enemy] = enemy->isAiming;
            }
            for (const auto& [enemy, shot] : watched)
                if (Pool* pool = enemy->gunBehaviour ? enemy->gunBehaviour->data->BulletsPool() : nullptr)
                    for (const auto& bullet : pool->PooledObjects())
                        if (bullet && bullet->activeSelf()) bullet->SetActive(false);
            if (!pending) break;
        }
        for (auto& [enemy, shot] : watched)
            shots.push_back(shot);
    }

    /// Leaves only the runners of `stage` standing and waits for one to reach the player.
    void WatchRunners(int level, int stage, std::vector<Catch>& catches)
    {
        std::vector<CharacterEnemy*> runners;
        for (CharacterEnemy* e : Characters(stage))
            if (e->isRunning && !e->IsDead())
                runners.push_back(e);
            else if (Armed(e) && !e->IsDead())
                e->Die();
        for (float t = 0; t < STAGE_WATCH * 2; t += FRAME) {
            StepFrames(1);
            if (GameController::IsGameActive()) continue;
            Transform* player = PlayerController::PlayerTransform();
            CharacterEnemy* nearest = nullptr;
            float best = 1e9f;
            for (CharacterEnemy* r : runners) {
                float d = (r->transform()->position() - player->position()).magnitude();
                if (d < best) best = d, nearest = r;
            }
            if (nearest)
                catches.push_back(
                    {level, stage + 1, nearest->gameObject()->name, best, ScreenShare(nearest), t + FRAME});
            return;
        }
    }

    static bool HasRunners(int stage)
    {
        for (CharacterEnemy* e : Characters(stage))
            if (e->isRunning) return true;
        return false;
    }
    static bool HasArmed(int stage)
    {
        for (CharacterEnemy* e : Characters(stage))
            if (Armed(e)) return true;
        return false;
    }
};

TEST_F(ThreatTimingTest, EveryShippedThreatLeavesThePlayerTimeAndIsSeen)
{
    std::vector<Shot> shots;
    std::vector<Catch> catches;
    ASSERT_TRUE(StartOn(1));
    auto levels = Assets::Load<LevelsDatabase>("databases/levels");
    ASSERT_TRUE(levels);
    const int levelCount = static_cast<int>(levels.value()->Levels().size());

    for (int level = 1; level <= levelCount; ++level) {
        ASSERT_TRUE(StartOn(level)) << "level " << level;
        const int stages = StageCount();
        std::vector<int> armed, running;
        for (int s = 0; s < stages; ++s) {
            if (HasArmed(s)) armed.push_back(s);
            if (HasRunners(s)) running.push_back(s);
        }
        // One try for the armed stages together (their shots are taken out), one per runner stage.
        for (int s : armed) {
            ASSERT_TRUE(ReachStage(s)) << "level " << level << " stage " << s + 1;
            WatchArmed(level, s, shots);
            for (const auto& enemy : Stage(s)->Enemies())
                if (enemy && !enemy->IsDead()) enemy->Die();
        }
        for (int s : running) {
            ASSERT_TRUE(StartOn(level));
            ASSERT_TRUE(ReachStage(s)) << "level " << level << " stage " << s + 1;
            WatchRunners(level, s, catches);
        }
    }

    std::printf("\nArmed enemies, seconds after the player stands at the stage and can shoot:\n");
    std::printf("%-6s %-6s %-22s %-8s %-8s %-8s %s\n", "level", "stage", "enemy", "warning", "shot", "warned",
                "warning drawn");
    for (const Shot& s : shots)
        std::printf("%-6d %-6d %-22s %-8.2f %-8.2f %-8.2f %s\n", s.level, s.stage, s.enemy.c_str(), s.warned,
                    s.fired, s.fired >= 0 && s.warned >= 0 ? s.fired - s.warned : -1.0f,
                    s.covered ? ("under " + s.coveredBy).c_str() : "in the clear");
    std::printf("\nRunners when they reach the player:\n");
    std::printf("%-6s %-6s %-22s %-10s %-14s %s\n", "level", "stage", "enemy", "distance", "screen height",
                "after");
    for (const Catch& c : catches)
        std::printf("%-6d %-6d %-22s %-10.2f %-14.2f %.2f\n", c.level, c.stage, c.enemy.c_str(), c.distance,
                    c.screenShare, c.after);
    std::fflush(stdout);

    EXPECT_FALSE(shots.empty());
    EXPECT_FALSE(catches.empty());
    for (const Shot& s : shots) {
        SCOPED_TRACE(testing::Message() << "level " << s.level << " stage " << s.stage << " " << s.enemy);
        ASSERT_GE(s.fired, 0) << "never fired";
        EXPECT_GE(s.fired, FAIR_FIRST_SHOT);
        EXPECT_GE(s.fired - s.warned, FAIR_WARNING);
        EXPECT_FALSE(s.covered) << "warning under " << s.coveredBy;
    }
    for (const Catch& c : catches) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " stage " << c.stage << " " << c.enemy);
        EXPECT_LE(c.distance, FAIR_RUNNER_DISTANCE);
        EXPECT_GE(c.screenShare, FAIR_RUNNER_SCREEN);
    }
}

TEST_F(ThreatTimingTest, AFirstStageGunnerTakesNoAimWhileTheMenuIsStillLeaving)
{
    // Level 6 opens on a gunner that stands behind the menu's side buttons.
    ASSERT_TRUE(StartOn(6));
    CharacterEnemy* gunner = nullptr;
    for (CharacterEnemy* e : Characters(0))
        if (Armed(e)) gunner = e;
    ASSERT_NE(gunner, nullptr);
    UIPage* menu = UIController::FindPage(typeid(UIMainMenu));
    ASSERT_TRUE(menu && menu->IsPageDisplayed());
    ASSERT_TRUE(ReachStage(0));
    float menuGone = -1, aimed = -1;
    for (float t = 0; t < 3 && aimed < 0; t += FRAME) {
        if (menuGone < 0 && !menu->Canvas()->enabled()) menuGone = t;
        if (aimed < 0 && gunner->isAiming) aimed = t;
        StepFrames(1);
    }
    ASSERT_GE(menuGone, 0) << "the menu left";
    EXPECT_GE(aimed, menuGone) << "the wait starts once the menu is gone, not at the tap on PLAY";
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
