/*
 * Packs small pictures onto shared texture pages and produces those pictures from image files or
 * short JSON descriptions. LoadSprite chooses the path: a .png is read and painted at once, while
 * a .json goes through Plan, which checks it and returns a size, a border and a draw function.
 * AddLater reserves a padded cell for that size and leaves the draw function waiting on the page
 * until the sprite's texture is prepared. Generated shapes are signed distance functions, combined
 * with one another and blended into the picture by Paint. Pixel rows run from bottom to top, so y
 * points up in the shapes too.
 */
#include "engine/render/Sprite.h"

#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/Registry.h"
#include "engine/render/ModelIcon.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

namespace Engine {

// Converts the pixel rectangle to fractions of the texture: on a page 1024 wide, x 256 and width
// 128 become 0.25 and 0.125. Without a usable texture it returns the full unit square, which also
// avoids dividing by zero.
Rect Sprite::uvRect() const
{
    if (!texture || texture->width() == 0 || texture->height() == 0) return {0, 0, 1, 1};
    float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    return {textureRect.x / w, textureRect.y / h, textureRect.width / w, textureRect.height / h};
}

// Has the texture paint what is waiting inside this sprite's rectangle before handing it out.
// Drawing code that took `texture` directly could meet a cell that is still blank. Null when the
// sprite has no texture.
Texture2D* Sprite::PreparedTexture() const
{
    if (texture) texture->Prepare(textureRect);
    return texture;
}

void SpriteImage::Set(int x, int y, Color c)
{
    // Writes outside the picture are dropped, so shapes may reach past its edge.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // Widening y to size_t first keeps the index arithmetic out of int range limits. Each pixel
    // takes four bytes.
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    // Clamping comes before the conversion, since a value above 1 would not fit in a byte.
    // Rounding goes to the nearest step: 0.5 becomes 128.
    p[0] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.r) * 255));
    p[1] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.g) * 255));
    p[2] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.b) * 255));
    p[3] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.a) * 255));
}

Color SpriteImage::Get(int x, int y) const
{
    // Outside the picture everything reads as fully transparent.
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

// ---- atlas ----

struct SpriteAtlas::Page
{
    std::unique_ptr<Texture2D> texture;
    int size = ATLAS_PAGE_SIZE;
    int shelfY = 0;      // bottom of the open shelf
    int shelfHeight = 0; // tallest picture on it
    int cursorX = 0;

    explicit Page(int s) : texture(std::make_unique<Texture2D>(s, s, Color::clear())), size(s) {}

    /// Reserves w x h pixels (padding included); false when the page is full.
    bool Reserve(int w, int h, int& x, int& y)
    {
        // Refused before the shelf is touched, so an oversized picture leaves the page's layout
        // unchanged.
        if (w > size || h > size) return false;
        // The open shelf has no room to the right, so a new one starts above its tallest picture.
        // With size 1024, cursorX 1000 and w 68, a shelf at 0 of height 40 closes and the next
        // begins at y 40.
        if (cursorX + w > size) {
            shelfY += shelfHeight;
            shelfHeight = 0;
            cursorX = 0;
        }
        // Tested after the shelf change, because it is the new shelf's bottom that has to leave
        // room for h.
        if (shelfY + h > size) return false;
        x = cursorX;
        y = shelfY;
        cursorX += w;
        // The shelf grows with its tallest picture, so the next shelf cannot overlap any of them.
        shelfHeight = std::max(shelfHeight, h);
        return true;
    }
};

// Constructor and destructor are defined here because the page list owns Page objects through
// unique_ptr, which needs the complete type to delete them.
SpriteAtlas::SpriteAtlas() = default;
SpriteAtlas::~SpriteAtlas() = default;

Texture2D* SpriteAtlas::page(int i) const
{
    if (i < 0 || i >= pageCount()) return nullptr;
    return pages_[i]->texture.get();
}

const Sprite* SpriteAtlas::Find(const std::string& name) const
{
    // An empty name matches nothing, so unnamed pictures each get a cell of their own instead of
    // sharing the first one.
    if (name.empty()) return nullptr;
    for (const Sprite& s : added_)
        if (s.name == name) return &s;
    return nullptr;
}

// Finds room for the picture plus padding on all four sides, trying the pages in order and opening
// a new one when none fits. The x and y it returns are the corner of the padded cell, not of the
// picture.
SpriteAtlas::Page* SpriteAtlas::Reserve(int width, int height, int& x, int& y)
{
    const int w = width + 2 * PADDING, h = height + 2 * PADDING;
    for (auto& p : pages_)
        if (p->Reserve(w, h, x, y)) return p.get();
    // A picture larger than the usual page gets a page as large as itself. The reservation on this
    // empty page therefore cannot fail, and its result is not checked.
    pages_.push_back(std::make_unique<Page>(std::max({ATLAS_PAGE_SIZE, w, h})));
    pages_.back()->Reserve(w, h, x, y);
    return pages_.back().get();
}

namespace {
/// Copies the picture to (x, y) of the page with the edge pixels repeated into the padding.
void CopyPadded(Texture2D& page, int x, int y, const SpriteImage& image)
{
    const int pad = SpriteAtlas::PADDING;
    const int w = image.width + 2 * pad, h = image.height + 2 * pad;
    std::vector<uint8_t>& dst = page.pixels();
    const int pageSize = page.width();
    for (int py = 0; py < h; ++py) {
        // Clamping the source position repeats the border pixels. With padding 2 and a picture 4
        // high, the rows 0 to 7 read source rows 0, 0, 0, 1, 2, 3, 3, 3. Filtering at the
        // picture's edge then blends with its own colour and not with a neighbour's.
        int sy = std::clamp(py - pad, 0, image.height - 1);
        for (int px = 0; px < w; ++px) {
            int sx = std::clamp(px - pad, 0, image.width - 1);
            const uint8_t* s = &image.pixels[(static_cast<size_t>(sy) * image.width + sx) * 4];
            uint8_t* d = &dst[(static_cast<size_t>(y + py) * pageSize + (x + px)) * 4];
            std::copy(s, s + 4, d);
        }
    }
    page.Apply();
}
} // namespace

// Builds the sprite for a reserved cell and keeps a copy in the atlas, which is what Find searches
// later. The sprite points at the page's texture without owning it, so the atlas must outlive it.
Sprite SpriteAtlas::Record(const std::string& name, Page* page, int x, int y, int width, int height,
                           Vector4 border)
{
    Sprite sprite;
    sprite.name = name;
    sprite.texture = page->texture.get();
    // Skips the padding, so the sprite shows just the picture's own pixels.
    sprite.textureRect = Rect(static_cast<float>(x + PADDING), static_cast<float>(y + PADDING),
                              static_cast<float>(width), static_cast<float>(height));
    sprite.border = border;
    added_.push_back(sprite);
    return sprite;
}

std::optional<Sprite> SpriteAtlas::Add(const std::string& name, const SpriteImage& image, Vector4 border)
{
    // The name is the identity: a known name returns the earlier sprite, and the new image and
    // border are ignored.
    if (const Sprite* known = Find(name)) return *known;
    // Painted at once, and only this picture: the page's other waiting pictures stay waiting.
    std::optional<Sprite> sprite = AddLater(
        name, image.width, image.height, [image] { return image; }, border);
    if (sprite) sprite->PreparedTexture();
    return sprite;
}

// Reserves the cell and returns a usable sprite now, while `draw` runs when the texture is asked
// to paint that area. Whatever `draw` captures must stay valid until then, so the callers here
// capture by value.
std::optional<Sprite> SpriteAtlas::AddLater(const std::string& name, int width, int height,
                                            std::function<SpriteImage()> draw, Vector4 border)
{
    if (const Sprite* known = Find(name)) return *known;
    // An empty picture is refused before it can take up space on a page.
    if (width <= 0 || height <= 0 || !draw) return std::nullopt;
    int x = 0, y = 0;
    Page* page = Reserve(width, height, x, y);
    // The registered area includes the padding, because CopyPadded writes there as well.
    page->texture->PaintLater(
        x, y, width + 2 * PADDING, height + 2 * PADDING,
        [x, y, width, height, draw = std::move(draw)](Texture2D& target) {
            SpriteImage image = draw();
            // A picture that came out another size than planned would spill into its neighbours.
            if (image.width != width || image.height != height) {
                Log::Error("[Render]: a generated sprite came out " + std::to_string(image.width) + " x " +
                           std::to_string(image.height) + " instead of " + std::to_string(width) + " x " +
                           std::to_string(height));
                // The cell is left as it was; the sprite still exists but shows nothing of this
                // picture.
                return;
            }
            CopyPadded(target, x, y, image);
        },
        false);
    return Record(name, page, x, y, width, height, border);
}

SpriteAtlas& SpriteAtlas::Default()
{
    static SpriteAtlas* atlas = new SpriteAtlas(); // outlives every sprite user, also at exit
    return *atlas;
}

// ---- generator ----

namespace SpriteGenerator {
namespace {
using Sdf = std::function<float(Vector2)>; // signed distance in pixels, negative inside

float Length(Vector2 v)
{
    return v.magnitude();
}

Sdf CircleSdf(Vector2 c, float r)
{
    return [=](Vector2 p) { return Length(p - c) - r; };
}
Sdf BoxSdf(Vector2 c, Vector2 half, float radius)
{
    return [=](Vector2 p) {
        // `half` already includes the rounding: the box is shrunk by the radius here and grown
        // again at the end. With half 10 and radius 4, a point 12 to the right of the centre gives
        // q.x 6, and 6 - 4 is 2 pixels outside.
        Vector2 q(std::fabs(p.x - c.x) - (half.x - radius), std::fabs(p.y - c.y) - (half.y - radius));
        Vector2 outside(std::max(q.x, 0.0f), std::max(q.y, 0.0f));
        // The first term counts outside the shrunken box and the second inside it; one of them is
        // zero at every point.
        return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    };
}
Sdf CapsuleSdf(Vector2 a, Vector2 b, float r)
{
    return [=](Vector2 p) {
        Vector2 pa = p - a, ba = b - a;
        // The nearest point on the segment from a to b, with t held to its ends. The lower bound
        // on the divisor keeps a segment of no length from dividing by zero; it then acts as a
        // circle.
        float t = Mathf::Clamp01(Vector2::Dot(pa, ba) / std::max(Vector2::Dot(ba, ba), 1e-6f));
        return Length(pa - ba * t) - r;
    };
}
/// A convex polygon, counter-clockwise, its corners rounded by `round`.
Sdf PolygonSdf(std::vector<Vector2> v, float round)
{
    return [=](Vector2 p) {
        // Starts far below any real distance, so the first edge replaces it. The largest distance
        // to an edge line wins, which is why the outline has to be convex.
        float d = -1e9f;
        for (size_t i = 0; i < v.size(); ++i) {
            Vector2 a = v[i], b = v[(i + 1) % v.size()];
            Vector2 e = (b - a).normalized();
            Vector2 n(e.y, -e.x); // outward for counter-clockwise corners
            d = std::max(d, Vector2::Dot(p - a, n));
        }
        // Moves each edge outward by `round` pixels, so the painted shape is larger than its
        // corner points suggest.
        return d - round;
    };
}
Sdf RingSdf(Vector2 c, float r, float thickness)
{
    // r is the middle of the band, with half the thickness on either side: r 30 and thickness 8
    // cover 26 to 34.
    return [=](Vector2 p) { return std::fabs(Length(p - c) - r) - thickness * 0.5f; };
}
Sdf Union(Sdf a, Sdf b)
{
    // A point is inside the union when it is inside either shape, so the smaller distance decides.
    return [=](Vector2 p) { return std::min(a(p), b(p)); };
}
Sdf Subtract(Sdf a, Sdf b)
{
    // Negating b turns its inside into its outside; the larger value then keeps what is in a and
    // not in b.
    return [=](Vector2 p) { return std::max(a(p), -b(p)); };
}
Sdf Intersect(Sdf a, Sdf b)
{
    return [=](Vector2 p) { return std::max(a(p), b(p)); };
}
/// The half plane y > h.
Sdf Above(float h)
{
    return [=](Vector2 p) { return h - p.y; };
}

/// Paints a shape over the picture with one-pixel anti-aliasing.
void Paint(SpriteImage& img, const Sdf& shape, Color color)
{
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            // Samples the pixel's centre, hence the added half. A distance of -0.5 or less covers
            // the pixel fully, 0 covers half of it, and 0.5 or more leaves it alone.
            float coverage = Mathf::Clamp01(0.5f - shape({x + 0.5f, y + 0.5f}));
            if (coverage <= 0) continue;
            float a = color.a * coverage;
            Color under = img.Get(x, y);
            // Colours are stored without alpha multiplied in, so the blend is divided by the
            // resulting alpha. White at half coverage over a clear pixel gives alpha 0.5 and
            // colour 0.5 / 0.5 = 1, so edges stay white instead of darkening.
            float outA = a + under.a * (1 - a);
            Color out = outA > 0 ? Color((color.r * a + under.r * under.a * (1 - a)) / outA,
                                         (color.g * a + under.g * under.a * (1 - a)) / outA,
                                         (color.b * a + under.b * under.a * (1 - a)) / outA, outA)
                                 : Color::clear();
            img.Set(x, y, out);
        }
    }
}

/// A point in a unit square scaled to the picture.
struct Unit
{
    float s;
    // Lets the icons be laid out once for every size: at 128 pixels, (0.5, 0.25) becomes (64, 32).
    // The form with one number scales radii and thicknesses.
    Vector2 operator()(float x, float y) const { return {x * s, y * s}; }
    float operator()(float v) const { return v * s; }
};
} // namespace

SpriteImage RoundedRect(int size, float radius)
{
    SpriteImage img(size, size);
    float h = size * 0.5f;
    // The shape is inset by half a pixel so that its smoothed edge stays within the picture.
    // Limiting the radius to the half width turns an overlarge radius into a circle.
    Paint(img, BoxSdf({h, h}, {h - 0.5f, h - 0.5f}, std::min(radius, h - 0.5f)), Color::white());
    return img;
}

SpriteImage Circle(int size)
{
    SpriteImage img(size, size);
    float h = size * 0.5f;
    Paint(img, CircleSdf({h, h}, h - 0.5f), Color::white());
    return img;
}

SpriteImage Ring(int size, float thickness)
{
    SpriteImage img(size, size);
    float h = size * 0.5f;
    // The middle radius is chosen so that the outer edge lands half a pixel inside the picture:
    // size 64 and thickness 8 give 27.5, a band from 23.5 to 31.5.
    Paint(img, RingSdf({h, h}, h - 0.5f - thickness * 0.5f, thickness), Color::white());
    return img;
}

namespace {
// The names Plan accepts and lists in its error. Keep them in step with the branches of Icon: a
// name without a branch would yield an empty picture, and a branch without a name cannot be
// reached through Plan.
const char* const ICON_NAMES[] = {"coin",  "target", "warning", "hand", "play",   "store",
                                  "lock",  "video",  "close",   "cap",  "tophat", "cowboy",
                                  "crown", "gun",    "dice",    "soon", "pause",  "replay"};
} // namespace

// Draws one named icon from shapes placed in a unit square with y up. Separate Paint calls stack,
// later over earlier, and are used where colours differ or parts lie apart. An unknown name gives
// an empty picture.
SpriteImage Icon(const std::string& name, int size)
{
    SpriteImage img(size, size);
    Unit u{static_cast<float>(size)};
    const Color white = Color::white();
    if (name == "coin") {
        // Painted from the back forward: the dark rim, the lighter face, then the ring and bar on
        // top.
        Paint(img, CircleSdf(u(0.5f, 0.5f), u(0.46f)), Color(0.96f, 0.70f, 0.12f));
        Paint(img, CircleSdf(u(0.5f, 0.5f), u(0.38f)), Color(1.0f, 0.82f, 0.25f));
        Paint(img, RingSdf(u(0.5f, 0.5f), u(0.30f), u(0.035f)), Color(0.90f, 0.62f, 0.10f));
        Paint(img, BoxSdf(u(0.5f, 0.5f), u(0.055f, 0.17f), u(0.05f)), Color(0.90f, 0.62f, 0.10f));
    } else if (name == "target") {
        Paint(img, RingSdf(u(0.5f, 0.5f), u(0.33f), u(0.07f)), white);
        const float t = u(0.035f);
        Paint(img, CapsuleSdf(u(0.5f, 0.62f), u(0.5f, 0.95f), t), white);
        Paint(img, CapsuleSdf(u(0.5f, 0.05f), u(0.5f, 0.38f), t), white);
        Paint(img, CapsuleSdf(u(0.05f, 0.5f), u(0.38f, 0.5f), t), white);
        Paint(img, CapsuleSdf(u(0.62f, 0.5f), u(0.95f, 0.5f), t), white);
        Paint(img, CircleSdf(u(0.5f, 0.5f), u(0.05f)), white);
    } else if (name == "warning") {
        Paint(img, PolygonSdf({u(0.08f, 0.12f), u(0.92f, 0.12f), u(0.5f, 0.88f)}, u(0.05f)),
              Color(1.0f, 0.80f, 0.10f));
        const Color mark(0.20f, 0.12f, 0.05f);
        Paint(img, CapsuleSdf(u(0.5f, 0.40f), u(0.5f, 0.64f), u(0.05f)), mark);
        Paint(img, CircleSdf(u(0.5f, 0.25f), u(0.055f)), mark);
    } else if (name == "hand") {
        Sdf finger = CapsuleSdf(u(0.44f, 0.46f), u(0.44f, 0.86f), u(0.08f));
        Sdf palm = BoxSdf(u(0.55f, 0.30f), u(0.21f, 0.19f), u(0.09f));
        Sdf thumb = CapsuleSdf(u(0.34f, 0.30f), u(0.20f, 0.46f), u(0.065f));
        Sdf knuckles = Union(CapsuleSdf(u(0.60f, 0.40f), u(0.60f, 0.50f), u(0.07f)),
                             CapsuleSdf(u(0.73f, 0.36f), u(0.73f, 0.46f), u(0.065f)));
        // Joining the parts before painting gives one coverage per pixel, so no faint seams show
        // where smoothed edges overlap.
        Paint(img, Union(Union(finger, palm), Union(thumb, knuckles)), white);
    } else if (name == "play") {
        Paint(img, PolygonSdf({u(0.30f, 0.20f), u(0.82f, 0.5f), u(0.30f, 0.80f)}, u(0.04f)), white);
    } else if (name == "store") {
        Sdf bag = BoxSdf(u(0.5f, 0.38f), u(0.33f, 0.28f), u(0.07f));
        // The upper half of a ring. Its ends lie at x 0.5 - 0.16 and 0.5 + 0.16, exactly where the
        // legs stand, and the legs' radius is half the ring's thickness, so the pieces meet
        // evenly.
        Sdf handle = Intersect(RingSdf(u(0.5f, 0.64f), u(0.16f), u(0.06f)), Above(u(0.64f)));
        Sdf legs = Union(CapsuleSdf(u(0.34f, 0.58f), u(0.34f, 0.64f), u(0.03f)),
                         CapsuleSdf(u(0.66f, 0.58f), u(0.66f, 0.64f), u(0.03f)));
        Paint(img, Union(bag, Union(handle, legs)), white);
    } else if (name == "lock") {
        Sdf body = BoxSdf(u(0.5f, 0.32f), u(0.31f, 0.24f), u(0.06f));
        Sdf shackle = Union(Intersect(RingSdf(u(0.5f, 0.60f), u(0.18f), u(0.07f)), Above(u(0.60f))),
                            Union(CapsuleSdf(u(0.32f, 0.50f), u(0.32f, 0.60f), u(0.035f)),
                                  CapsuleSdf(u(0.68f, 0.50f), u(0.68f, 0.60f), u(0.035f))));
        Sdf keyhole =
            Union(CircleSdf(u(0.5f, 0.36f), u(0.06f)), BoxSdf(u(0.5f, 0.26f), u(0.025f, 0.08f), u(0.02f)));
        // The keyhole is cut from the body before the shackle is added, and becomes a transparent
        // hole.
        Paint(img, Union(Subtract(body, keyhole), shackle), white);
    } else if (name == "video") {
        Sdf body = BoxSdf(u(0.40f, 0.5f), u(0.30f, 0.22f), u(0.07f));
        Sdf lens = PolygonSdf({u(0.66f, 0.5f), u(0.92f, 0.30f), u(0.92f, 0.70f)}, u(0.03f));
        Paint(img, Union(body, lens), white);
    } else if (name == "close") {
        const float t = u(0.075f);
        Paint(img,
              Union(CapsuleSdf(u(0.22f, 0.22f), u(0.78f, 0.78f), t),
                    CapsuleSdf(u(0.22f, 0.78f), u(0.78f, 0.22f), t)),
              white);
    } else if (name == "cap") {
        Sdf dome = Intersect(CircleSdf(u(0.46f, 0.40f), u(0.30f)), Above(u(0.40f)));
        Sdf brim = CapsuleSdf(u(0.46f, 0.40f), u(0.90f, 0.36f), u(0.05f));
        Paint(img, Union(Union(dome, brim), CircleSdf(u(0.46f, 0.72f), u(0.04f))), white);
    } else if (name == "tophat") {
        Sdf crown = BoxSdf(u(0.5f, 0.55f), u(0.22f, 0.27f), u(0.03f));
        Sdf brim = CapsuleSdf(u(0.16f, 0.26f), u(0.84f, 0.26f), u(0.05f));
        // Cuts a clear band from y 0.325 to 0.395. It is slightly wider than the crown, so it goes
        // right through, and it stays above the brim.
        Paint(img, Subtract(Union(crown, brim), BoxSdf(u(0.5f, 0.36f), u(0.23f, 0.035f), 0)), white);
    } else if (name == "cowboy") {
        Sdf crown = BoxSdf(u(0.5f, 0.50f), u(0.20f, 0.17f), u(0.08f));
        Sdf brim = Union(CapsuleSdf(u(0.16f, 0.34f), u(0.84f, 0.34f), u(0.045f)),
                         Union(CapsuleSdf(u(0.08f, 0.46f), u(0.16f, 0.34f), u(0.04f)),
                               CapsuleSdf(u(0.92f, 0.46f), u(0.84f, 0.34f), u(0.04f))));
        Sdf dent = CapsuleSdf(u(0.5f, 0.68f), u(0.5f, 0.60f), u(0.03f));
        Paint(img, Subtract(Union(crown, brim), dent), white);
    } else if (name == "crown") {
        Sdf band = BoxSdf(u(0.5f, 0.30f), u(0.32f, 0.09f), u(0.02f));
        // Three convex teeth: the distance of one concave outline would be wrong.
        Sdf teeth = Union(PolygonSdf({u(0.18f, 0.36f), u(0.40f, 0.36f), u(0.18f, 0.74f)}, u(0.01f)),
                          Union(PolygonSdf({u(0.36f, 0.36f), u(0.64f, 0.36f), u(0.5f, 0.80f)}, u(0.01f)),
                                PolygonSdf({u(0.60f, 0.36f), u(0.82f, 0.36f), u(0.82f, 0.74f)}, u(0.01f))));
        Paint(img, Union(band, teeth), white);
    } else if (name == "gun") {
        Sdf body = BoxSdf(u(0.44f, 0.58f), u(0.30f, 0.10f), u(0.05f));
        Sdf barrel = CapsuleSdf(u(0.70f, 0.60f), u(0.90f, 0.60f), u(0.05f));
        Sdf grip = PolygonSdf({u(0.16f, 0.18f), u(0.34f, 0.18f), u(0.40f, 0.52f), u(0.22f, 0.52f)}, u(0.03f));
        Sdf tank = CircleSdf(u(0.42f, 0.74f), u(0.09f));
        Paint(img, Union(Union(body, barrel), Union(grip, tank)), white);
    } else if (name == "dice") {
        Sdf cube = BoxSdf(u(0.5f, 0.5f), u(0.36f, 0.36f), u(0.08f));
        Sdf pips = Union(CircleSdf(u(0.32f, 0.68f), u(0.06f)),
                         Union(CircleSdf(u(0.5f, 0.5f), u(0.06f)), CircleSdf(u(0.68f, 0.32f), u(0.06f))));
        // The pips are holes, so whatever lies behind the icon shows through them.
        Paint(img, Subtract(cube, pips), white);
    } else if (name == "pause") {
        Paint(img,
              Union(BoxSdf(u(0.33f, 0.5f), u(0.10f, 0.30f), u(0.04f)),
                    BoxSdf(u(0.67f, 0.5f), u(0.10f, 0.30f), u(0.04f))),
              white);
    } else if (name == "replay") {
        // A ring open at its upper right, with the arrow head at the top end.
        Sdf gap = PolygonSdf({u(0.5f, 0.5f), u(1.0f, 0.55f), u(1.0f, 1.0f), u(0.5f, 1.0f)}, 0);
        Sdf arc = Subtract(RingSdf(u(0.5f, 0.5f), u(0.29f), u(0.09f)), gap);
        // Centred on y 0.79, the top of the ring (0.5 + 0.29), and pointing right into the gap.
        Sdf head = PolygonSdf({u(0.50f, 0.61f), u(0.72f, 0.79f), u(0.50f, 0.97f)}, u(0.02f));
        Paint(img, Union(arc, head), white);
    } else if (name == "soon") {
        Paint(img, RingSdf(u(0.5f, 0.5f), u(0.34f), u(0.07f)), white);
        Paint(img, CapsuleSdf(u(0.5f, 0.5f), u(0.5f, 0.74f), u(0.04f)), white);
        Paint(img, CapsuleSdf(u(0.5f, 0.5f), u(0.66f, 0.42f), u(0.04f)), white);
    } else {
        // Callers can tell an unknown icon by its zero size.
        return {};
    }
    return img;
}

namespace {
/// A locked item: the icon as a faint dark silhouette with a lock over its lower right, so the shape reads.
SpriteImage Locked(const SpriteImage& icon)
{
    // Reads the alpha from `icon` and replaces every colour with one dark blue: an opaque pixel
    // ends at alpha 0.55 and a clear one stays clear.
    SpriteImage out = icon;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.Set(x, y, Color(0.12f, 0.16f, 0.3f, icon.Get(x, y).a * 0.55f));
    int lockSize = out.width / 2;
    SpriteImage lock = Icon("lock", lockSize);
    // The lock fills the lower right quarter: for a 128 pixel icon it covers x 64 to 127 and y 0
    // to 63, since row 0 is the bottom.
    int ox = out.width - lockSize;
    for (int y = 0; y < lockSize; ++y)
        for (int x = 0; x < lockSize; ++x) {
            Color c = lock.Get(x, y);
            // Besides saving work, this keeps `a` above zero for the divisions below.
            if (c.a <= 0) continue;
            Color under = out.Get(ox + x, y);
            float a = c.a + under.a * (1 - c.a);
            out.Set(ox + x, y,
                    Color((c.r * c.a + under.r * under.a * (1 - c.a)) / a,
                          (c.g * c.a + under.g * under.a * (1 - c.a)) / a,
                          (c.b * c.a + under.b * under.a * (1 - c.a)) / a, a));
        }
    return out;
}
} // namespace

// Checks a description in full and returns what is needed to draw it later, without drawing. On
// failure the result is empty and `error` says why.
std::optional<Planned> Plan(const nlohmann::json& d, std::string& error)
{
    if (!d.is_object() || !d.contains("generator") || !d["generator"].is_string()) {
        error = "expected {\"generator\": name, ...}";
        return std::nullopt;
    }
    // A missing key gives the fallback. A wrong value records an error and also returns the
    // fallback, so parsing runs on and the check of `error` further down rejects the description.
    auto number = [&](const char* key, float fallback) {
        if (!d.contains(key)) return fallback;
        if (!d[key].is_number() || !std::isfinite(d[key].get<float>())) {
            error = std::string("'") + key + "' must be a number";
            return fallback;
        }
        return d[key].get<float>();
    };
    const std::string generator = d["generator"].get<std::string>();
    static const std::map<std::string, std::vector<std::string>> KEYS = {
        {"roundedRect", {"generator", "size", "radius", "border"}},
        {"circle", {"generator", "size"}},
        {"ring", {"generator", "size", "thickness"}},
        {"icon", {"generator", "size", "icon", "locked"}},
        {"model", {"generator", "size", "prefab", "yaw", "pitch", "locked"}},
    };
    // An unknown generator is passed over here and rejected by the last branch, which lists the
    // valid names.
    if (auto keys = KEYS.find(generator); keys != KEYS.end()) {
        // The assignment also clears any message the caller left in `error`, which the later
        // checks would otherwise take for a failure.
        error = Internal::UnknownKeyError(d, keys->second);
        if (!error.empty()) return std::nullopt;
    }
    float sizeValue = number("size", 128);
    // The range is tested as a float, because converting an out-of-range float to int is
    // undefined. Fractions are cut off: 200.7 becomes 200.
    int size = sizeValue >= 4 && sizeValue <= 1024 ? static_cast<int>(sizeValue) : 0;
    if (size < 4 || size > 1024) {
        error = "'size' must be between 4 and 1024 pixels";
        return std::nullopt;
    }
    Planned plan;
    plan.width = plan.height = size;
    if (generator == "roundedRect") {
        float radius = number("radius", size * 0.25f);
        // By default the slicing border is the radius rounded up, so the corners stay wholly
        // outside the stretched middle: 10.5 gives 11.
        float border = number("border", std::ceil(radius));
        plan.draw = [size, radius] { return RoundedRect(size, radius); };
        plan.border = {border, border, border, border};
    } else if (generator == "circle") {
        plan.draw = [size] { return Circle(size); };
    } else if (generator == "ring") {
        float thickness = number("thickness", size * 0.1f);
        plan.draw = [size, thickness] { return Ring(size, thickness); };
    } else if (generator == "icon") {
        // A missing or non-text name falls through to the unknown icon error.
        std::string icon = d.contains("icon") && d["icon"].is_string() ? d["icon"].get<std::string>() : "";
        if (std::find(std::begin(ICON_NAMES), std::end(ICON_NAMES), icon) == std::end(ICON_NAMES)) {
            std::string known;
            for (const char* name : ICON_NAMES)
                known += (known.empty() ? "" : ", ") + std::string(name);
            error = "unknown icon '" + icon + "' (" + known + ")";
            return std::nullopt;
        }
        plan.draw = [icon, size] { return Icon(icon, size); };
    } else if (generator == "model") {
        // A thumbnail of a prefab's meshes, so a store item shows what it sells.
        std::string prefab =
            d.contains("prefab") && d["prefab"].is_string() ? d["prefab"].get<std::string>() : "";
        if (prefab.empty()) {
            error = "'prefab' must name the prefab to draw";
            return std::nullopt;
        }
        // The prefab is read now, so a bad one is reported at load time; the drawing itself still
        // waits.
        auto description = Assets::ReadJson(prefab + ".json");
        if (!description) {
            error = "'prefab': cannot read '" + prefab + "'";
            return std::nullopt;
        }
        std::vector<ModelIcon::Part> parts = ModelIcon::PartsOfPrefab(description.value(), error);
        if (parts.empty()) {
            error = prefab + ": " + error;
            return std::nullopt;
        }
        ModelIcon::View view;
        // The view's own defaults serve as the fallbacks.
        view.yaw = number("yaw", view.yaw);
        view.pitch = number("pitch", view.pitch);
        if (!error.empty()) return std::nullopt;
        size_t indices = 0;
        for (const ModelIcon::Part& part : parts)
            indices += part.mesh.indices.size();
        // A triangle takes three indices, so fewer across all parts would draw nothing.
        if (indices < 3) {
            error = prefab + ": the meshes have no triangles";
            return std::nullopt;
        }
        // The parts move into the closure, which keeps the meshes alive until the picture is
        // drawn.
        plan.draw = [parts = std::move(parts), size, view] { return ModelIcon::Draw(parts, size, view); };
    } else {
        error = "unknown generator '" + generator + "' (roundedRect, circle, ring, icon, model)";
        return std::nullopt;
    }
    // Catches the errors that number() recorded in the branches above.
    if (!error.empty()) return std::nullopt;
    // Wraps the finished draw function, whichever generator made it. Locked keeps the picture's
    // size, so the size check in AddLater still holds.
    if ((generator == "icon" || generator == "model") && d.contains("locked") && d["locked"].is_boolean() &&
        d["locked"].get<bool>())
        plan.draw = [draw = std::move(plan.draw)] { return Locked(draw()); };
    return plan;
}

// The immediate form of Plan: it checks the description and draws the picture straight away,
// without the atlas.
std::optional<Generated> FromDescription(const nlohmann::json& d, std::string& error)
{
    std::optional<Planned> plan = Plan(d, error);
    if (!plan) return std::nullopt;
    return Generated{plan->draw(), plan->border};
}
} // namespace SpriteGenerator

// ---- asset loader ----

namespace {
// The .json beside a name has two roles: next to a .png it holds slicing borders, and alone it
// describes a generated picture. The .png is looked for first and wins.
Result<std::unique_ptr<Sprite>> LoadSprite(const std::string& name)
{
    std::filesystem::path png = Assets::PathOf(name + ".png");
    std::error_code ec;
    if (std::filesystem::exists(png, ec)) {
        std::shared_ptr<Texture2D> loaded = Texture2D::Load(png.string());
        if (!loaded) return ContentError{png.string(), "", "cannot read the image"};
        SpriteImage image(loaded->width(), loaded->height());
        image.pixels = loaded->pixels(); // both bottom row first
        Vector4 border;
        // Optional slicing borders beside the picture: "name.json" {"border": [l, b, r, t]}.
        std::filesystem::path metaPath = Assets::PathOf(name + ".json");
        if (std::filesystem::exists(metaPath, ec)) {
            auto meta = Assets::ReadJson(name + ".json");
            if (!meta) return meta.error();
            if (!meta.value().is_object())
                return ContentError{metaPath.string(), "",
                                    "expected {\"border\": [left, bottom, right, top]}"};
            if (std::string unknown = Internal::UnknownKeyError(meta.value(), {"border"}); !unknown.empty())
                return ContentError{metaPath.string(), "", unknown};
            if (auto b = meta.value().find("border"); b != meta.value().end()) {
                ReadContext ctx;
                ctx.file = metaPath.string();
                ctx.path = {"border"};
                try {
                    // Fills the vector from x onward, so x is left, y bottom, z right and w top.
                    Internal::ReadFloats(*b, &border.x, 4, 4, ctx, "[left, bottom, right, top]");
                } catch (const ContentException& e) {
                    // Turns the reader's exception into the error result that the loader returns.
                    return e.error;
                }
            }
        }
        // The atlas copies the pixels onto a page, so the loaded texture can go when this function
        // ends.
        auto sprite = SpriteAtlas::Default().Add(name, image, border);
        if (!sprite) return ContentError{png.string(), "", "empty image"};
        return std::make_unique<Sprite>(*sprite);
    }
    // Tested separately so that a missing sprite is reported as such, and not as unreadable JSON.
    if (!std::filesystem::exists(Assets::PathOf(name + ".json"), ec))
        return ContentError{Assets::PathOf(name).string(), "", "no sprite: neither .png nor .json found"};
    auto json = Assets::ReadJson(name + ".json");
    if (!json) return json.error(); // there, but not readable JSON
    // The description is checked now; the picture is drawn into its page when the sprite is first drawn.
    std::string error;
    auto plan = SpriteGenerator::Plan(json.value(), error);
    if (!plan) return ContentError{Assets::PathOf(name + ".json").string(), "", error};
    auto sprite =
        SpriteAtlas::Default().AddLater(name, plan->width, plan->height, std::move(plan->draw), plan->border);
    if (!sprite) return ContentError{Assets::PathOf(name + ".json").string(), "", "empty sprite"};
    return std::make_unique<Sprite>(*sprite);
}

struct SpriteLoaderRegistrar
{
    // Runs during static initialisation, so the loader is registered without any call from
    // elsewhere.
    SpriteLoaderRegistrar() { Assets::RegisterLoader<Sprite>(&LoadSprite); }
} spriteLoaderRegistrar;
} // namespace

REGISTER_CONTENT_FOLDER("sprites", Sprite);

} // namespace Engine
