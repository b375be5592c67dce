/*
 * Lays out text as glyph quads and adds shadow and outline copies beneath them. TextLayout::Build
 * decodes the string, splits it into paragraphs, wraps them, then places lines and glyphs in the
 * rectangle; Measurer supplies the widths for both wrapping and alignment. Text gathers its fields
 * into TextSettings and runs Build afresh for drawing and for the preferred sizes, so no cached
 * layout has to be invalidated. PopulateQuads works in local units and converts outline and
 * softness to distance-field units at the end.
 */
#include "engine/ui/Text.h"

#include "engine/content/Registry.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

REGISTER_COMPONENT(Text);

// Outlines up to FIELD_REACH keep a margin of distance beyond them for their anti-aliased edge.
static_assert(Text::FIELD_REACH * Font::BASE_SIZE < Font::SDF_PADDING);
// PopulateQuads caps a widened outline at FIELD_REACH; this ensures that the cap cannot cut below
// an authored width.
static_assert(Text::MAX_OUTLINE <= Text::FIELD_REACH);

namespace {
struct Measurer
{
    Font& font;
    float scale;

    // Kerning against the character before `from` is left out, since a piece broken off there
    // starts its own line. The pen in Build advances by the same sums, so aligned lines match
    // their measured width.
    float Width(const std::vector<uint32_t>& cps, size_t from, size_t to) const
    {
        float w = 0;
        for (size_t i = from; i < to; ++i) {
            if (i > from) w += font.Kerning(cps[i - 1], cps[i]) * scale;
            w += font.GetGlyph(cps[i]).advance * scale;
        }
        return w;
    }
};

// UTF-8 encoding, by the number of bits a code point needs. Example: 0xE9 takes two bytes, 0xC0 |
// 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
std::string Encode(const std::vector<uint32_t>& cps)
{
    std::string s;
    for (uint32_t c : cps) {
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | (c >> 6));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += static_cast<char>(0xE0 | (c >> 12));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (c >> 18));
            s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return s;
}

/// Greedy word wrap of one paragraph into lines of at most maxWidth. Spaces at a break are dropped; a word
/// wider than a line is broken between characters.
void WrapParagraph(const std::vector<uint32_t>& para, float maxWidth, const Measurer& m,
                   std::vector<std::vector<uint32_t>>& lines)
{
    if (!std::isfinite(maxWidth)) {
        lines.push_back(para);
        return;
    }
    // The slack keeps rounding from wrapping text whose rectangle was sized to its measured width.
    const float limit = maxWidth + 0.01f;
    const size_t n = para.size();
    const size_t firstLine = lines.size();
    std::vector<uint32_t> line;
    size_t i = 0;
    while (i < n) {
        size_t spaceStart = i;
        while (i < n && para[i] == ' ')
            ++i;
        size_t wordStart = i;
        while (i < n && para[i] != ' ')
            ++i;
        // Leading spaces of the paragraph are kept as indentation; after a break the line is empty
        // but lines has grown, so the spaces before the word are dropped.
        bool keepSpaces = !line.empty() || lines.size() == firstLine;
        std::vector<uint32_t> candidate = line;
        candidate.insert(candidate.end(),
                         para.begin() + static_cast<long>(keepSpaces ? spaceStart : wordStart),
                         para.begin() + static_cast<long>(i));
        float width = m.Width(candidate, 0, candidate.size());
        if (width <= limit) {
            line = std::move(candidate);
            continue;
        }
        if (wordStart == n) break; // only trailing spaces left
        // The word is measured again on an empty line in the next pass, so it is then either
        // accepted or broken up and the loop cannot stall.
        if (!line.empty()) {
            lines.push_back(std::move(line));
            line.clear();
            i = wordStart; // the word starts the next line
            continue;
        }
        // Alone on its line and still too wide: break between characters (at least one per line).
        size_t from = 0;
        while (from < candidate.size() && m.Width(candidate, from, candidate.size()) > limit) {
            // Taking one character regardless of width guarantees progress, even with a limit near
            // zero.
            size_t to = from + 1;
            while (to < candidate.size() && m.Width(candidate, from, to + 1) <= limit)
                ++to;
            lines.emplace_back(candidate.begin() + static_cast<long>(from),
                               candidate.begin() + static_cast<long>(to));
            from = to;
        }
        // The tail stays open so that following words can join it. If three characters fit,
        // "abcdefgh" yields "abc" and "def" and leaves "gh" here.
        line.assign(candidate.begin() + static_cast<long>(from), candidate.end());
    }
    // Pushed even when empty: a blank paragraph has to take up a line, so "a\n\nb" gives three.
    lines.push_back(std::move(line));
}

// Relies on TextAnchor running left, centre, right within rows from upper to lower. Value 5 gives
// h = 2 * 0.5 = 1 and v = 1 - 0.5 = 0.5, middle right.
void AlignFactors(TextAnchor a, float& h, float& v)
{
    int i = static_cast<int>(a);
    h = (i % 3) * 0.5f;        // 0 left, 0.5 centre, 1 right
    v = 1.0f - (i / 3) * 0.5f; // 1 upper, 0.5 middle, 0 lower
}
} // namespace

TextLayout TextLayout::Build(const std::string& text, const TextSettings& s, Rect rect, Color color)
{
    TextLayout layout;
    // Without a font or a positive size the layout stays empty, with width and height untouched.
    if (!s.font || s.fontSize <= 0) return layout;
    Font& font = *s.font;
    const float scale = s.fontSize / Font::BASE_SIZE;
    const Measurer m{font, scale};
    const float lineHeight = font.lineHeight() * scale * s.lineSpacing;
    const float glyphHeight = (font.ascent() - font.descent()) * scale;

    // Paragraphs on "\n", then wrapping.
    std::vector<uint32_t> cps = DecodeUtf8(text);
    std::vector<std::vector<uint32_t>> lines;
    const float maxWidth = s.horizontalOverflow == HorizontalWrapMode::Wrap
                               ? std::max(rect.width, 0.0f)
                               : std::numeric_limits<float>::infinity();
    std::vector<uint32_t> para;
    // Runs one step past the last character to flush the final paragraph, so empty text still
    // counts as one line. Dropping '\r' makes "\r\n" a single break.
    for (size_t i = 0; i <= cps.size(); ++i) {
        if (i == cps.size() || cps[i] == '\n') {
            WrapParagraph(para, maxWidth, m, lines);
            para.clear();
        } else if (cps[i] != '\r') {
            para.push_back(cps[i]);
        }
    }

    // Counts the wrapped lines before truncation; the width below likewise includes lines that are
    // not shown.
    layout.height = lines.size() * lineHeight;
    size_t shown = lines.size();
    if (s.verticalOverflow == VerticalWrapMode::Truncate && lineHeight > 0) {
        // Whole lines only: a height of 50 with lines of 20 shows 2. The slack keeps an exactly
        // fitting last line.
        size_t fit = static_cast<size_t>(std::floor((rect.height + 0.01f) / lineHeight));
        if (fit < shown) {
            shown = fit;
            layout.truncated = true;
        }
    }

    float hAlign = 0, vAlign = 0;
    AlignFactors(s.alignment, hAlign, vAlign);
    const float block = shown * lineHeight;
    // Upper edge of the block of shown lines. For a rectangle from -50 to 50 and a block of 40, v
    // = 1 gives 50, 0.5 gives 20 and 0 gives -10.
    const float top = rect.y + block + (rect.height - block) * vAlign;
    for (size_t li = 0; li < lines.size(); ++li) {
        const auto& line = lines[li];
        float width = m.Width(line, 0, line.size());
        layout.width = std::max(layout.width, width);
        if (li >= shown) continue;
        // Line spacing beyond the glyph height is split evenly above and below. With line height
        // 24, glyph height 20 and ascent 16, the first baseline lies 2 + 16 = 18 below top.
        float baseline = top - li * lineHeight - (lineHeight - glyphHeight) * 0.5f - font.ascent() * scale;
        layout.lines.push_back({Encode(line), width, baseline});
        float pen = rect.x + (rect.width - width) * hAlign;
        for (size_t i = 0; i < line.size(); ++i) {
            if (i > 0) pen += font.Kerning(line[i - 1], line[i]) * scale;
            const Font::Glyph& g = font.GetGlyph(line[i]);
            if (g.visible) {
                Rect quad(pen + g.box.x * scale, baseline + g.box.y * scale, g.box.width * scale,
                          g.box.height * scale);
                layout.glyphs.push_back(UIQuad::Make(quad, g.uv, color));
            }
            // Glyphs that are not visible produce no quad but still move the pen.
            pen += g.advance * scale;
        }
    }
    return layout;
}

// May return null when no font is set and there is no default; Build and mainTexture both handle
// that.
Font* Text::ResolvedFont() const
{
    Font* f = font ? font : Font::Default();
    if (f && fontStyle == FontStyle::Bold) f = f->bold();
    return f;
}

TextSettings Text::settings() const
{
    TextSettings s;
    s.font = ResolvedFont();
    s.fontSize = fontSize;
    s.lineSpacing = lineSpacing;
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    return s;
}

float Text::preferredWidth() const
{
    TextSettings s = settings();
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    // With wrapping and truncation off, the width does not depend on the rectangle, so an empty
    // one will do.
    return TextLayout::Build(text, s, Rect(), color).width;
}

float Text::preferredHeight() const
{
    TextSettings s = settings();
    s.verticalOverflow = VerticalWrapMode::Overflow;
    // Wraps at the current rectangle's width, so set the width before asking for the height.
    return TextLayout::Build(text, s, rectTransform() ? rectTransform()->rect() : Rect(), color).height;
}

TextLayout Text::Layout() const
{
    return TextLayout::Build(text, settings(), rectTransform() ? rectTransform()->rect() : Rect(), color);
}

const Texture* Text::mainTexture() const
{
    Font* f = ResolvedFont();
    return f ? f->texture() : nullptr;
}

void Text::PopulateQuads(std::vector<UIQuad>& out) const
{
    TextLayout layout = Layout();
    if (layout.glyphs.empty()) return;
    // Local units to distance-field alpha: a base pixel of the font is 0.5 / SDF_PADDING.
    const float perUnit = fontSize > 0 ? (Font::BASE_SIZE / fontSize) * (0.5f / Font::SDF_PADDING) : 0;
    const float maxWidth = MAX_OUTLINE * fontSize;
    const float reach = FIELD_REACH * fontSize;
    // Outline widths are limited relative to the font size, because the distance field holds a
    // fixed margin around a glyph.
    float outline = std::clamp(outlineWidth, 0.0f, maxWidth);
    if (outline > 0) {
        // Screen pixels per local unit: a canvas scaled down (a wide window's column) thins the outline
        // to where its anti-aliased edge is all there is of it.
        const float pixels = transform()->TransformVector(Vector3(0, 1, 0)).magnitude();
        // Example: at half scale, the minimum in pixels needs twice as many local units. The
        // result may exceed maxWidth, up to reach. A transform scaled to zero skips the division.
        if (pixels > 0) outline = std::min(std::max(outline, MIN_OUTLINE_PIXELS / pixels), reach);
    }
    // Softness gets what the outline leaves of maxWidth. The inner max matters because a widened
    // outline can make the difference negative, and clamp needs an upper bound not below the lower
    // one.
    const float soft = std::clamp(shadowSoftness, 0.0f, std::max(0.0f, maxWidth - outline));
    auto copies = [&](Color tint, Vector2 offset, float dilate, float softness) {
        for (UIQuad q : layout.glyphs) {
            for (Vector2& p : q.positions)
                p += offset;
            // Multiplying the alphas fades outline and shadow along with the text: a tint of 0.8
            // on glyphs of 0.5 gives 0.4.
            q.color = tint.WithAlpha(tint.a * q.color.a);
            q.edgeDilate = dilate;
            q.edgeSoftness = softness;
            out.push_back(q);
        }
    };
    // Under the glyphs, back to front: the shadow, then the outline, each one the glyphs grown.
    if (shadowColor.a > 0) copies(shadowColor, shadowDistance, outline * perUnit, soft * perUnit);
    // The shadow above is grown by the same width, so it matches the outlined shape.
    if (outline > 0 && outlineColor.a > 0) copies(outlineColor, Vector2(0, 0), outline * perUnit, 0);
    out.insert(out.end(), layout.glyphs.begin(), layout.glyphs.end());
}

void Text::Fields(FieldVisitor& v)
{
    // The override replaces the base version, so without this call the base's fields would not be
    // visited.
    Graphic::Fields(v);
    v("text", text);
    v("font", font);
    v("fontSize", fontSize, FieldMeta::Range(1));
    v("fontStyle", fontStyle);
    v("lineSpacing", lineSpacing);
    v("alignment", alignment);
    v("horizontalOverflow", horizontalOverflow);
    v("verticalOverflow", verticalOverflow);
    v("outlineWidth", outlineWidth, FieldMeta::Range(0));
    v("outlineColor", outlineColor);
    v("shadowColor", shadowColor);
    v("shadowDistance", shadowDistance);
    v("shadowSoftness", shadowSoftness, FieldMeta::Range(0));
}

} // namespace Engine
