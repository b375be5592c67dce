/*
 * Loads TrueType fonts and packs their glyphs as distance fields into one atlas texture per font.
 * Place fixes a glyph's metrics and its slot in the atlas; BakeSlot renders the pixels, either at
 * once or later from the waiting list in unbaked_. GetGlyph bakes a waiting glyph the moment it is
 * asked for, and MakeNext bakes all that remain. The font stays registered with LazyContent while
 * glyphs wait and removes itself when the last one is baked. DecodeUtf8 supplies the code points
 * that text is looked up by.
 */
#include "engine/ui/Font.h"

#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Texture.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <iterator>

namespace Engine {

struct Font::Face
{
    // stb_truetype keeps a pointer into these bytes in info, so they must live and stay unchanged
    // as long as the face is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

Font::~Font()
{
    // LazyContent was given a raw pointer to this font, which must not outlive it.
    LazyContent::Remove(this);
}

Result<std::unique_ptr<Font>> Font::Load(const std::string& path)
{
    // A read error (a folder named as the font, say) is a content error, not an exception.
    std::string error;
    std::optional<std::vector<uint8_t>> bytesRead = DataFolder::ReadFile(path, &error);
    if (!bytesRead) return ContentError{path, "", "font file cannot be read: " + error};
    auto font = std::unique_ptr<Font>(new Font());
    font->face_ = std::make_unique<Face>();
    font->face_->data.assign(bytesRead->begin(), bytesRead->end());
    const unsigned char* bytes = font->face_->data.data();
    int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    if (font->face_->data.size() < 12 || offset < 0 || !stbtt_InitFont(&font->face_->info, bytes, offset))
        return ContentError{path, "", "not a TrueType font"};
    font->name = path;
    // Sizes mean the em square, so a 40 px label is as large as in other tools.
    font->scale_ = stbtt_ScaleForMappingEmToPixels(&font->face_->info, BASE_SIZE);
    // stb reports these in the font's own units; scale_ turns them into pixels at BASE_SIZE.
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font->face_->info, &ascent, &descent, &gap);
    font->ascent_ = ascent * font->scale_;
    font->descent_ = descent * font->scale_;
    font->lineGap_ = gap * font->scale_;
    // White with zero alpha: BakeSlot stores the distance in alpha, so texels without a glyph
    // count as far outside.
    font->texture_ = std::make_unique<Texture2D>(ATLAS_SIZE, ATLAS_SIZE, Color(1, 1, 1, 0));
    // Places and metrics now, in the order the page always had; the distance fields when first drawn.
    for (uint32_t c = 32; c < 127; ++c)
        font->Place(c, false);
    // The pointer stays valid after the return, because moving the unique_ptr does not move the
    // font.
    if (!font->unbaked_.empty()) LazyContent::Add(font.get());
    return font;
}

Font* Font::Default()
{
    return Assets::Get<Font>("fonts/DejaVuSans");
}

const Font::Glyph& Font::GetGlyph(uint32_t codepoint)
{
    auto it = glyphs_.find(codepoint);
    // A character not seen before is placed and baked in one go, as the caller is about to draw
    // it.
    if (it == glyphs_.end()) return Place(codepoint, true);
    if (!unbaked_.empty()) BakeWaiting(codepoint);
    return it->second;
}

void Font::BakeWaiting(uint32_t codepoint)
{
    auto it = unbaked_.find(codepoint);
    if (it == unbaked_.end()) return;
    // Copied, because the erase below destroys the entry it comes from.
    const Slot slot = it->second;
    unbaked_.erase(it);
    BakeSlot(slot);
    if (unbaked_.empty()) LazyContent::Remove(this);
}

bool Font::MakeNext()
{
    if (unbaked_.empty()) return false;
    // The rest of the page at once: one upload instead of one per glyph.
    while (!unbaked_.empty())
        BakeWaiting(unbaked_.begin()->first);
    return true;
}

void Font::BakeSlot(const Slot& slot)
{
    // The outline sits at 128 and the value reaches 0 at SDF_PADDING pixels outside it. A padding
    // of 8, for example, would make each pixel of distance worth 16.
    const float pixelDistScale = 128.0f / SDF_PADDING;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&face_->info, scale_, slot.index, SDF_PADDING, 128, pixelDistScale,
                                           &w, &h, &xoff, &yoff);
    // Place reserved the slot from its own calculation of the box. A bitmap of another size would
    // spill into neighbouring glyphs, so it is not copied.
    if (sdf && w == slot.width && h == slot.height) {
        // The bitmap's rows run top down; the atlas bottom up, so the glyph's top row goes highest.
        std::vector<uint8_t>& px = texture_->pixels();
        for (int y = 0; y < h; ++y) {
            // With slot.y = 20 and h = 10, bitmap row 0 lands on atlas row 29 and row 9 on row 20.
            int ay = slot.y + (h - 1 - y);
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[(static_cast<size_t>(ay) * ATLAS_SIZE + slot.x + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = sdf[y * w + x];
            }
        }
        texture_->Apply();
    }
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
}

float Font::Kerning(uint32_t left, uint32_t right) const
{
    // The left character fills the upper 32 bits, so the order of the pair matters: "AV" and "VA"
    // get separate entries.
    const uint64_t key = (static_cast<uint64_t>(left) << 32) | right;
    auto it = kerning_.find(key);
    if (it != kerning_.end()) return it->second;
    float k =
        stbtt_GetCodepointKernAdvance(&face_->info, static_cast<int>(left), static_cast<int>(right)) * scale_;
    // Pairs without kerning are stored as 0 too, so the font tables are searched once per pair.
    kerning_.emplace(key, k);
    return k;
}

const Font::Glyph& Font::Place(uint32_t codepoint, bool bake)
{
    stbtt_fontinfo& info = face_->info;
    int index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
    // Glyph index 0 means the font lacks the character. Leaving out U+FFFD and '?' ends the
    // recursion: if even those are missing, they are placed with glyph 0 itself.
    if (index == 0 && codepoint != 0xFFFD && codepoint != '?') {
        // Missing characters show the replacement glyph (or a question mark).
        const uint32_t stand = stbtt_FindGlyphIndex(&info, 0xFFFD) ? 0xFFFD : '?';
        auto known = glyphs_.find(stand);
        const Glyph& replacement = known != glyphs_.end() ? known->second : Place(stand, bake);
        if (bake) BakeWaiting(stand);
        // Drawing the stand-in through this character bakes it too.
        if (auto waiting = unbaked_.find(stand); waiting != unbaked_.end())
            unbaked_[codepoint] = waiting->second;
        return glyphs_[codepoint] = replacement;
    }
    Glyph g;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
    g.advance = advance * scale_;

    // The distance field's box, as stbtt_GetGlyphSDF works it out: the glyph's pixel box grown by the
    // padding.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&info, index, scale_, scale_, 0.0f, 0.0f, &x0, &y0, &x1, &y1);
    // Characters without an outline, such as a space, take no atlas room: they keep their advance
    // and stay invisible.
    if (scale_ != 0 && x0 != x1 && y0 != y1) {
        const int w = x1 - x0 + 2 * SDF_PADDING, h = y1 - y0 + 2 * SDF_PADDING;
        const int xoff = x0 - SDF_PADDING, yoff = y0 - SDF_PADDING;
        // Glyphs fill rows from left to right, and a new row starts above the tallest glyph of the
        // last one. The extra 1 keeps an empty texel between neighbours, so that filtering does
        // not mix them. In an atlas 512 wide, a glyph of width 20 at x = 500 would need 521 and so
        // wraps.
        if (cursorX_ + w + 1 > ATLAS_SIZE) {
            cursorX_ = 0;
            cursorY_ += rowHeight_ + 1;
            rowHeight_ = 0;
        }
        // When the atlas is full the glyph still gets its advance, so the text around it keeps its
        // spacing. The result is stored below, so the warning is not repeated for each use.
        if (cursorY_ + h + 1 > ATLAS_SIZE) {
            Log::Warning("Font '" + name + "': glyph atlas is full; character " + std::to_string(codepoint) +
                         " is not drawn.");
        } else {
            const Slot slot{index, cursorX_, cursorY_, w, h};
            if (bake)
                BakeSlot(slot);
            else
                unbaked_[codepoint] = slot;
            // Texture coordinates are fractions of the atlas, while the box is in pixels around
            // the pen with y up. A yoff of -30 with h = 40 puts the box's bottom at -10 and its
            // top at 30.
            const float size = static_cast<float>(ATLAS_SIZE);
            g.uv = Rect(cursorX_ / size, cursorY_ / size, w / size, h / size);
            // stb's offsets are from the pen to the bitmap's top left with y down.
            g.box = Rect(static_cast<float>(xoff), static_cast<float>(-(yoff + h)), static_cast<float>(w),
                         static_cast<float>(h));
            g.visible = true;
            cursorX_ += w + 1;
            rowHeight_ = std::max(rowHeight_, h);
        }
    }
    return glyphs_[codepoint] = g;
}

Font* Font::bold()
{
    if (!boldLooked_) {
        // Set before the search, so a font with no bold file costs one look at the disk and not
        // one per call. The font itself is then returned, so callers never get null.
        boldLooked_ = true;
        std::string assetName = Assets::NameOf<Font>(this);
        if (!assetName.empty() && assetName.find("-Bold") == std::string::npos &&
            std::filesystem::exists(Assets::PathOf(assetName + "-Bold.ttf"))) {
            bold_ = Assets::Get<Font>(assetName + "-Bold");
        }
    }
    return bold_ ? bold_ : this;
}

// Malformed input never stops the decoding: each bad byte gives one U+FFFD and the scan resumes at
// the next byte. A text cut off after E2 82 therefore yields two of them.
std::vector<uint32_t> DecodeUtf8(const std::string& text)
{
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        uint32_t cp = c;
        if (c >= 0x80) {
            // The lead byte's high bits tell how many bytes follow, and its low bits start the
            // code point. For E2 82 AC, cp goes from 0x02 to 0x82 to 0x20AC, the euro sign.
            if ((c & 0xE0) == 0xC0) {
                extra = 1;
                cp = c & 0x1F;
            } else if ((c & 0xF0) == 0xE0) {
                extra = 2;
                cp = c & 0x0F;
            } else if ((c & 0xF8) == 0xF0) {
                extra = 3;
                cp = c & 0x07;
            } else {
                // A continuation byte with no lead before it, or a byte from F8 up, cannot start a
                // character.
                extra = -1;
            }
        }
        bool ok = extra >= 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= n || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

namespace {
// The static object's constructor registers the loader during program start-up, so Assets::Get can
// turn a font's asset name into its .ttf file.
struct FontLoaderRegistrar
{
    FontLoaderRegistrar()
    {
        Assets::RegisterLoader<Font>(
            [](const std::string& name) { return Font::Load(Assets::PathOf(name + ".ttf").string()); });
    }
} fontLoaderRegistrar;
} // namespace

} // namespace Engine
