/*
 * Keeps a picture's pixels in CPU memory, has them painted on demand and copies them to an OpenGL
 * texture when one is asked for. Painters wait in waiting_ until their pixels are needed: pixel
 * access runs all of them, Prepare those under an area, GetNativeTexture those marked onUpload,
 * MakeNext the oldest. These paths meet in PaintWaiting, which raises version_ after each painter,
 * and GetNativeTexture uploads again when its copy has another version. A rectangle queued without
 * onUpload needs Prepare before GetNativeTexture to show up. The generators at the end compute
 * their pictures in such painters.
 */
#include "engine/render/Texture.h"

#include "engine/base/Log.h"
#include "engine/base/Vector.h"
#include "engine/render/internal/GpuResources.h"

#include <epoxy/gl.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Engine {

namespace {
uint8_t ToByte(float v)
{
    // Rounds to nearest instead of truncating: 0.5 gives 127.5 and so 128. Values outside 0..1 are
    // clamped first, as the cast would wrap them.
    return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f));
}
} // namespace

Texture2D::Texture2D(int width, int height, Color fill)
{
    // A size of zero or less becomes 1, so there is at least one pixel and the clamping in
    // GetPixel has a valid range.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
    uint8_t c[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4)
        std::memcpy(&pixels_[i], c, 4);
}

Texture2D::Texture2D(int width, int height, Painter paint) : Texture2D(width, height, Color::clear())
{
    // Covers the clamped size, not the arguments. With onUpload set, the painter runs on the first
    // upload even if nobody calls Prepare.
    PaintLater(0, 0, width_, height_, std::move(paint), true);
}

Texture2D::~Texture2D()
{
    // LazyContent holds a plain pointer to this texture while painters wait, so it must be dropped
    // before the memory goes.
    LazyContent::Remove(this);
}

void Texture2D::PaintLater(int x, int y, int width, int height, Painter paint, bool onUpload)
{
    if (!paint) return;
    waiting_.push_back({x, y, width, height, std::move(paint), onUpload});
    LazyContent::Add(this);
}

void Texture2D::PaintWaiting(const std::function<bool(const Waiting&)>& chosen) const
{
    // A painter writes through SetPixel and pixels(), which must not start the other painters.
    if (painting_ || waiting_.empty()) return;
    painting_ = true;
    // Goes by index because a painter may call PaintLater, which can reallocate the list; a
    // rectangle added that way is appended and still visited by this loop.
    for (size_t i = 0; i < waiting_.size();) {
        if (!chosen(waiting_[i])) {
            ++i;
            continue;
        }
        // The painter is moved out and its entry erased before the call, so it runs once and no
        // reference into the list is held meanwhile. After the erase, i already points at the next
        // entry.
        Painter paint = std::move(waiting_[i].paint);
        waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
        paint(const_cast<Texture2D&>(*this));
        // Makes an uploaded copy out of date, so the next GetNativeTexture sends the pixels again.
        ++version_;
    }
    painting_ = false;
    if (waiting_.empty()) LazyContent::Remove(const_cast<Texture2D*>(this));
}

void Texture2D::PaintAllWaiting() const
{
    // Pixel calls run per pixel: the common case, nothing waiting, costs one test.
    if (!waiting_.empty()) PaintWaiting([](const Waiting&) { return true; });
}

void Texture2D::Prepare(const Rect& area) const
{
    // Every sprite and image asks before each draw: a finished page costs one test.
    if (waiting_.empty()) return;
    // The rectangles are half open, so touching edges do not count: a picture at x 0 with width 64
    // is left waiting when the area starts at x 64.
    PaintWaiting([&area](const Waiting& w) {
        return w.x < area.xMax() && area.x < w.x + w.width && w.y < area.yMax() && area.y < w.y + w.height;
    });
}

bool Texture2D::MakeNext()
{
    if (waiting_.empty() || painting_) return false;
    // The oldest rectangle alone: the list closes up as it goes, so count rather than compare places.
    bool taken = false;
    // exchange returns the old value, so the test is true for the first entry and false for the
    // rest.
    PaintWaiting([&taken](const Waiting&) { return !std::exchange(taken, true); });
    return true;
}

std::vector<uint8_t>& Texture2D::pixels()
{
    // Waiting painters run before the caller gets the buffer; otherwise they could later paint
    // over what the caller wrote.
    PaintAllWaiting();
    return pixels_;
}

const std::vector<uint8_t>& Texture2D::pixels() const
{
    PaintAllWaiting();
    return pixels_;
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path)
{
    int w = 0, h = 0, channels = 0;
    // stb_image delivers the top row first; flipping puts the bottom row first, the order
    // glTexImage2D expects. The last argument of stbi_load forces four channels, so the copy below
    // matches the RGBA buffer whatever the file holds.
    stbi_set_flip_vertically_on_load(1);
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        Log::Error("[Render]: cannot read image '" + path + "': " + stbi_failure_reason());
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>(w, h);
    std::memcpy(texture->pixels().data(), data, texture->pixels().size());
    stbi_image_free(data);
    return texture;
}

const std::shared_ptr<Texture2D>& Texture2D::white()
{
    static const std::shared_ptr<Texture2D> texture = std::make_shared<Texture2D>(1, 1, Color::white());
    return texture;
}

void Texture2D::SetPixel(int x, int y, Color c)
{
    // Writes outside the picture are dropped, whereas GetPixel clamps to the nearest edge pixel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Older painters go first so that they cannot overwrite this pixel later. Inside a painter
    // this does nothing, since painting_ is set.
    PaintAllWaiting();
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

Color Texture2D::GetPixel(int x, int y) const
{
    PaintAllWaiting();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

uint32_t Texture2D::GetNativeTexture() const
{
    if (!Internal::GLDevice::available()) return 0;
    // Must come before the version test, because painting raises version_. Other rectangles stay
    // unpainted and are uploaded as they are.
    if (!waiting_.empty()) PaintWaiting([](const Waiting& w) { return w.onUpload; });
    if (gpu_ && gpu_->generation == Internal::GLDevice::generation() && gpu_->version == version_) {
        return gpu_->texture;
    }
    // A texture name belongs to the GL device generation it was made in; after a change of
    // generation a new one is created and filled from the CPU pixels.
    if (!gpu_ || gpu_->generation != Internal::GLDevice::generation()) {
        gpu_ = std::make_unique<Internal::GpuTexture>();
        gpu_->generation = Internal::GLDevice::generation();
        glGenTextures(1, &gpu_->texture);
    }
    glBindTexture(GL_TEXTURE_2D, gpu_->texture);
    // Rows are tightly packed. The setting is global GL state: with 8 left from elsewhere, rows of
    // an odd width would be read 4 bytes out of step.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Reads pixels_ directly, as pixels() would start every painter still waiting.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    // The mipmap filter below is chosen only when the levels are generated; a texture lacking
    // levels its filter needs is incomplete and does not sample properly.
    bool mip = filterMode == FilterMode::Bilinear && width_ > 1 && height_ > 1;
    if (mip) glGenerateMipmap(GL_TEXTURE_2D);
    GLint minFilter =
        filterMode == FilterMode::Point ? GL_NEAREST : (mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
    GLint wrap = wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gpu_->version = version_;
    return gpu_->texture;
}

namespace TextureGenerator {

namespace {
// Coverage of a signed distance (pixels) for a one-pixel soft edge.
float Cover(float distance)
{
    // Negative distances are inside: -0.5 or less gives 1, the edge itself 0.5, and 0.5 or more
    // gives 0.
    return Mathf::Clamp01(0.5f - distance);
}

float Segment(Vector2 p, Vector2 a, Vector2 b)
{
    Vector2 pa = p - a, ba = b - a;
    // Clamping h makes distances past the ends count from the end points. The floor on the divisor
    // lets a segment of no length act as a point.
    float h = Mathf::Clamp01(Vector2::Dot(pa, ba) / std::max(Vector2::Dot(ba, ba), 1e-6f));
    return (pa - ba * h).magnitude();
}

// Distance to an arc of a circle centred at c, between angles a0 and a1 (radians, counter-clockwise).
float Arc(Vector2 p, Vector2 c, float radius, float a0, float a1)
{
    // The arc is approximated by 24 chords. For the smile in a 128 pixel face (radius 25.6, span
    // 0.7 pi) a chord strays from the circle by only about 0.03 pixels.
    float best = 1e9f;
    const int steps = 24;
    for (int i = 0; i < steps; ++i) {
        float t0 = a0 + (a1 - a0) * i / steps, t1 = a0 + (a1 - a0) * (i + 1) / steps;
        Vector2 p0 = c + Vector2(std::cos(t0), std::sin(t0)) * radius;
        Vector2 p1 = c + Vector2(std::cos(t1), std::sin(t1)) * radius;
        best = std::min(best, Segment(p, p0, p1));
    }
    return best;
}

Color Over(Color under, Color over, float coverage)
{
    // Source-over blending with straight alpha. Dividing by outA keeps the colour at full
    // strength: opaque ink at coverage 0.5 over clear stays ink colour with alpha 0.5. The early
    // return avoids dividing by zero.
    float a = over.a * coverage;
    float outA = a + under.a * (1 - a);
    if (outA <= 1e-6f) return Color::clear();
    Color c = (over * a + under * (under.a * (1 - a))) * (1.0f / outA);
    c.a = outA;
    return c;
}
} // namespace

// The pictures are painted when first drawn or read: materials name them long before anything shows them.
std::shared_ptr<Texture2D> SoftCircle(int size)
{
    return std::make_shared<Texture2D>(size, size, [size](Texture2D& t) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Takes the pixel centre and maps the picture to -1..1, so the result is symmetric
                // for odd and even sizes.
                Vector2 p((x + 0.5f) / size * 2 - 1, (y + 0.5f) / size * 2 - 1);
                float d = p.magnitude();
                float a = Mathf::Clamp01(1.0f - d);
                // Smoothstep of the linear falloff: at d 0.75, a is 0.25 and the alpha about 0.16.
                // The colour stays white even at alpha 0, so filtering blends no dark fringe in.
                t.SetPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
            }
        }
    });
}

std::shared_ptr<Texture2D> Sparkle(int size)
{
    return std::make_shared<Texture2D>(size, size, [size](Texture2D& t) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                Vector2 p((x + 0.5f) / size * 2 - 1, (y + 0.5f) / size * 2 - 1);
                // The product ax * ay is zero on the axes and grows quickly off them, which leaves
                // thin rays: (0.5, 0) gives 0.65 but (0.5, 0.5) gives 0. The glow ends at a radius
                // of about 0.45.
                float ax = std::fabs(p.x), ay = std::fabs(p.y);
                // Four thin rays and a round glow in the middle.
                float star = Mathf::Clamp01(1.0f - (ax * ay * 14.0f + (ax + ay) * 0.7f));
                float glow = Mathf::Clamp01(1.0f - p.magnitude() * 2.2f);
                t.SetPixel(x, y, Color(1, 1, 1, std::max(star, glow)));
            }
        }
    });
}

namespace {
// Computes each pixel on its own, layering rim, skin, eyes, mouth with brows, then tears. Lengths
// are fractions of size and y points up, so the face looks alike at any size.
void PaintFace(Texture2D& t, const std::string& expression, int size)
{
    float s = static_cast<float>(size);
    Vector2 c(s * 0.5f, s * 0.5f);
    float r = s * 0.46f;
    Color skin = Color(1.0f, 0.84f, 0.2f);
    if (expression == "angry") skin = Color(1.0f, 0.45f, 0.25f);
    if (expression == "sad") skin = Color(0.6f, 0.75f, 1.0f);
    if (expression == "dead") skin = Color(0.75f, 0.75f, 0.75f);
    if (expression == "poop") skin = Color(0.55f, 0.35f, 0.2f);
    const Color ink(0.18f, 0.1f, 0.05f);
    const Color tear(0.3f, 0.65f, 1.0f);
    // Half the width of a stroke, as it is subtracted from the distance to the centre line. It is
    // also the rim's width: radius plus rim is 0.495 of the size, just inside the picture.
    float line = s * 0.035f;
    Vector2 le(c.x - s * 0.16f, c.y + s * 0.08f), re(c.x + s * 0.16f, c.y + s * 0.08f);

    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Vector2 p(x + 0.5f, y + 0.5f);
            float dc = (p - c).magnitude() - r;
            Color col = Over(Color::clear(), ink, Cover(dc - line));
            col = Over(col, skin, Cover(dc));
            // Eyes.
            if (expression == "dead") {
                for (Vector2 e : {le, re}) {
                    float d1 = Segment(p, e + Vector2(-1, -1) * s * 0.06f, e + Vector2(1, 1) * s * 0.06f);
                    float d2 = Segment(p, e + Vector2(-1, 1) * s * 0.06f, e + Vector2(1, -1) * s * 0.06f);
                    col = Over(col, ink, Cover(std::min(d1, d2) - line));
                }
            } else {
                for (Vector2 e : {le, re})
                    col = Over(col, ink, Cover((p - e).magnitude() - s * 0.055f));
            }
            // Brows and mouth.
            float mouth = 1e9f;
            Vector2 m(c.x, c.y - s * 0.14f);
            if (expression == "happy" || expression == "poop") {
                // Angles from 1.15 pi to 1.85 pi pass the bottom of the circle, which makes a
                // smile; the 0.2 pi to 0.8 pi used further down pass the top and make a frown.
                mouth = Arc(p, m + Vector2(0, s * 0.08f), s * 0.2f, Mathf::PI * 1.15f, Mathf::PI * 1.85f);
            } else if (expression == "dead") {
                mouth = Segment(p, m + Vector2(-s * 0.14f, 0), m + Vector2(s * 0.14f, 0));
            } else {
                mouth = Arc(p, m - Vector2(0, s * 0.12f), s * 0.17f, Mathf::PI * 0.2f, Mathf::PI * 0.8f);
            }
            if (expression == "angry") {
                // Angry brows slope down towards the nose; the sad and crying ones below rise
                // towards it.
                float b1 =
                    Segment(p, le + Vector2(-s * 0.09f, s * 0.14f), le + Vector2(s * 0.07f, s * 0.07f));
                float b2 =
                    Segment(p, re + Vector2(s * 0.09f, s * 0.14f), re + Vector2(-s * 0.07f, s * 0.07f));
                // Taking the minimum joins brows and mouth into one shape, inked in a single pass.
                mouth = std::min({mouth, b1, b2});
            } else if (expression == "sad" || expression == "cry") {
                float b1 =
                    Segment(p, le + Vector2(-s * 0.08f, s * 0.08f), le + Vector2(s * 0.06f, s * 0.13f));
                float b2 =
                    Segment(p, re + Vector2(s * 0.08f, s * 0.08f), re + Vector2(-s * 0.06f, s * 0.13f));
                mouth = std::min({mouth, b1, b2});
            }
            col = Over(col, ink, Cover(mouth - line));
            if (expression == "cry") {
                for (Vector2 e : {le, re}) {
                    // The radius is already subtracted here, so Cover takes d as it is.
                    float d = Segment(p, e - Vector2(0, s * 0.07f), e - Vector2(0, s * 0.3f)) - s * 0.035f;
                    col = Over(col, tear, Cover(d));
                }
            }
            t.SetPixel(x, y, col);
        }
    }
}
} // namespace

std::shared_ptr<Texture2D> Face(const std::string& expression, int size)
{
    static const char* KNOWN[] = {"happy", "angry", "sad", "cry", "dead", "poop"};
    // A name handled only in PaintFace is refused here, and one listed only here would get the
    // default skin and a frown.
    if (std::find(std::begin(KNOWN), std::end(KNOWN), expression) == std::end(KNOWN)) return nullptr;
    // The painter runs later, so it holds its own copy of the expression.
    return std::make_shared<Texture2D>(size, size,
                                       [expression, size](Texture2D& t) { PaintFace(t, expression, size); });
}

std::shared_ptr<Texture2D> ByName(const std::string& name)
{
    if (name == "softCircle") return SoftCircle();
    if (name == "sparkle") return Sparkle();
    // rfind from position 0 is a prefix test. "face:sad" passes on "sad"; "face:" alone passes an
    // empty name, for which Face returns null.
    if (name.rfind("face:", 0) == 0) return Face(name.substr(5));
    return nullptr;
}

} // namespace TextureGenerator

} // namespace Engine
