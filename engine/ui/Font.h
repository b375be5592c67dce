#pragma once

#include "engine/base/Math.h"
#include "engine/content/ContentError.h"
#include "engine/content/LazyContent.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

class Texture2D;

/// A TrueType font turned into signed-distance-field glyphs, so that one atlas draws crisp text at any size.
///
/// Glyphs are rasterised at `BASE_SIZE` pixels with `SDF_PADDING` pixels of distance around them, into one
/// texture page. Printable ASCII gets its place in the page and its metrics when the font loads, and its
/// distance field the first time the glyph is asked for (or in the frames' warm-up, LazyContent); other
/// characters are placed and baked on first use. Metrics are in pixels at the base size; scale by
/// fontSize / BASE_SIZE.
///
/// Fonts are assets: `Assets::Get<Font>("fonts/DejaVuSans")` reads "content/fonts/DejaVuSans.ttf".
class Font : private LazyContent::Maker
{
public:
    static constexpr float BASE_SIZE = 48; // em size in pixels of the baked glyphs
    // A quarter em of distance: room for an outline that small text still needs a few screen pixels of.
    static constexpr int SDF_PADDING = 12;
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

    /// Glyphs placed in the page whose distance field is still to be baked.
    int waitingGlyphs() const { return static_cast<int>(unbaked_.size()); }

private:
    /// Where a placed glyph's distance field goes in the page.
    struct Slot
    {
        int index = 0; // the glyph in the font file
        int x = 0, y = 0, width = 0, height = 0;
    };

    Font() = default;
    /// Places the glyph and works out its metrics; with `bake` also draws its distance field.
    const Glyph& Place(uint32_t codepoint, bool bake);
    /// Draws the distance field of a placed glyph into the page.
    void BakeSlot(const Slot& slot);
    /// Bakes the glyph if it was placed without its distance field.
    void BakeWaiting(uint32_t codepoint);
    bool MakeNext() override;

    struct Face;
    std::unique_ptr<Face> face_;
    std::unique_ptr<Texture2D> texture_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::unordered_map<uint32_t, Slot> unbaked_;          // by code point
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
