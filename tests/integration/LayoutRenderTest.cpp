// The real game drawn in a phone window and a landscape one: the pages and the 3D view keep to the 9:16
// column, with plain bars beside it in landscape; the pause button shows on the game page. Set
// SUDSFIRE_RENDER_SNAPSHOTS to a folder to keep each page as a PNG.
#include "tests/integration/GameFlow.h"

#include "core/ads/AdsManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasSystem.h"
#include "store/UIStorePage.h"
#include "tests/support/RenderFixture.h"
#include "ui/pages/CheckInternet.h"
#include "ui/pages/UIGame.h"
#include "ui/pages/UIGameOver.h"
#include "ui/pages/UIPauseMenu.h"

#include <string>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;
using Engine::Testing::Pixel;

template <int W, int H> class LayoutRender : public GameFlow<Engine::Testing::RenderFixture<W, H>>
{
protected:
    void SetUp() override
    {
        GameFlow<Engine::Testing::RenderFixture<W, H>>::SetUp();
        if (!this->renderer) return;
        ForwardRenderer::SetCanvasDraw(&CanvasSystem::Draw);
        this->StartGame(W, H, {}, true);
    }
    void TearDown() override
    {
        GameFlow<Engine::Testing::RenderFixture<W, H>>::TearDown();
        this->StopGame();
        Screen::Override(Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT);
    }
    static Rect ScreenRectOf(GameObject* o)
    {
        return static_cast<RectTransform*>(o->transform())->worldRect();
    }
    void Shot(const char* page)
    {
        Canvas::ForceUpdateCanvases();
        this->Render(
            (std::string("layout_") + page + "_" + std::to_string(W) + "x" + std::to_string(H)).c_str());
    }
    /// The bars beside the column are one plain colour, top to bottom, whatever page shows.
    void ExpectPlainBars()
    {
        Rect column = this->Column();
        if (column.x < 2) return;
        Pixel first = this->At(1, 1);
        for (int y = 0; y < H; y += H / 8)
            for (int x : {1, static_cast<int>(column.x) - 2, static_cast<int>(column.xMax()) + 1, W - 2}) {
                Pixel p = this->At(x, y);
                EXPECT_TRUE(p.r == first.r && p.g == first.g && p.b == first.b)
                    << "bar at " << x << ", " << y << p;
            }
    }

    /// Every page a player reaches, one picture each.
    void PlayThroughThePages()
    {
        this->ReachTheMenu();
        if (this->HasFatalFailure()) return;
        Shot("menu");
        ExpectPlainBars();

        // Offline: the notice over the menu, above the banner.
        this->online = false;
        CheckInternet::Instance()->CheckAgain();
        this->StepSeconds(0.2f);
        Shot("offline_notice");
        ASSERT_TRUE(AdsManager::BannerScreenRect());
        EXPECT_FALSE(ScreenRectOf(CheckInternet::Instance()->errorMessage.Get())
                         .Overlaps(*AdsManager::BannerScreenRect()));
        this->online = true;
        CheckInternet::Instance()->CheckAgain();

        this->TapCentreOf(UIController::GetPage<UIMainMenu>()->storeButtonRect.rect.Get());
        auto* store = UIController::GetPage<Store::UIStorePage>();
        ASSERT_TRUE(this->StepUntil([&] { return this->Shown(store); }, 3));
        this->StepSeconds(1.0f);
        Shot("store");
        ExpectPlainBars();
        this->TapCentreOf(store->transform()->Find("Panel/Close"));
        ASSERT_TRUE(
            this->StepUntil([] { return UIController::FindPage(typeid(UIMainMenu))->IsPageDisplayed(); }, 3));
        this->StepSeconds(1.0f);

        this->StartPlay();
        if (this->HasFatalFailure()) return;
        Shot("game");
        ExpectPlainBars();
        // The 3D view fills the column: the world, not the bars' colour, right inside its edges.
        Rect column = this->Column();
        Camera* camera = Camera::main();
        ASSERT_NE(camera, nullptr);
        EXPECT_NEAR(camera->pixelRect().x, column.x, 1.0f);
        EXPECT_NEAR(camera->pixelRect().width, column.width, 1.0f);
        if (column.x >= 2) {
            Pixel bar = this->At(0, H / 2), inside = this->At(static_cast<int>(column.x) + 3, H / 2);
            EXPECT_FALSE(bar.r == inside.r && bar.g == inside.g && bar.b == inside.b) << inside;
        }

        UIGame* game = UIController::GetPage<UIGame>();
        this->TapCentreOf(game->transform()->Find("Safe Area/Pause"));
        this->StepSeconds(0.5f);
        Shot("pause");
        auto* pause = UIController::MainCanvas()->GetComponent<UIPauseMenu>();
        ASSERT_TRUE(pause->GamePaused());
        this->TapCentreOf(pause->pauseMenu->transform()->Find("Safe Area/Resume"));

        GameController::LevelFailed(LossCause::Shot);
        this->StepSeconds(1.0f);
        Shot("game_over");
        ExpectPlainBars();
    }
};

using PhoneLayoutRender = LayoutRender<540, 960>;
using BigPhoneLayoutRender = LayoutRender<1080, 1920>;
using LandscapeLayoutRender = LayoutRender<1280, 720>;

TEST_F(PhoneLayoutRender, EveryPageDrawsOverThePlay)
{
    PlayThroughThePages();
}
TEST_F(BigPhoneLayoutRender, EveryPageDrawsOverThePlay)
{
    PlayThroughThePages();
}
TEST_F(LandscapeLayoutRender, EveryPageAndThePlayKeepToTheColumnBetweenPlainBars)
{
    PlayThroughThePages();
    EXPECT_NEAR(this->Column().width, 405, 1.0f) << "9:16 of 720";
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
