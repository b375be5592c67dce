#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/content/LazyContent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

namespace Internal {
struct GpuTexture;
}

enum class FilterMode
{
    Point,
    Bilinear
};
enum class TextureWrapMode
{
    Repeat,
    Clamp
};

/// Anything a material or a UI quad can sample.
class Texture
{
public:
    virtual ~Texture() = default;
    int width() const { return width_; }
    int height() const { return height_; }
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
    /// The GL texture name, uploading first if needed; 0 headless.
    virtual uint32_t GetNativeTexture() const = 0;

protected:
    int width_ = 0;
    int height_ = 0;
};

/// An RGBA8 image in memory, uploaded to the GPU on first use and after `Apply`.
///
/// Pixels drawn by code can be left to be made on first use (`PaintLater`): the texture keeps the painter
/// of each waiting rectangle and runs it once, when the rectangle is first needed. Any pixel read or write
/// through this class (`pixels`, `GetPixel`, `SetPixel`) makes everything that waits first, so a reader
/// always sees the finished picture.
class Texture2D : public Texture, private LazyContent::Maker
{
public:
    /// Fills a rectangle of the texture through the texture's own pixel calls.
    using Painter = std::function<void(Texture2D& target)>;

    Texture2D(int width, int height, Color fill = Color::white());
    /// A width x height texture whose pixels `paint` makes when they are first needed (uploaded or read).
    Texture2D(int width, int height, Painter paint);
    ~Texture2D() override;
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    /// Loads a PNG/JPEG/TGA file (stb_image). Null and a logged error when it cannot be read.
    static std::shared_ptr<Texture2D> Load(const std::string& path);
    /// A 1 x 1 white texture, the stand-in for "no texture".
    static const std::shared_ptr<Texture2D>& white();

    /// Row 0 is the bottom row, as in GL.
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    /// Raw RGBA bytes, rows bottom to top.
    std::vector<uint8_t>& pixels();
    const std::vector<uint8_t>& pixels() const;
    /// Marks the pixels changed: they go to the GPU before the next draw.
    void Apply() { ++version_; }
    uint32_t GetNativeTexture() const override;

    /// Leaves the pixels of the rectangle (x, y, width, height, in pixels) to `paint`, run the first time
    /// they are needed: `Prepare` of a rectangle that overlaps it, a pixel call of this class, the frames'
    /// warm-up (LazyContent), or, when `onUpload`, the next upload. A texture shared by many pictures (an
    /// atlas page) passes false: its upload must not make every picture at once.
    void PaintLater(int x, int y, int width, int height, Painter paint, bool onUpload);
    /// Makes the waiting pixels of every rectangle that overlaps this one (a sprite about to be drawn).
    void Prepare(const Rect& area) const;
    /// Rectangles whose pixels are still to be made.
    int waitingPaints() const { return static_cast<int>(waiting_.size()); }

private:
    struct Waiting
    {
        int x, y, width, height;
        Painter paint;
        bool onUpload;
    };
    /// Runs the painters chosen, each once; painters themselves write without waiting on the others.
    void PaintWaiting(const std::function<bool(const Waiting&)>& chosen) const;
    void PaintAllWaiting() const;
    bool MakeNext() override;

    mutable std::vector<uint8_t> pixels_;
    mutable uint32_t version_ = 1;
    mutable std::unique_ptr<Internal::GpuTexture> gpu_;
    mutable std::vector<Waiting> waiting_;
    mutable bool painting_ = false;
};

/// Textures drawn by code for effects that have no image file: soft dots, sparkles, emotion faces.
namespace TextureGenerator {
/// A round dot fading to transparent at its rim.
std::shared_ptr<Texture2D> SoftCircle(int size = 64);
/// A four-pointed star, for sparkles and celebration bursts.
std::shared_ptr<Texture2D> Sparkle(int size = 64);
/// A round face with the expression named: "happy", "angry", "sad", "cry", "dead" or "poop".
/// Null for an unknown expression.
std::shared_ptr<Texture2D> Face(const std::string& expression, int size = 128);
/// A texture by content name: "softCircle", "sparkle" or "face:EXPRESSION". Null for an unknown name.
std::shared_ptr<Texture2D> ByName(const std::string& name);
} // namespace TextureGenerator

} // namespace Engine
