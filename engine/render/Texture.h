#pragma once

#include "engine/base/Color.h"

#include <cstdint>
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
class Texture2D : public Texture
{
public:
    Texture2D(int width, int height, Color fill = Color::white());
    ~Texture2D() override;

    /// Loads a PNG/JPEG/TGA file (stb_image). Null and a logged error when it cannot be read.
    static std::shared_ptr<Texture2D> Load(const std::string& path);
    /// A 1 x 1 white texture, the stand-in for "no texture".
    static const std::shared_ptr<Texture2D>& white();

    /// Row 0 is the bottom row, as in GL.
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    /// Raw RGBA bytes, rows bottom to top.
    std::vector<uint8_t>& pixels() { return pixels_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    /// Marks the pixels changed: they go to the GPU before the next draw.
    void Apply() { ++version_; }
    uint32_t GetNativeTexture() const override;

private:
    std::vector<uint8_t> pixels_;
    uint32_t version_ = 1;
    mutable std::unique_ptr<Internal::GpuTexture> gpu_;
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
