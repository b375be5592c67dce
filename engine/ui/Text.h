#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

#include <string>
#include <vector>

namespace Engine {

enum class TextAnchor
{
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class FontStyle
{
    Normal,
    Bold
};
enum class HorizontalWrapMode
{
    Wrap,
    Overflow
};
enum class VerticalWrapMode
{
    Truncate,
    Overflow
};

/// How a text is set: the settings a label gives, independent of any object (measuring, tests).
struct TextSettings
{
    Font* font = nullptr;
    int fontSize = 14;     // reference pixels from line top to line top at lineSpacing 1 (about)
    float lineSpacing = 1; // multiple of the font's line height
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
};

/// A text set into lines: glyph quads relative to the rectangle, and the measured size.
struct TextLayout
{
    struct Line
    {
        std::string text; // the characters on the line (UTF-8), without the break
        float width = 0;  // reference pixels
        float baseline = 0;
    };
    std::vector<Line> lines;
    std::vector<UIQuad> glyphs;
    float width = 0;  // widest line
    float height = 0; // all lines, before truncation
    bool truncated = false;

    /// Sets `text` into the rectangle: breaks on "\n" and, when wrapping, between words (inside a word
    /// only when it is wider than the line); aligns lines; drops lines below the rectangle when truncating.
    static TextLayout Build(const std::string& text, const TextSettings& settings, Rect rect, Color color);
};

/// A text label drawn with signed-distance-field glyphs, optionally with an outline round them and a soft
/// shadow under them, both made from the glyphs' distance field (so they follow the strokes at any size).
/// Text over the game's world carries an outline: it then reads over any wall, floor or sky.
class Text : public Graphic
{
public:
    /// The widest outline a label may ask for, as a part of the font size.
    static constexpr float MAX_OUTLINE = 0.1f;
    /// Outline and shadow never thinner than this on the screen (where the distance field holds it): a
    /// label drawn small, as in a narrow column of a wide window, keeps a solid ring round its strokes
    /// besides the anti-aliased edge.
    static constexpr float MIN_OUTLINE_PIXELS = 3;
    /// How far the glyphs' distance field reaches, as a part of the font size, less a margin for the
    /// anti-aliased edge: the widest outline drawn.
    static constexpr float FIELD_REACH = 0.2f;

    std::string text;
    /// Null: the game's default font.
    Font* font = nullptr;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    /// Outline round the strokes, local units (reference pixels) at this font size, up to
    /// MAX_OUTLINE x fontSize, and widened to MIN_OUTLINE_PIXELS when drawn smaller; 0: none. Its alpha is
    /// multiplied with the text colour's.
    float outlineWidth = 0;
    Color outlineColor = Color(0, 0, 0, 1);
    /// Shadow of the outlined glyphs, drawn under them; alpha 0: none.
    Color shadowColor = Color(0, 0, 0, 0);
    /// Local units, x right, y up.
    Vector2 shadowDistance = Vector2(0, -4);
    /// Blur of the shadow's edge, local units at this font size (with the outline, up to MAX_OUTLINE x
    /// fontSize).
    float shadowSoftness = 0;

    /// The font actually used (style and default applied).
    Font* ResolvedFont() const;
    TextSettings settings() const;
    /// Width the text needs on one line per paragraph, reference pixels.
    float preferredWidth() const;
    /// Height the text needs at the rectangle's width.
    float preferredHeight() const;
    /// The current layout in the rectangle.
    TextLayout Layout() const;

    const Texture* mainTexture() const override;
    UIQuadMode quadMode() const override { return UIQuadMode::DistanceField; }
    void PopulateQuads(std::vector<UIQuad>& out) const override;
    void Fields(FieldVisitor& v) override;
};

} // namespace Engine

REGISTER_ENUM_NAMES(Engine::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft",
                    "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
REGISTER_ENUM_NAMES(Engine::FontStyle, "Normal", "Bold")
REGISTER_ENUM_NAMES(Engine::HorizontalWrapMode, "Wrap", "Overflow")
REGISTER_ENUM_NAMES(Engine::VerticalWrapMode, "Truncate", "Overflow")
