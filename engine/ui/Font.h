#pragma once

#include "engine/base/Math.h"
#include "engine/content/ContentError.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

class Texture2D;

/// A TrueType font turned into signed-distance-field glyphs, so that one atlas draws crisp text at any size.
///
/// Glyphs are rasterised at `BASE_SIZE` pixels with `SDF_PADDING` pixels of distance around them, into one
/// texture page; printable ASCII is baked when the font loads, other characters on first use. Metrics are
/// in pixels at the base size; scale by fontSize / BASE_SIZE.
///
/// Fonts are assets: `Assets::Get<Font>("fonts/DejaVuSans")` reads "content/fonts/DejaVuSans.ttf".
class Font
{
public:
    static constexpr float BASE_SIZE = 48; // em size in pixels of the baked glyphs
    static constexpr int SDF_PADDING = 6;
    static constexpr int ATLAS_SIZE = 1024;

    struct Glyph
    {
        Rect uv;  // in the atlas, 0..1, origin bottom left
        Rect box; // quad relative to the pen on the baseline (y up), padding included, base pixels
        float advance = 0;
        bool visible = false; // false for spaces and missing bitmaps
    };

    ~Font();
    /// Reads a TTF file; the error says why it cannot be used.
    static Result<std::unique_ptr<Font>> Load(const std::string& path);
    /// The game's font (fonts/DejaVuSans), loaded on first use; null (logged) when it is missing.
    static Font* Default();

    std::string name;
    /// Above the baseline, below it (negative) and the gap between lines, base pixels.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineGap() const { return lineGap_; }
    float lineHeight() const { return ascent_ - descent_ + lineGap_; }

    /// The glyph of a code point; a missing character gives the font's replacement glyph.
    const Glyph& GetGlyph(uint32_t codepoint);
    /// Extra advance between two characters, base pixels.
    float Kerning(uint32_t left, uint32_t right) const;
    Texture2D* texture() const { return texture_.get(); }
    /// The bold face that goes with this one (fonts/NAME-Bold), or this font when there is none.
    Font* bold();

private:
    Font() = default;
    const Glyph& Bake(uint32_t codepoint);

    struct Face;
    std::unique_ptr<Face> face_;
    std::unique_ptr<Texture2D> texture_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    mutable std::unordered_map<uint64_t, float> kerning_; // pairs looked up so far
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    float scale_ = 1; // font units to base pixels
    int cursorX_ = 0, cursorY_ = 0, rowHeight_ = 0;
    Font* bold_ = nullptr;
    bool boldLooked_ = false;
};

/// Decodes UTF-8 into code points (invalid bytes become U+FFFD).
std::vector<uint32_t> DecodeUtf8(const std::string& text);

} // namespace Engine
