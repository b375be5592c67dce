#pragma once

#include "engine/base/Math.h"
#include "engine/content/ContentError.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class Texture2D;

/// A picture for UI images: a rectangle of a texture page in a sprite atlas, with borders for nine-slice
/// panels. Sprites are assets: `Assets::Get<Sprite>("sprites/coin")` loads "content/sprites/coin.png" or,
/// failing that, generates the sprite that "content/sprites/coin.json" describes
/// (`{"generator": "roundedRect", "size": 128, "radius": 40, "border": 48}`).
class Sprite
{
public:
    std::string name;
    /// The atlas page; shared by many sprites.
    Texture2D* texture = nullptr;
    /// Pixel rectangle in the page (origin bottom left).
    Rect textureRect;
    /// Nine-slice borders in pixels: left, bottom, right, top.
    Vector4 border;
    Vector2 pivot = Vector2(0.5f, 0.5f);
    /// Texture pixels per reference pixel times 100 (100: one texture pixel per UI unit at native size).
    float pixelsPerUnit = 100;

    /// Size in pixels.
    Vector2 size() const { return textureRect.size(); }
    /// textureRect in 0..1 texture coordinates.
    Rect uvRect() const;
    /// The page with this sprite's pixels made: a generated sprite is drawn into its page the first time
    /// it is drawn. Renderers take the texture through here.
    Texture2D* PreparedTexture() const;
};

/// An RGBA8 picture in memory, rows bottom to top.
struct SpriteImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    SpriteImage() = default;
    SpriteImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
    void Set(int x, int y, Color c);
    Color Get(int x, int y) const;
};

/// Packs sprites into 1024 x 1024 texture pages (rows of similar height, 2 pixels of padding filled with the
/// edge pixels, so that filtering never reads a neighbour). A picture larger than a page gets a page of its
/// own. Adding a name twice returns the sprite added first.
class SpriteAtlas
{
public:
    static constexpr int ATLAS_PAGE_SIZE = 1024;
    static constexpr int PADDING = 2;

    SpriteAtlas();
    ~SpriteAtlas();
    SpriteAtlas(const SpriteAtlas&) = delete;
    SpriteAtlas& operator=(const SpriteAtlas&) = delete;

    /// Copies the picture into a page; none for an empty picture.
    std::optional<Sprite> Add(const std::string& name, const SpriteImage& image, Vector4 border = {});
    /// Keeps room in a page for a width x height picture that `draw` makes the first time the sprite is
    /// drawn (`Sprite::PreparedTexture`) or its page's pixels are read; none for an empty size. The
    /// picture lands where `Add` would have put it, so the pages come out the same.
    std::optional<Sprite> AddLater(const std::string& name, int width, int height,
                                   std::function<SpriteImage()> draw, Vector4 border = {});
    int pageCount() const { return static_cast<int>(pages_.size()); }
    Texture2D* page(int i) const;

    /// The atlas the sprite assets go into.
    static SpriteAtlas& Default();

private:
    struct Page;
    /// The sprite added under the name before, if any.
    const Sprite* Find(const std::string& name) const;
    /// Room for a width x height picture (padding added): its page and the padded corner.
    Page* Reserve(int width, int height, int& x, int& y);
    Sprite Record(const std::string& name, Page* page, int x, int y, int width, int height, Vector4 border);
    std::vector<std::unique_ptr<Page>> pages_;
    std::vector<Sprite> added_;
};

/// Sprites drawn by code: panels, shapes and the game's icons. Icons are white (tinted by the image colour)
/// unless they say otherwise, with anti-aliased edges.
namespace SpriteGenerator {
/// A rounded rectangle, `size` pixels square, with corner `radius`; its border is the radius, so that it
/// slices into panels of any size.
SpriteImage RoundedRect(int size, float radius);
SpriteImage Circle(int size);
/// A ring whose line is `thickness` pixels wide.
SpriteImage Ring(int size, float thickness);
/// One of the icons: "coin" (gold), "target", "warning" (yellow with a dark mark), "hand", "play", "store",
/// "lock", "video", "close". Empty (0 x 0) for an unknown name.
SpriteImage Icon(const std::string& name, int size);
struct Generated
{
    SpriteImage image;
    Vector4 border;
};
/// A checked description, not drawn yet: the picture's size and borders, and what draws it.
struct Planned
{
    int width = 0;
    int height = 0;
    Vector4 border;
    std::function<SpriteImage()> draw;
};
/// Reads and checks a description as FromDescription does, with the same errors, leaving the drawing for
/// later: everything the drawing needs (a model's meshes and colours) is read now.
std::optional<Planned> Plan(const nlohmann::json& description, std::string& error);
/// The sprite a JSON object describes: {"generator": "roundedRect" | "circle" | "ring" | "icon" | "model",
/// "size": px, "radius": px, "thickness": px, "icon": name, "prefab": name, "yaw": deg, "pitch": deg,
/// "locked": bool}; "model" draws the meshes of a prefab (see ModelIcon), "locked" turns an icon or a model
/// into a dark silhouette with a lock. The message says what is wrong.
std::optional<Generated> FromDescription(const nlohmann::json& description, std::string& error);
} // namespace SpriteGenerator

} // namespace Engine
