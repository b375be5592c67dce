// A page drawn through the renderer's canvas hook under a real GL context (Xvfb with Mesa in CI).
#include "tests/engine/ui/UITestSupport.h"

#include "engine/content/Assets.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/Window.h"
#include "tests/support/RenderFixture.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/render/Sprite.h"

#include <cstdlib>

namespace Engine::Testing {
namespace {

constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;

class UIRenderTest : public RenderFixture<WIDTH, HEIGHT, UIFixture>
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        if (!renderer) return;
        ForwardRenderer::SetCanvasDraw(&CanvasSystem::Draw);
    }
    /// Pixels in a box brighter than a level on all channels (text strokes on a dark panel).
    int BrightIn(Rect box, int level) const
    {
        int n = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.yMax()); ++y)
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.xMax()); ++x) {
                Pixel p = At(x, y);
                n += p.r > level && p.g > level && p.b > level;
            }
        return n;
    }
};

TEST_F(UIRenderTest, APageDrawsItsImageAndLabelWhereTheAnchorsPutThem)
{
    Canvas* canvas = MakeCanvas(); // 1080 x 1920 reference pixels at scale 0.5
    Canvas* page = MakeCanvas("Page", canvas->transform());

    // A dark full-screen backdrop, a blue rounded panel along the top with a caption, a gold coin in the
    // lower-right corner.
    auto* backdrop = page->gameObject()->AddComponent<Image>();
    backdrop->color = Color(0.08f, 0.08f, 0.1f);
    RectTransform* panel =
        MakeRect("Panel", page->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -60}, {-120, 300});
    Image* panelImage = panel->gameObject()->AddComponent<Image>();
    panelImage->sprite = Assets::Get<Sprite>("sprites/roundedPanel");
    panelImage->type = Image::Type::Sliced;
    panelImage->color = Color(0.15f, 0.35f, 0.85f);
    panel->gameObject()->AddComponent<Shadow>()->effectDistance = {0, -12};
    RectTransform* caption = MakeRect("Caption", panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Text* text = caption->gameObject()->AddComponent<Text>();
    text->text = "LEVEL 7\nSudsfire";
    text->fontSize = 96;
    text->fontStyle = FontStyle::Bold;
    text->alignment = TextAnchor::MiddleCenter;
    RectTransform* small =
        MakeRect("Small", page->transform(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-80, 200});
    Text* hint = small->gameObject()->AddComponent<Text>();
    hint->text = "Tap to shoot foam at the enemies. Coins: 1234567890, prices 0/3.";
    hint->fontSize = 34;
    hint->color = Color(0.9f, 0.9f, 0.9f);
    hint->alignment = TextAnchor::UpperCenter;
    RectTransform* coin = MakeRect("Coin", page->transform(), {1, 0}, {1, 0}, {1, 0}, {-40, 40}, {200, 200});
    coin->gameObject()->AddComponent<Image>()->sprite = Assets::Get<Sprite>("sprites/coin");
    Render("ui_page");

    // The panel spans x 30..510 and y 630..930 on screen (half the reference pixels).
    Pixel panelEdge = At(45, 790);
    EXPECT_GT(panelEdge.b, 180) << panelEdge;
    EXPECT_LT(panelEdge.r, 70) << panelEdge;
    Pixel outside = At(15, 790);
    EXPECT_LT(outside.b, 60) << outside;
    // The caption's strokes are white inside the panel's middle and nowhere near its ends.
    EXPECT_GT(BrightIn(Rect(120, 640, 300, 280), 220), 500);
    EXPECT_EQ(BrightIn(Rect(35, 640, 40, 280), 220), 0);
    // Coin: 100 x 100 pixels with its lower-right corner at (520, 20).
    Pixel coinCentre = At(470, 70);
    EXPECT_GT(coinCentre.r, 200) << coinCentre;
    EXPECT_GT(coinCentre.g, 120) << coinCentre;
    EXPECT_LT(coinCentre.b, 100) << coinCentre;
    EXPECT_LT(At(418, 22).r, 60); // the coin's transparent corner shows the backdrop

    // A switched-off page leaves the screen to the camera's clear colour.
    page->SetEnabled(false);
    Render("ui_page_hidden");
    Pixel cleared = At(45, 790);
    EXPECT_LT(cleared.b, 180) << cleared;
}

TEST_F(UIRenderTest, ScrollViewClipsItsContent)
{
    Canvas* canvas = MakeCanvas();
    RectTransform* view =
        MakeRect("View", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    view->gameObject()->AddComponent<RectMask2D>();
    Image* tall = MakeImage("Tall", view, {0, 0}, {200, 1200}, Color::green());
    (void)tall;
    Render("ui_clip");
    EXPECT_GT(At(270, 480).g, 200);
    EXPECT_GT(At(270, 575).g, 200); // inside the view (y 380..580)
    EXPECT_LT(At(270, 600).g, 100); // the image goes on, but is clipped
}

TEST_F(UIRenderTest, GeneratedIconsDrawInAGrid)
{
    Canvas* canvas = MakeCanvas();
    canvas->gameObject()->AddComponent<Image>()->color = Color(0.2f, 0.25f, 0.3f);
    RectTransform* gridRect =
        MakeRect("Grid", canvas->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-80, -80});
    auto* grid = gridRect->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {300, 300};
    grid->spacing = {30, 30};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    grid->childAlignment = TextAnchor::MiddleCenter;
    const char* names[] = {"coin", "target", "warning", "hand",         "play",   "store",
                           "lock", "video",  "close",   "roundedPanel", "circle", "ring"};
    for (const char* name : names) {
        RectTransform* cell = MakeRect(name, gridRect, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {10, 10});
        Image* image = cell->gameObject()->AddComponent<Image>();
        image->sprite = Assets::Get<Sprite>(std::string("sprites/") + name);
        ASSERT_NE(image->sprite, nullptr) << name;
    }
    Canvas::ForceUpdateCanvases();
    Render("ui_icons");
    // The play triangle's centre is white; the close mark's centre too; a cell's corner is the backdrop.
    RectTransform* play = static_cast<RectTransform*>(gridRect->GetChild(4));
    Vector2 c = play->worldRect().center();
    Pixel centre = At(static_cast<int>(c.x), static_cast<int>(c.y));
    EXPECT_GT(centre.r, 230) << centre;
    Rect r = play->worldRect();
    Pixel corner = At(static_cast<int>(r.x + 2), static_cast<int>(r.y + 2));
    EXPECT_LT(corner.r, 80) << corner;
}

} // namespace
} // namespace Engine::Testing
