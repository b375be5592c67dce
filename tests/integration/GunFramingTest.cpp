// The player's gun in the corner of the view covers nothing that matters: from every shipped start point
// (every stage of every level), at a phone's two sizes and in a landscape window, the screen rectangle of the
// gun meets no enemy's, and on the main menu none of the menu's buttons.
#include "app/BuildList.h"
#include "core/ads/AdsManager.h"
#include "core/save/SaveController.h"
#include "core/save/SimpleSaveObjects.h"
#include "core/startup/GameLoading.h"
#include "core/tween/Tween.h"
#include "engine/content/Assets.h"
#include "engine/physics/Physics.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/Graphic.h"
#include "game/level/BaseEnemy.h"
#include "game/level/LevelController.h"
#include "game/level/LevelStage.h"
#include "game/level/LevelsDatabase.h"
#include "game/player/PlayerController.h"
#include "game/session/GameController.h"
#include "game/shooting/GunData.h"
#include "game/shooting/ShootingController.h"
#include "tests/integration/ConsentedStart.h"
#include "tests/support/HeadlessFixture.h"
#include "ui/framework/UIController.h"
#include "ui/pages/UIMainMenu.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

// Measures by projection, without looking at a drawn picture, whether the held gun hides a menu
// button or an enemy. For each window size the game is started anew, each gun is held up over the
// menu, and then the levels are loaded one by one and the player is put at their stages in turn.
// GunRect and DrawnRect turn meshes and renderers into screen rectangles through the player's
// camera, and Overlap compares them. Each change of gun, level or stage is followed by stepped
// frames before anything is measured. An empty rectangle overlaps nothing, so the gun's width is
// asserted first.
struct ScreenSize
{
    int width, height;
};
// The first two have the same 9:16 shape at different pixel counts (540 / 960 = 1080 / 1920 =
// 0.5625); the third is wider than it is high.
const ScreenSize SIZES[] = {{540, 960}, {1080, 1920}, {1280, 720}};

class GunFramingTest : public Engine::Testing::HeadlessFixture
{
protected:
    // The order matters: the application is reset first and the assets go last, after the base
    // fixture has been torn down.
    void TearDown() override
    {
        Application::Reset();
        HeadlessFixture::TearDown();
        Assets::UnloadAll();
    }

    /// The game from its first scene, consent given, on its main menu.
    bool Start(ScreenSize size)
    {
        // One test starts the game several times, once for each size, while TearDown runs only at
        // its end. What the previous size left has to be cleared here.
        Application::Reset();
        Assets::UnloadAll();
        // The size is set before the first scene loads, so the game starts up in this window
        // rather than being resized later.
        Screen::Override(size.width, size.height);
        LoadConsented();
        return StepToMenu([this](int n) { StepFrames(n); }, [this](float s) { StepSeconds(s); });
    }

    /// The screen rectangle of what is drawn under `root`, or an empty one.
    static Rect DrawnRect(const Camera& camera, const GameObject& root)
    {
        // The limits start inside out, so the first rectangle replaces both. If nothing is drawn,
        // hi stays below lo and the result is the empty rectangle.
        Vector2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
        for (Renderer* renderer : root.GetComponentsInChildren<Renderer>()) {
            if (!renderer->enabled() || !renderer->gameObject()->activeInHierarchy()) continue;
            Rect r = camera.ScreenRectOf(renderer->bounds());
            // An empty rectangle must not join the union: its corner would stretch the result
            // towards a place where nothing is drawn.
            if (r.width <= 0) continue;
            lo = Vector2(std::min(lo.x, r.x), std::min(lo.y, r.y));
            hi = Vector2(std::max(hi.x, r.xMax()), std::max(hi.y, r.yMax()));
        }
        return hi.x > lo.x ? Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y) : Rect();
    }

    // Cuts a rectangle to the window. One from x = -20 with a width of 50 becomes 0 to 30, and one
    // wholly outside becomes empty, which Overlap treats as meeting nothing.
    static Rect OnScreen(Rect r)
    {
        float x0 = std::max(r.x, 0.0f), y0 = std::max(r.y, 0.0f);
        float x1 = std::min(r.xMax(), static_cast<float>(Screen::width()));
        float y1 = std::min(r.yMax(), static_cast<float>(Screen::height()));
        return x1 > x0 && y1 > y0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
    }
    // The comparisons are strict, so rectangles that only share an edge do not overlap: one ending
    // at x = 10 and one starting at x = 10 are clear of each other.
    static bool Overlap(const Rect& a, const Rect& b)
    {
        return a.width > 0 && b.width > 0 && a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() &&
               b.y < a.yMax();
    }

    // Null while there is no shooting controller or it has no camera; GunRect then answers with an
    // empty rectangle.
    static Camera* PlayerCamera()
    {
        ShootingController* shooting = ShootingController::shootingController.Get();
        return shooting ? shooting->fpsCamera.Get() : nullptr;
    }
    /// The screen rectangle round the gun's meshes, each taken as the box it has in its own space (tighter
    /// than a box along the world's axes round a gun turned towards its target).
    static Rect GunRect()
    {
        ShootingController* shooting = ShootingController::shootingController.Get();
        Camera* camera = PlayerCamera();
        if (!shooting || !camera || !shooting->gunHolderContainer) return Rect();
        Vector2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
        for (MeshRenderer* renderer :
             shooting->gunHolderContainer->gameObject()->GetComponentsInChildren<MeshRenderer>()) {
            if (!renderer->enabled() || !renderer->gameObject()->activeInHierarchy() || !renderer->mesh)
                continue;
            const Bounds& box = renderer->mesh->bounds;
            const Matrix4x4& toWorld = renderer->transform()->localToWorldMatrix();
            for (int i = 0; i < 8; ++i) {
                // The three low bits of i pick the lower or upper end on each axis, so the eight
                // values give the eight corners. For i = 5 (binary 101) that is max x, min y, max
                // z.
                Vector3 corner(i & 1 ? box.max().x : box.min().x, i & 2 ? box.max().y : box.min().y,
                               i & 4 ? box.max().z : box.min().z);
                Vector3 p = camera->WorldToScreenPoint(toWorld.MultiplyPoint3x4(corner));
                // A corner level with the camera or behind it has no usable place on the screen
                // and would throw the rectangle far off, so only the corners in front count.
                if (p.z <= 0) continue;
                lo = Vector2(std::min(lo.x, p.x), std::min(lo.y, p.y));
                hi = Vector2(std::max(hi.x, p.x), std::max(hi.y, p.y));
            }
        }
        // Cut to the window, so the part of the gun beyond the edge counts neither in the overlaps
        // nor in the printed shares.
        return hi.x > lo.x ? OnScreen(Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y)) : Rect();
    }

    static std::string Describe(const Rect& r)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "(%.0f, %.0f, %.0f x %.0f)", r.x, r.y, r.width, r.height);
        return text;
    }
};

TEST_F(GunFramingTest, NoGunMeetsAMenuButtonOrAnEnemyFromAnyStartPoint)
{
    for (ScreenSize size : SIZES) {
        ASSERT_TRUE(Start(size)) << "the game did not reach its menu";
        const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height);
        ShootingController* shooting = ShootingController::shootingController.Get();
        ASSERT_TRUE(shooting && shooting->gunsDatabase);
        const std::vector<GunData*>& guns = shooting->gunsDatabase->Guns();
        ASSERT_FALSE(guns.empty());
        // Swaps the gun in the player's hands and lets one frame pass, so that the measurement
        // after it is of the new gun.
        auto hold = [&](GunData* gun) {
            shooting->InitGun(gun);
            StepFrames(1);
        };

        // The menu's buttons, as drawn over the first level's start, with every gun the store sells.
        for (GunData* data : guns) {
            hold(data);
            const std::string held = Assets::NameOf(data) + " at " + where;
            Rect gun = GunRect();
            // Without this a gun that is missing or out of view would pass the overlap checks, as
            // an empty rectangle covers nothing.
            ASSERT_GT(gun.width, 0) << "no gun on the screen: " << held;
            // Printed for information only; no limit is set on it. A gun of 135 x 240 pixels in a
            // 540 x 960 window would take 32400 / 518400 = 6.25% of the area.
            const float share = gun.width * gun.height / (static_cast<float>(size.width) * size.height);
            std::printf("%s: %s, %.1f%% x %.1f%% of the screen (%.1f%% of its area)\n", held.c_str(),
                        Describe(gun).c_str(), 100 * gun.width / size.width, 100 * gun.height / size.height,
                        100 * share);
            std::vector<CanvasElement> elements;
            CanvasSystem::Collect(elements);
            int buttons = 0;
            for (const CanvasElement& e : elements) {
                // Only a graphic on the same object as the Button counts. Labels and icons on
                // child objects are passed over.
                Button* button = e.graphic->gameObject()->GetComponent<Button>();
                // Buttons that are all but invisible are left out, as covering them hides nothing
                // from the player.
                if (!button || e.alpha < 0.05f) continue;
                ++buttons;
                Rect r = e.graphic->rectTransform()->worldRect();
                EXPECT_FALSE(Overlap(gun, r))
                    << "the gun " << Describe(gun) << " covers the menu's " << e.graphic->gameObject()->name
                    << " " << Describe(r) << ": " << held;
            }
            // Guards the loop above: with no buttons collected it would have checked nothing and
            // still passed.
            EXPECT_GE(buttons, 3) << "the menu's buttons were not found";
            // The pulsing prompt reads as the menu's main button (the whole screen takes the tap).
            UIMainMenu* menu = UIController::GetPage<UIMainMenu>();
            ASSERT_TRUE(menu && menu->tapToPlayRect);
            // At the top of its pulse (1 -> 1.05), whenever it is looked at.
            Rect prompt = menu->tapToPlayRect->worldRect();
            // Dividing by the present scale takes it out before the top one is put in. Caught at
            // 1.02, the prompt grows by 1.05 / 1.02, about 1.03, which brings it to 1.05. The
            // lower bound of 0.01 keeps a scale of zero from dividing by zero.
            const float grow = 1.05f / std::max(menu->tapToPlayRect->localScale().x, 0.01f);
            // Grown about its centre, so half of the extra size goes to each side.
            prompt =
                Rect(prompt.center().x - prompt.width * grow / 2,
                     prompt.center().y - prompt.height * grow / 2, prompt.width * grow, prompt.height * grow);
            EXPECT_FALSE(Overlap(gun, prompt))
                << "the gun " << Describe(gun) << " covers the menu's PLAY prompt " << Describe(prompt)
                << ": " << held;
        }

        LevelController* controller = LevelController::instance.Get();
        const int levels = static_cast<int>(controller->levelsDatabase->Levels().size());
        for (int level = 0; level < levels; ++level) {
            // Levels are loaded straight on the live controller, without playing through the ones
            // before; two frames then pass before the stages are used.
            controller->LoadLevel(level);
            StepFrames(2);
            for (size_t s = 0; s < controller->levelStages.size(); ++s) {
                LevelStage* stage = controller->levelStages[s].Get();
                PlayerController* player = PlayerController::GetPlayer();
                ASSERT_TRUE(stage && player);
                // The arrival is reported to the player by hand, so no enemy has to fall first and
                // those of the earlier stages play no part in the check.
                player->OnStageReached(*stage);
                StepFrames(2);
                Camera* camera = PlayerCamera();
                for (GunData* data : guns) {
                    hold(data);
                    Rect gun = GunRect();
                    ASSERT_GT(gun.width, 0) << "no gun at level " << level + 1 << " stage " << s + 1;
                    // Whoever stands in view: this stage's enemies and those further on.
                    for (size_t later = s; later < controller->levelStages.size(); ++later) {
                        for (const Ref<BaseEnemy>& enemy : controller->levelStages[later]->Enemies()) {
                            if (!enemy || !enemy->gameObject()->activeInHierarchy()) continue;
                            // The enemy is measured by the bounds of its renderers, a looser fit
                            // than the gun's own boxes, so a near miss may count as an overlap.
                            // Both sides are cut to the window, so a meeting beyond its edge does
                            // not count.
                            Rect r = OnScreen(DrawnRect(*camera, *enemy->gameObject()));
                            EXPECT_FALSE(Overlap(gun, r))
                                << Assets::NameOf(data) << " " << Describe(gun) << " covers "
                                << enemy->gameObject()->name << " " << Describe(r) << " at level "
                                << level + 1 << " stage " << s + 1 << " (" << where << ")";
                        }
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
