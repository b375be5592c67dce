/*
 * Checks text from measuring to drawing: line breaking, alignment, truncation, outlines and
 * shadows, UTF-8 decoding and font loading. The layout tests pass the fixture's shared settings
 * straight to TextLayout::Build, while the label tests put a Text on a canvas and inspect the
 * quads CanvasSystem::BuildDrawList collects, so nothing has to be rendered. Expected sizes are
 * mostly derived from the font itself, through Width and lineHeight, instead of being written down
 * as pixels. The font loading tests open their own fonts by path and leave the fixture's font
 * alone.
 */
#include "tests/engine/ui/UITestSupport.h"

#include "engine/render/Texture.h"

namespace Engine::Testing {
namespace {

// GoogleTest builds a new fixture object for each test, so a test may change the settings without
// restoring them.
class TextTest : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        font = Font::Default();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // font without a null check.
        ASSERT_NE(font, nullptr);
        settings.font = font;
        settings.fontSize = 48; // base size: metrics in font pixels
    }
    // Measures one string with the current settings, so a changed font size counts. Works on a
    // copy with both overflows on: the empty rectangle then neither wraps nor cuts the text, and
    // the test's own settings stay as they were.
    float Width(const std::string& s)
    {
        TextSettings one = settings;
        one.horizontalOverflow = HorizontalWrapMode::Overflow;
        one.verticalOverflow = VerticalWrapMode::Overflow;
        return TextLayout::Build(s, one, Rect(), Color::white()).width;
    }
    Font* font = nullptr;
    TextSettings settings;
};

TEST_F(TextTest, MeasuresScaleWithTheFontSize)
{
    float w = Width("HELLO");
    EXPECT_GT(w, 100);
    EXPECT_LT(w, 200);
    settings.fontSize = 24;
    EXPECT_NEAR(Width("HELLO"), w / 2, 0.01f);
    EXPECT_GT(Width("WW"), Width("ii"));
    // Glyph quads come from the atlas.
    TextLayout layout = TextLayout::Build("Hi", settings, Rect(0, 0, 500, 100), Color::white());
    EXPECT_EQ(layout.glyphs.size(), 2u);
    // Corners 0 and 2 lie on opposite sides of the quad, so a glyph without an area in the atlas
    // would fail here.
    EXPECT_GT(layout.glyphs[0].uvs[2].x, layout.glyphs[0].uvs[0].x);
}

TEST_F(TextTest, BreaksOnNewlinesAndWrapsBetweenWords)
{
    // What a space adds between two letters, found as a difference so that the letters' own widths
    // cancel out.
    const float space = Width("a a") - Width("aa");
    const float lineHeight = font->lineHeight();
    struct Case
    {
        const char* text;
        float width; // rectangle width; 0: no wrapping
        std::vector<std::string> lines;
    };
    float twoWords = Width("GET 100");
    // One pixel either side of the exact width decides whether "GET 100" breaks. The half space
    // after "ONE TWO" shows that the space at a break needs no room and belongs to neither line.
    // An empty line is kept, and a word with no space in it breaks between letters once three of
    // its six fit.
    const Case CASES[] = {
        {"GET\n100", 0, {"GET", "100"}},
        {"GET 100", twoWords + 1, {"GET 100"}},
        {"GET 100", twoWords - 1, {"GET", "100"}},
        {"ONE TWO THREE", Width("ONE TWO") + space * 0.5f, {"ONE TWO", "THREE"}},
        {"A\n\nB", 0, {"A", "", "B"}},
        {"WWWWWW", Width("WWW") + 1, {"WWW", "WWW"}},
    };
    for (const Case& c : CASES) {
        TextSettings s = settings;
        s.horizontalOverflow = c.width > 0 ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow;
        // The rectangle is only 100 high. Overflow keeps it from dropping lines, so the count
        // depends on the breaking alone.
        s.verticalOverflow = VerticalWrapMode::Overflow;
        TextLayout layout = TextLayout::Build(c.text, s, Rect(0, 0, c.width, 100), Color::white());
        // Fatal, because the loop below indexes both lists by the expected count.
        ASSERT_EQ(layout.lines.size(), c.lines.size()) << c.text;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(layout.lines[i].text, c.lines[i]) << c.text;
        EXPECT_NEAR(layout.height, lineHeight * c.lines.size(), 0.01f) << c.text;
    }
}

TEST_F(TextTest, AlignsLinesAndTruncatesWhatDoesNotFit)
{
    // Room for two and a half lines: one line leaves 1.5 line heights to share out, and a third
    // line cannot fit.
    const Rect rect(0, 0, 600, font->lineHeight() * 2.5f);
    const float w = Width("AB");
    struct Case
    {
        TextAnchor alignment;
        float left;    // x of the first line
        float topLine; // baseline of the first line relative to the rectangle's top
    };
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    // The reference for the other alignments, built with the default one. Y grows upwards, so the
    // first baseline lies less than a line height below yMax.
    TextLayout upper = TextLayout::Build("AB", settings, rect, Color::white());
    ASSERT_EQ(upper.lines.size(), 1u);
    const float upperBaseline = upper.lines[0].baseline;
    EXPECT_LT(upperBaseline, rect.yMax());
    EXPECT_GT(upperBaseline, rect.yMax() - font->lineHeight());

    settings.alignment = TextAnchor::MiddleCenter;
    TextLayout middle = TextLayout::Build("AB", settings, rect, Color::white());
    // The same corner of the same letter is compared in both layouts, so any gap between the pen
    // position and the quad cancels out and only the shift remains.
    EXPECT_NEAR(middle.glyphs[0].positions[0].x - upper.glyphs[0].positions[0].x, (600 - w) / 2, 0.01f);
    // Half of the spare 1.5 line heights: the baseline drops by 0.75 of a line.
    EXPECT_NEAR(upperBaseline - middle.lines[0].baseline, (rect.height - font->lineHeight()) / 2, 0.01f);

    settings.alignment = TextAnchor::LowerRight;
    TextLayout lower = TextLayout::Build("AB", settings, rect, Color::white());
    EXPECT_NEAR(lower.glyphs[0].positions[0].x - upper.glyphs[0].positions[0].x, 600 - w, 0.01f);

    settings.alignment = TextAnchor::UpperLeft;
    settings.verticalOverflow = VerticalWrapMode::Truncate;
    TextLayout truncated = TextLayout::Build("1\n2\n3", settings, rect, Color::white());
    // Two lines take 2 of the 2.5 line heights; the third would need 3.
    EXPECT_EQ(truncated.lines.size(), 2u);
    EXPECT_TRUE(truncated.truncated);
}

TEST_F(TextTest, AnOutlineAndAShadowAreTheGlyphsGrownUnderThemAndStayInsideTheField)
{
    Canvas* canvas = MakeCanvas();
    RectTransform* rt =
        MakeRect("Label", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 200});
    Text* text = rt->gameObject()->AddComponent<Text>();
    text->fontSize = 96;
    text->text = "GO";
    text->color = Color(1, 0.8f, 0.2f, 0.5f);
    // Drawn before any effect is set, as the reference for the shadow's offset: one quad for each
    // letter.
    UIDrawList plain;
    CanvasSystem::BuildDrawList(plain);
    ASSERT_EQ(plain.quads.size(), 2u);

    text->outlineWidth = 4; // local units at 96: 2 base pixels of the 48 baked
    text->outlineColor = Color(0, 0, 0.2f, 1);
    text->shadowColor = Color(0, 0, 0, 0.6f);
    text->shadowDistance = Vector2(0, -6);
    text->shadowSoftness = 100; // more than the field holds
    UIDrawList list;
    CanvasSystem::BuildDrawList(list);
    ASSERT_EQ(list.quads.size(), 6u) << "shadow, outline, then the glyphs";
    // Turns base pixels into distance field units: SDF_PADDING base pixels span half of the
    // field's range.
    const float perBasePixel = 0.5f / Font::SDF_PADDING;
    // Quads are drawn in list order, so what lies underneath comes first: 0 and 1 are shadows, 2
    // and 3 outlines, 4 and 5 the letters.
    for (int i = 0; i < 2; ++i) {
        const UIScreenQuad& shadow = list.quads[i];
        const UIScreenQuad& outline = list.quads[2 + i];
        const UIScreenQuad& glyph = list.quads[4 + i];
        EXPECT_NEAR(shadow.corners[0].y, plain.quads[i].corners[0].y - 6, 0.01f);
        // 0.6 of the shadow colour times 0.5 of the text colour gives 0.3; the outline's 1 times
        // 0.5 gives 0.5 below.
        EXPECT_NEAR(shadow.color.a, 0.3f, 0.01f) << "the text's alpha carries over";
        EXPECT_NEAR(outline.edgeDilate, 2 * perBasePixel, 1e-4f);
        EXPECT_NEAR(outline.color.b, 0.2f, 1e-4f);
        EXPECT_NEAR(outline.color.a, 0.5f, 1e-4f);
        // An outline leaves the quad's corner where it was; the growth is carried by edgeDilate
        // alone.
        EXPECT_NEAR(outline.corners[0].x, glyph.corners[0].x, 1e-4f);
        EXPECT_FLOAT_EQ(glyph.edgeDilate, 0);
        EXPECT_NEAR(glyph.color.g, 0.8f, 1e-4f);
        // Grown and softened together, the edge stays where the field still has distances.
        EXPECT_LE(shadow.edgeDilate + shadow.edgeSoftness,
                  Text::MAX_OUTLINE * Font::BASE_SIZE * perBasePixel + 1e-4f);
    }

    text->outlineWidth = 1000;
    // The list is reused, so index 2 is the new outline only if BuildDrawList starts the list
    // afresh.
    CanvasSystem::BuildDrawList(list);
    EXPECT_NEAR(list.quads[2].edgeDilate, Text::MAX_OUTLINE * Font::BASE_SIZE * perBasePixel, 1e-4f);
}

TEST_F(TextTest, AnOutlineDrawnSmallKeepsAFewScreenPixelsAsFarAsTheFieldReaches)
{
    Canvas* canvas = MakeCanvas();
    CanvasScaler* scaler = canvas->gameObject()->GetComponent<CanvasScaler>();
    // With a constant pixel size, scaleFactor alone sets the scale, whatever the screen's size.
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    RectTransform* rt =
        MakeRect("Hint", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 80});
    Text* text = rt->gameObject()->AddComponent<Text>();
    text->fontSize = 48;
    text->text = "Tap";
    text->outlineWidth = 4.8f;
    struct Case
    {
        float scale;         // screen pixels per reference pixel
        float outlinePixels; // drawn, screen pixels
    };
    // At 0.375 the outline asked for would be 4.8 x 0.375 = 1.8 screen pixels and is raised to the
    // least. At 0.1 the field's reach caps it before that least is met.
    const Case CASES[] = {
        {1.0f, 4.8f},                          // as asked: wider than the least
        {0.375f, Text::MIN_OUTLINE_PIXELS},    // a wide window's 9:16 column
        {0.1f, Text::FIELD_REACH * 48 * 0.1f}, // as far as the distance field holds
    };
    const float perBasePixel = 0.5f / Font::SDF_PADDING;
    for (const Case& c : CASES) {
        scaler->scaleFactor = c.scale;
        UIDrawList list;
        CanvasSystem::BuildDrawList(list);
        ASSERT_EQ(list.quads.size(), 6u) << "outline, then the glyphs";
        // Undoes the conversion step by step: field units to base pixels, then by font size to
        // local units, then by scale to screen pixels.
        const float basePixels = list.quads[0].edgeDilate / perBasePixel;
        EXPECT_NEAR(basePixels * text->fontSize / Font::BASE_SIZE * c.scale, c.outlinePixels, 0.02f)
            << "at scale " << c.scale;
        EXPECT_FLOAT_EQ(list.quads[3].edgeDilate, 0);
    }
}

TEST_F(TextTest, TextLabelsReportPreferredSizesAndDrawWithTheDistanceField)
{
    Canvas* canvas = MakeCanvas();
    RectTransform* rt =
        MakeRect("Label", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 200});
    Text* text = rt->gameObject()->AddComponent<Text>();
    text->fontSize = 40;
    text->text = "LEVEL 7";
    // Width measures at 48, the label draws at 40, hence the factor.
    EXPECT_NEAR(text->preferredWidth(), Width("LEVEL 7") * 40 / 48, 0.01f);
    text->text = "LEVEL 7 LEVEL 8 LEVEL 9";
    // The label is 300 wide, so the longer text wraps into two lines.
    EXPECT_NEAR(text->preferredHeight(), 2 * font->lineHeight() * 40 / 48, 0.01f);

    UIDrawList list;
    CanvasSystem::BuildDrawList(list);
    ASSERT_FALSE(list.quads.empty());
    EXPECT_EQ(list.quads[0].mode, UIQuadMode::DistanceField);
    EXPECT_EQ(list.quads[0].texture, static_cast<const Texture*>(font->texture()));

    text->fontStyle = FontStyle::Bold;
    EXPECT_NE(text->ResolvedFont(), font);
    EXPECT_GT(text->preferredWidth(), 0);

    // Characters outside the baked set are added on first use; unknown ones show a replacement.
    EXPECT_TRUE(font->GetGlyph(0x00E9).visible); // é
    // C3 A9 holds the bits 3 and 0x29: 3 x 64 + 0x29 = 0xE9. A lead byte with nothing after it
    // decodes to one replacement character.
    EXPECT_EQ(DecodeUtf8("\xC3\xA9x"), (std::vector<uint32_t>{0xE9, 'x'}));
    EXPECT_EQ(DecodeUtf8("\xC3"), (std::vector<uint32_t>{0xFFFD}));
}

TEST_F(TextTest, AFontThatCannotBeReadIsAContentErrorNotACrash)
{
    // A folder, a missing file and a file that is no font, as bad content may name them.
    const std::string folder = Assets::PathOf("fonts").string();
    const std::string notAFont = Assets::PathOf("physics.json").string();
    for (const std::string& path : {folder, folder + "/missing.ttf", notAFont}) {
        auto font = Font::Load(path);
        ASSERT_FALSE(font) << path;
        // The message has to name the path, so that whoever edits the content can tell which file
        // is at fault.
        EXPECT_NE(font.error().ToString().find(path), std::string::npos) << font.error().ToString();
    }
}

TEST_F(TextTest, GlyphsArePlacedWhenTheFontLoadsAndBakedIntoTheSamePageWhenFirstAsked)
{
    const std::string path = Assets::PathOf("fonts/DejaVuSans.ttf").string();
    // Two separate fonts from one file, so that each bakes its own page in its own order.
    auto inOrder = Font::Load(path);
    auto backwards = Font::Load(path);
    ASSERT_TRUE(inOrder && backwards);
    // Codes 32 to 126 are 95 characters; without the space, 94.
    EXPECT_EQ(backwards.value()->waitingGlyphs(), 94) << "printable ASCII but the space waits";
    for (uint32_t c = 32; c < 127; ++c)
        inOrder.value()->GetGlyph(c);
    for (uint32_t c = 126; c >= 32; --c) {
        const Font::Glyph& g = backwards.value()->GetGlyph(c);
        const Font::Glyph& same = inOrder.value()->GetGlyph(c);
        EXPECT_EQ(g.uv, same.uv) << c;
        EXPECT_EQ(g.box, same.box) << c;
        // A glyph with nothing to draw, such as the space, has no field to look for.
        if (!g.visible) continue;
        // Every drawn glyph has its distance field in its place: the middle of its box is inside the letter
        // for most, and some pixel of it is.
        const Texture2D* page = backwards.value()->texture();
        // Counts the pixels inside the letter, those above the 0.5 edge. The uv rectangle is a
        // share of the page, so ATLAS_SIZE turns it into pixels.
        int inside = 0;
        for (int y = 0; y < static_cast<int>(g.uv.height * Font::ATLAS_SIZE); ++y)
            for (int x = 0; x < static_cast<int>(g.uv.width * Font::ATLAS_SIZE); ++x)
                inside += page->GetPixel(static_cast<int>(g.uv.x * Font::ATLAS_SIZE) + x,
                                         static_cast<int>(g.uv.y * Font::ATLAS_SIZE) + y)
                              .a > 0.5f;
        EXPECT_GT(inside, 0) << "character " << c;
    }
    EXPECT_EQ(backwards.value()->waitingGlyphs(), 0);
    // Compared inside EXPECT_TRUE, so a failure prints the message and not the pixels of both
    // pages.
    EXPECT_TRUE(backwards.value()->texture()->pixels() == inOrder.value()->texture()->pixels())
        << "baked in another order, the page comes out the same";
    // A character outside ASCII is placed and baked on first use, after them.
    const Font::Glyph& e = backwards.value()->GetGlyph(0xE9);
    EXPECT_TRUE(e.visible);
    EXPECT_EQ(backwards.value()->waitingGlyphs(), 0);
}

} // namespace
} // namespace Engine::Testing
