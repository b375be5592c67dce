/*
 * Checks how canvases fit the screen and what they hand over for drawing, from scaling and
 * anchoring to draw order, alpha, fills, slicing and sprite loading. Tests build a small
 * hierarchy, then read the result at one of three stages: the quads of a single image, the ordered
 * elements from CanvasSystem::Collect, or the final screen quads from CanvasSystem::BuildDrawList.
 * Image quads are in the widget's own units around its pivot, while draw list quads are in screen
 * pixels with the canvas scale applied. Tests that need another screen size override it
 * themselves, and the sprite tests go through the shared asset root.
 */
#include "tests/engine/ui/UITestSupport.h"

#include "engine/content/Assets.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/LayoutGroup.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace Engine::Testing {
namespace {

class CanvasTest : public UIFixture
{
protected:
    // Builds a fresh list from the current state of the scene, so a changed property shows in the
    // next call without stepping a frame.
    UIDrawList Draw()
    {
        UIDrawList list;
        CanvasSystem::BuildDrawList(list);
        return list;
    }
    // Takes the smallest and largest x and y over the four corners, so the result does not depend
    // on the order in which a quad lists them.
    static Rect Bounds(const UIScreenQuad& q)
    {
        float x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0;
        for (const Vector2& c : q.corners) {
            x0 = std::min(x0, c.x);
            x1 = std::max(x1, c.x);
            y0 = std::min(y0, c.y);
            y1 = std::max(y1, c.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

TEST_F(CanvasTest, ScalerMatchesWidthOrHeightOnPhonesAndTablets)
{
    struct Case
    {
        int width, height;
        float match;
        float scale;
        // A zero width means the size is not checked for that case.
        Vector2 canvasSize; // reference pixels
    };
    // With match 1 the height decides: 2340 / 1920 = 1.21875, and 1080 / 1.21875 gives the canvas
    // width of 886.15. Match 0.5 expects the geometric mean of the width and height ratios, not
    // their average.
    const Case CASES[] = {
        {1080, 2340, 0, 1.0f, {1080, 2340}}, // tall phone, width matched
        {1080, 2340, 1, 2340.0f / 1920, {886.15f, 1920}},
        {1536, 2048, 0, 1536.0f / 1080, {1080, 1440}}, // tablet
        {1536, 2048, 1, 2048.0f / 1920, {1440, 1920}},
        {540, 960, 0, 0.5f, {1080, 1920}},
        {1536, 2048, 0.5f, std::sqrt((1536.0f / 1080) * (2048.0f / 1920)), {0, 0}},
    };
    for (const Case& c : CASES) {
        Screen::Override(c.width, c.height);
        GameObject* go = GameObject::Create("Canvas");
        go->AddComponent<CanvasScaler>()->matchWidthOrHeight = c.match;
        Canvas* canvas = go->AddComponent<Canvas>();
        // Read straight after the components are added, with no frame in between, so the scale has
        // to be right at once.
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f)
            << c.width << "x" << c.height << " match " << c.match;
        if (c.canvasSize.x > 0) {
            EXPECT_NEAR(canvas->rectTransform()->rect().width, c.canvasSize.x, 0.01f);
            EXPECT_NEAR(canvas->rectTransform()->rect().height, c.canvasSize.y, 0.01f);
        }
        // World space is screen pixels: the canvas covers the screen exactly.
        Rect world = canvas->rectTransform()->worldRect();
        EXPECT_TRUE(Near(world, Rect(0, 0, c.width, c.height), 0.01f)) << Str(world);
        // Removes this case's canvas before the next one changes the screen size.
        Object::DestroyImmediate(go);
    }
}

TEST_F(CanvasTest, AWiderScreenThanTheMaxAspectGetsACentredColumnFittedToBothAxes)
{
    struct Case
    {
        int width, height;
        Rect column; // screen pixels
        float scale;
    };
    // The column is as wide as the height times 9/16, centred. For 1280 x 720 that is 405, and the
    // left bar of 437.5 comes out as 437. For 960 x 600 the width of 337.5 becomes 338, which
    // leaves (960 - 338) / 2 = 311 on the left.
    const Case CASES[] = {
        {1280, 720, {437, 0, 405, 720}, 720.0f / 1920},     // landscape: a column between bars
        {960, 600, {311, 0, 338, 600}, 338.0f / 1080},      // rounded to whole pixels
        {1536, 2048, {192, 0, 1152, 2048}, 1152.0f / 1080}, // a tablet's 3:4
        {540, 960, {0, 0, 540, 960}, 0.5f},                 // exactly 9:16: the whole screen
        {720, 1600, {0, 0, 720, 1600}, 720.0f / 1080},      // taller: the whole screen, width matched
    };
    for (const Case& c : CASES) {
        Screen::Override(c.width, c.height);
        GameObject* go = GameObject::Create("Canvas");
        go->AddComponent<CanvasScaler>()->maxAspect = 9.0f / 16.0f;
        Canvas* canvas = go->AddComponent<Canvas>();
        Rect world = canvas->rectTransform()->worldRect();
        EXPECT_TRUE(Near(world, c.column, 0.01f)) << c.width << "x" << c.height << ": " << Str(world);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << c.width << "x" << c.height;
        // Rounding the column to whole pixels can cost a little height: at 960 x 600 the canvas is
        // 600 / (338 / 1080) = 1917.2 units high, just under 1920, hence the looser limit.
        EXPECT_GE(canvas->rectTransform()->rect().height, 1915.0f)
            << "the reference height fits (whole pixels)";
        Object::DestroyImmediate(go);
    }
}

TEST_F(CanvasTest, ScreenChangesRefitTheCanvasAndItsAnchoredChildren)
{
    Canvas* canvas = MakeCanvas();
    // Stretched along the top edge with its pivot on that edge: the width follows the canvas and
    // the height stays 100.
    RectTransform* top = MakeRect("Top", canvas->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100});
    // Changed after the canvas exists, so the frame that follows has to fit it again. The width of
    // 1080 keeps the scale at 1, and the strip's lower edge moves to 2340 - 100 = 2240.
    Screen::Override(1080, 2340);
    StepFrames(1);
    Rect world = top->worldRect();
    EXPECT_TRUE(Near(world, Rect(0, 2240, 1080, 100), 0.01f)) << Str(world);
}

TEST_F(CanvasTest, DrawListPlacesImagesWhereTheirAnchorsPutThem)
{
    Screen::Override(540, 960);
    Canvas* canvas = MakeCanvas();
    RectTransform* corner =
        MakeRect("Corner", canvas->transform(), {1, 0}, {1, 0}, {1, 0}, {-20, 40}, {200, 100});
    corner->gameObject()->AddComponent<Image>()->color = Color::red();
    UIDrawList list = Draw();
    ASSERT_EQ(list.quads.size(), 1u);
    // Scale 0.5: 100 x 50 screen pixels whose lower-right corner sits at (540 - 10, 20).
    EXPECT_TRUE(Near(Bounds(list.quads[0]), Rect(430, 20, 100, 50))) << Str(Bounds(list.quads[0]));
    EXPECT_EQ(list.quads[0].color, Color::red());
    EXPECT_EQ(list.quads[0].texture, nullptr);

    // A raw image shows its texture (a preview camera's target) with its uv rectangle.
    RawImage* raw = MakeRect("Preview", canvas->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})
                        ->gameObject()
                        ->AddComponent<RawImage>();
    // The test keeps its own reference, so the address compared below stays valid.
    auto texture = std::make_shared<Texture2D>(8, 8);
    raw->texture = texture;
    raw->uvRect = Rect(0, 0, 0.5f, 1);
    list = Draw();
    ASSERT_EQ(list.quads.size(), 2u);
    EXPECT_EQ(list.quads[1].texture, texture.get());
    EXPECT_TRUE(Near(Bounds(list.quads[1]), Rect(0, 0, 540, 960))) << Str(Bounds(list.quads[1]));
    // Corner 2 is the upper right one, where the uv rectangle ends: (0 + 0.5, 0 + 1).
    EXPECT_EQ(list.quads[1].uvs[2], Vector2(0.5f, 1));
}

TEST_F(CanvasTest, GroupAlphaMultipliesDownTheTreeAndNestedCanvasesCanBeSwitchedOff)
{
    Canvas* canvas = MakeCanvas();
    RectTransform* outer =
        MakeRect("Outer", canvas->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    outer->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Canvas* page = MakeCanvas("Page", outer);
    page->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    MakeImage("Image", page->transform(), {0, 0}, {10, 10}, Color(1, 1, 1, 0.8f));
    UIDrawList list = Draw();
    ASSERT_EQ(list.quads.size(), 1u);
    // Both groups and the image's own colour multiply: 0.5 x 0.5 x 0.8 = 0.2.
    EXPECT_NEAR(list.quads[0].color.a, 0.2f, 1e-5f);

    // A group that ignores its parents starts a fresh product.
    page->GetComponent<CanvasGroup>()->ignoreParentGroups = true;
    // The outer group drops out of the product, which leaves 0.5 x 0.8 = 0.4.
    EXPECT_NEAR(Draw().quads[0].color.a, 0.4f, 1e-5f);

    // Switching off the nested canvas alone is enough to remove its image, although the outer
    // canvas stays on.
    page->SetEnabled(false);
    EXPECT_TRUE(Draw().quads.empty());
    page->SetEnabled(true);
    outer->gameObject()->GetComponent<CanvasGroup>()->alpha = 0;
    // The page has to listen to its parents again, or the outer alpha of 0 would not reach the
    // image.
    page->GetComponent<CanvasGroup>()->ignoreParentGroups = false;
    EXPECT_TRUE(Draw().quads.empty()); // nothing to see, nothing drawn
}

TEST_F(CanvasTest, SortingOrderAndHierarchyGiveTheDrawOrder)
{
    // Made before the back canvas, so creation order alone would draw it first; only the sorting
    // order can put its image last.
    Canvas* front = MakeCanvas("Front");
    front->sortingOrder = 5;
    Canvas* back = MakeCanvas("Back");
    Image* a = MakeImage("A", front->transform(), {0, 0}, {10, 10}, Color::red());
    Image* b = MakeImage("B", back->transform(), {0, 0}, {10, 10}, Color::green());
    Image* c = MakeImage("C", b->transform(), {0, 0}, {10, 10}, Color::blue());
    std::vector<CanvasElement> elements;
    CanvasSystem::Collect(elements);
    ASSERT_EQ(elements.size(), 3u);
    // Within one canvas a parent comes before its child, so the child is drawn over it.
    EXPECT_EQ(elements[0].graphic, b);
    EXPECT_EQ(elements[1].graphic, c);
    EXPECT_EQ(elements[2].graphic, a);
}

TEST_F(CanvasTest, OverrideSortedCanvasesDrawOnTopYetFollowTheirParents)
{
    Canvas* main = MakeCanvas();
    auto* group = main->gameObject()->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    // Created before "After", so by hierarchy alone its image would be drawn first. Overriding the
    // sorting with order 1 moves it to the end.
    Canvas* popup = MakeCanvas("Popup", main->transform());
    popup->overrideSorting = true;
    popup->sortingOrder = 1;
    Image* top = MakeImage("Top", popup->transform(), {0, 0}, {10, 10});
    Image* after = MakeImage("After", main->transform(), {0, 0}, {10, 10});
    std::vector<CanvasElement> elements;
    CanvasSystem::Collect(elements);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].graphic, after);
    EXPECT_EQ(elements[1].graphic, top);
    // Sorting on its own does not cut the popup off from its parents: the main canvas's group
    // still halves its alpha.
    EXPECT_FLOAT_EQ(elements[1].alpha, 0.5f);
    main->SetEnabled(false);
    // Reuses the vector that still holds two elements, so this also shows that Collect replaces
    // the old contents.
    CanvasSystem::Collect(elements);
    EXPECT_TRUE(elements.empty());
}

TEST_F(CanvasTest, SimpleImagesCanKeepTheSpriteAspectAndTakeItsSize)
{
    SpriteAtlas atlas;
    std::optional<Sprite> sprite = atlas.Add("wide", SpriteImage(200, 100));
    ASSERT_TRUE(sprite.has_value());
    Canvas* canvas = MakeCanvas();
    Image* image = MakeImage("Wide", canvas->transform(), {0, 0}, {100, 100});
    // Points into the local optional, so the sprite has to stay alive while the image uses it.
    image->sprite = &*sprite;
    image->preserveAspect = true;
    std::vector<UIQuad> quads;
    image->PopulateQuads(quads);
    ASSERT_EQ(quads.size(), 1u);
    // A 200 x 100 sprite fits a 100 x 100 box at half size, giving 100 x 50 around the centre.
    // Corner 0 is the lower left and corner 2 the upper right.
    EXPECT_EQ(quads[0].positions[0], Vector2(-50, -25));
    EXPECT_EQ(quads[0].positions[2], Vector2(50, 25));
    image->SetNativeSize();
    EXPECT_EQ(image->rectTransform()->sizeDelta(), Vector2(200, 100));
}

TEST_F(CanvasTest, ShadowDrawsTheGraphicAgainOffsetAndBehind)
{
    Canvas* canvas = MakeCanvas();
    Image* image = MakeImage("Button", canvas->transform(), {0, 0}, {100, 50}, Color(1, 0, 0, 0.5f));
    Shadow* shadow = image->gameObject()->AddComponent<Shadow>();
    shadow->effectColor = Color(0, 0, 0, 0.8f);
    shadow->effectDistance = {6, -8};
    UIDrawList list = Draw();
    ASSERT_EQ(list.quads.size(), 2u);
    // The list is drawn front to back in index order, so the shadow has to be quad 0 and the
    // graphic quad 1.
    Rect main = Bounds(list.quads[1]), below = Bounds(list.quads[0]);
    EXPECT_TRUE(Near(below, Rect(main.x + 6, main.y - 8, main.width, main.height))) << Str(below);
    // The shadow takes its own colour, but its alpha is multiplied by the graphic's: 0.8 x 0.5 =
    // 0.4.
    EXPECT_EQ(list.quads[0].color, Color(0, 0, 0, 0.4f));
}

TEST_F(CanvasTest, FilledImagesShowTheirFillAmount)
{
    Canvas* canvas = MakeCanvas();
    Image* bar = MakeImage("Bar", canvas->transform(), {0, 0}, {400, 20});
    bar->type = Image::Type::Filled;
    bar->fillMethod = Image::FillMethod::Horizontal;
    bar->fillAmount = 0.25f;
    std::vector<UIQuad> quads;
    bar->PopulateQuads(quads);
    ASSERT_EQ(quads.size(), 1u);
    // A quarter of the 400 wide bar is 100, so it runs from -200 to -100. The uvs are cut at 0.25
    // as well, so the picture is cropped and not squeezed.
    EXPECT_EQ(quads[0].positions[0], Vector2(-200, -10));
    EXPECT_EQ(quads[0].positions[2], Vector2(-100, 10));
    EXPECT_FLOAT_EQ(quads[0].uvs[2].x, 0.25f);

    // Radial: the fill amount is a fraction of the turn, from the bottom, clockwise. At the corners' angles
    // the swept area is that fraction of the square; 36 degrees sweeps a triangle of 50 x 50 tan 36.
    Image* dial = MakeImage("Dial", canvas->transform(), {0, 0}, {100, 100});
    dial->type = Image::Type::Filled;
    dial->fillMethod = Image::FillMethod::Radial360;
    // Expressed as a fraction of the 100 x 100 square: 1250 x tan 36 is about 908, so a tenth of
    // the turn covers 0.0908 of the area and not 0.1.
    const float tenth = 0.5f * 50 * 50 * std::tan(36 * Mathf::Deg2Rad) / 10000;
    for (float amount : {0.1f, 0.125f, 0.25f, 0.5f, 0.625f, 1.0f}) {
        dial->fillAmount = amount;
        // Emptied on each pass, so that the area below counts only the quads of this fill amount.
        quads.clear();
        dial->PopulateQuads(quads);
        float area = 0;
        for (const UIQuad& q : quads) {
            // Splits the quad into the triangles 0-1-2 and 0-2-3 and adds half the cross product
            // of each. The absolute value makes the winding irrelevant, and a quad collapsed to a
            // triangle just adds zero for one half.
            for (int t = 0; t < 2; ++t) {
                Vector2 p0 = q.positions[0], p1 = q.positions[t + 1], p2 = q.positions[t + 2];
                area += std::fabs((p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y)) * 0.5f;
            }
        }
        float expected = amount == 0.1f ? tenth : amount;
        EXPECT_NEAR(area, expected * 10000, 1.0f) << "fill " << amount;
    }
    // Nothing filled must give no quads at all, not quads without area.
    dial->fillAmount = 0;
    quads.clear();
    dial->PopulateQuads(quads);
    EXPECT_TRUE(quads.empty());
}

TEST_F(CanvasTest, SlicedPanelsKeepTheirCornersAtAnySize)
{
    SpriteImage picture = SpriteGenerator::RoundedRect(64, 16);
    SpriteAtlas atlas;
    std::optional<Sprite> sprite = atlas.Add("panel", picture, {16, 16, 16, 16});
    ASSERT_TRUE(sprite.has_value());
    Canvas* canvas = MakeCanvas();
    Image* panel = MakeImage("Panel", canvas->transform(), {0, 0}, {300, 200});
    panel->sprite = &*sprite;
    panel->type = Image::Type::Sliced;
    std::vector<UIQuad> quads;
    panel->PopulateQuads(quads);
    // Three columns by three rows: four corners, four edges and the centre.
    ASSERT_EQ(quads.size(), 9u);
    // The lower-left corner piece is 16 x 16 and shows the sprite's corner pixels.
    EXPECT_EQ(quads[0].positions[0], Vector2(-150, -100));
    // The border of 16 keeps its size: -150 + 16 = -134 and -100 + 16 = -84.
    EXPECT_EQ(quads[0].positions[2], Vector2(-134, -84));
    Rect uv = sprite->uvRect();
    // The border takes 16 of the sprite's 64 pixels, a quarter of its uv width, measured from
    // where the sprite starts on the atlas page.
    EXPECT_FLOAT_EQ(quads[0].uvs[2].x, uv.x + uv.width * 0.25f);
    // Leaves out only the middle piece, so the frame of eight remains.
    panel->fillCenter = false;
    quads.clear();
    panel->PopulateQuads(quads);
    EXPECT_EQ(quads.size(), 8u);
}

TEST_F(CanvasTest, GeneratedSpritesComeFromContentAndShareAnAtlasPage)
{
    Sprite* coin = Assets::Get<Sprite>("sprites/coin");
    Sprite* panel = Assets::Get<Sprite>("sprites/roundedPanel");
    ASSERT_NE(coin, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(coin->texture, panel->texture);
    EXPECT_EQ(coin->size(), Vector2(128, 128));
    EXPECT_EQ(panel->border, Vector4(34, 34, 34, 34));
    // Sharing a page is only right if the two sprites occupy separate areas of it.
    EXPECT_FALSE(Rect(coin->textureRect).Overlaps(panel->textureRect));
    // Centre pixel of the coin is opaque gold, its corner transparent.
    const Texture2D* page = coin->texture;
    Color centre = page->GetPixel(static_cast<int>(coin->textureRect.center().x),
                                  static_cast<int>(coin->textureRect.center().y));
    Color corner =
        page->GetPixel(static_cast<int>(coin->textureRect.x), static_cast<int>(coin->textureRect.y));
    EXPECT_GT(centre.a, 0.99f);
    EXPECT_GT(centre.r, centre.b + 0.3f);
    EXPECT_LT(corner.a, 0.01f);

    for (const char* icon : {"target", "warning", "hand", "play", "store", "lock", "video", "close"}) {
        SpriteImage img = SpriteGenerator::Icon(icon, 64);
        int opaque = 0;
        // Starts at 3 and steps by 4 to read just the alpha byte of each RGBA pixel.
        for (int i = 3; i < static_cast<int>(img.pixels.size()); i += 4)
            opaque += img.pixels[i] > 128;
        // An icon must cover between a twentieth and nine tenths of its square (204 and 3686 of
        // 4096 pixels), which rules out both a blank and a solid picture.
        EXPECT_GT(opaque, 64 * 64 / 20) << icon;
        EXPECT_LT(opaque, 64 * 64 * 9 / 10) << icon;
    }
    // An unknown icon name gives an empty image, recognised by its zero width.
    EXPECT_EQ(SpriteGenerator::Icon("nonsense", 64).width, 0);

    // Cleared first, so the message found below can only come from the failed lookup.
    log->Clear();
    EXPECT_EQ(Assets::Get<Sprite>("sprites/missing"), nullptr);
    EXPECT_TRUE(log->ContainsFragment("sprites/missing"));
}

TEST_F(CanvasTest, PictureSpritesLoadFromPngWithTheirBorders)
{
    namespace fs = std::filesystem;
    const fs::path previousRoot = Assets::root();
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("ui_png_" + std::to_string(::getpid()));
    fs::create_directories(root / "sprites");
    // 4 x 2 pixels: the top row red, the bottom row blue (files store the top row first).
    const uint8_t pixels[] = {255, 0, 0,   255, 255, 0, 0,   255, 255, 0, 0,   255, 255, 0, 0,   255,
                              0,   0, 255, 255, 0,   0, 255, 255, 0,   0, 255, 255, 0,   0, 255, 128};
    // The last argument is the row stride: 4 pixels of 4 bytes.
    ASSERT_TRUE(stbi_write_png((root / "sprites/pic.png").string().c_str(), 4, 2, 4, pixels, 16));
    {
        // The stream is a temporary that closes at the end of this statement, so the border data
        // is on disk before the sprite is loaded.
        std::ofstream(root / "sprites/pic.json") << R"({"border": [1, 0, 1, 0]})";
    }
    Assets::SetRoot(root);
    Sprite* pic = Assets::Get<Sprite>("sprites/pic");
    // The root is shared by the whole process, so it is put back before the first assertion that
    // could leave the test early.
    Assets::SetRoot(previousRoot);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->size(), Vector2(4, 2));
    EXPECT_EQ(pic->border, Vector4(1, 0, 1, 0));
    const Texture2D* page = pic->texture;
    int x = static_cast<int>(pic->textureRect.x), y = static_cast<int>(pic->textureRect.y);
    // The page counts rows from the bottom, so the file's first row ends up at y + 1.
    EXPECT_EQ(page->GetPixel(x, y + 1), Color::red());
    EXPECT_EQ(page->GetPixel(x, y), Color::blue());
    // The last pixel in the file is the only half transparent one, so this also fixes the left to
    // right order.
    EXPECT_NEAR(page->GetPixel(x + 3, y).a, 128 / 255.0f, 1e-3f);
    // The padding repeats the edge, so filtering at the border reads the sprite's own colour.
    EXPECT_EQ(page->GetPixel(x - 1, y + 1), Color::red());
    fs::remove_all(root);
}

} // namespace
} // namespace Engine::Testing
