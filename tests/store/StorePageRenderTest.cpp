// The authored store page drawn at 1080 x 1920 under a real GL context: the panel in the tab's colour, the
// turning product drawn by the preview rig into the raw image, and the grid of cells.
#include "core/pool/PoolManager.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/CanvasSystem.h"
#include "store/StoreController.h"
#include "store/StorePreview3D.h"
#include "store/UIStorePage.h"
#include "tests/support/RenderFixture.h"
#include "tests/ui/pages/PagesFixture.h"

namespace Lumora::Store {
namespace {

using namespace Engine;
using Engine::Testing::Pixel;

// Store tests that read pixels back. Without a display the renderer stays null, page is not set
// and each test skips.
class StorePageRenderTest : public Engine::Testing::RenderFixture<1080, 1920, Sudsfire::Testing::PagesFixture>
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        // GTEST_SKIP in the base SetUp returns only from that function, so this one goes on; the
        // null renderer stops it before anything is set up for drawing.
        if (!renderer) return;
        ForwardRenderer::SetCanvasDraw(&CanvasSystem::Draw);
        Assets::UnloadAll();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>()->backgroundColor = Color(0.55f, 0.75f, 0.9f);
        GameObject::Create("Sun")->AddComponent<Light>();
        GameObject::Create("Pool Manager")->AddComponent<PoolManager>();
        GameObject* store = GameObject::Create("Store");
        // The object stays inactive until the controller has its database, so whatever runs on
        // activation finds the field filled.
        store->SetActive(false);
        store->AddComponent<StoreController>()->database =
            Assets::Get<StoreDatabase>(StoreDatabase::ASSET_NAME);
        store->SetActive(true);
        Build(0, 320);
        StoreController::Init();
        page = UIController::GetPage<UIStorePage>();
    }
    // The world rectangle is used directly as frame pixels, origin bottom left. The path must name
    // an object with a RectTransform, since the cast is not checked.
    Rect ScreenRect(const char* path) const { return static_cast<RectTransform*>(Find(path))->worldRect(); }
    // Samples every second pixel both ways, so a count is about a quarter of the matching area:
    // 300 hits stand for some 1200 pixels. At does no range check, so the box must lie inside the
    // frame.
    int CountIn(Rect box, bool (*test)(Pixel)) const
    {
        int n = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.yMax()); y += 2)
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.xMax()); x += 2)
                n += test(At(x, y));
        return n;
    }
    // Each channel must be off by less than the tolerance: with 24, a difference of 23 passes and
    // 24 fails.
    static bool Near(Pixel p, int r, int g, int b, int tolerance = 24)
    {
        return std::abs(p.r - r) < tolerance && std::abs(p.g - g) < tolerance &&
               std::abs(p.b - b) < tolerance;
    }
    UIStorePage* page = nullptr;
};

TEST_F(StorePageRenderTest, TheHatTabDrawsItsPanelCellsAndTheTurningHat)
{
    if (!renderer) GTEST_SKIP() << "no display";
    ASSERT_NE(page, nullptr);
    StoreController::OpenStore();
    Run(0.8f);
    Render("store_hats");

    // The panel in the hat tab's sky blue, beside the preview.
    EXPECT_TRUE(Near(At(20, 1200), 0x5b, 0xc0, 0xeb)) << At(20, 1200);
    // The yellow cap drawn by the rig into the raw image.
    Rect preview = ScreenRect("Store/Panel/Preview");
    int yellow = CountIn(preview, [](Pixel p) { return p.r > 200 && p.g > 160 && p.b < 110; });
    EXPECT_GT(yellow, 300) << "the cap in the 3D preview";
    // On a character: its face under the cap.
    int face = CountIn(preview, [](Pixel p) {
        return p.r > 170 && p.g > 120 && p.g < 205 && p.b > 95 && p.b < 175 && p.r - p.b > 40;
    });
    EXPECT_GT(face, 1500) << "the character's face in the 3D preview";
    // Nine hat cells: three full rows would reach below the viewport, the first row is drawn.
    Rect grid = ScreenRect("Store/Panel/Scroll/Viewport");
    Rect firstRow(grid.x, grid.yMax() - 300, grid.width, 290);
    int cells =
        CountIn(firstRow, [](Pixel p) { return std::abs(p.r - 0x3a) < 30 && std::abs(p.b - 0xd0) < 30; });
    EXPECT_GT(cells, 2000) << "the cells' backgrounds";
}

TEST_F(StorePageRenderTest, TheGunTabDrawsInItsOwnColourWithTheGun)
{
    if (!renderer) GTEST_SKIP() << "no display";
    ASSERT_NE(page, nullptr);
    StoreController::OpenStore();
    Run(0.8f);
    page->TabButton(*StoreController::GetTab(1))->OnButtonClick();
    Run(0.5f);
    Render("store_guns");

    EXPECT_TRUE(Near(At(20, 1200), 0x9b, 0x8c, 0xf2)) << At(20, 1200);
    Rect preview = ScreenRect("Store/Panel/Preview");
    // The foam blaster's teal body.
    int teal = CountIn(preview, [](Pixel p) { return p.g > 140 && p.b > 120 && p.r < 120; });
    EXPECT_GT(teal, 200) << "the gun in the 3D preview";
    EXPECT_TRUE(Active("Store/Panel/Scroll/Scrollbar")) << "more than six guns scroll";
    // The first cell shows the unlocked blaster drawn from its model, in its own teal.
    Rect grid = ScreenRect("Store/Panel/Scroll/Viewport");
    Rect firstRow(grid.x, grid.yMax() - 300, grid.width, 290);
    int tealInCells = CountIn(firstRow, [](Pixel p) { return p.g > 140 && p.b > 120 && p.r < 120; });
    EXPECT_GT(tealInCells, 100) << "the blaster's thumbnail";
}

TEST_F(StorePageRenderTest, ABoughtCrownTurnsInThePreview)
{
    if (!renderer) GTEST_SKIP() << "no display";
    ASSERT_NE(page, nullptr);
    // Replaces the 320 coins of SetUp; the 100 expected after the purchase means that the crown
    // costs 900.
    CurrenciesController::Set(Currency::Type::Money, 1000);
    StoreController::OpenStore();
    Run(0.8f);
    ProductData* crown = nullptr;
    for (ProductData* p : StoreController::GetProducts(*StoreController::GetTab(0)))
        if (p->uniqueId == "hat_crown") crown = p;
    ASSERT_NE(crown, nullptr);
    ASSERT_TRUE(StoreController::BuyProduct(*crown, true, false));
    Run(0.5f);
    Render("store_crown");
    EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money), 100);
    Rect preview = ScreenRect("Store/Panel/Preview");
    int gold = CountIn(preview, [](Pixel p) { return p.r > 180 && p.g > 120 && p.b < 90; });
    EXPECT_GT(gold, 300) << "the crown in the 3D preview";
}

} // namespace
} // namespace Lumora::Store
