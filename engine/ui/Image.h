#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/ui/Graphic.h"
#include "engine/render/Sprite.h"

#include <memory>

namespace Engine {

/// A sprite (or, without one, a plain colour) filling the rectangle.
class Image : public Graphic
{
public:
    enum class Type
    {
        Simple,
        Sliced,
        Filled
    };
    enum class FillMethod
    {
        Horizontal,
        Vertical,
        Radial360
    };
    /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    using FillOrigin = int;

    Sprite* sprite = nullptr;
    Type type = Type::Simple; // "imageType" in content
    /// Simple: keep the sprite's aspect ratio, centred in the rectangle.
    bool preserveAspect = false;
    /// Sliced: draw the centre part.
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Radial360;
    FillOrigin fillOrigin = 0;
    /// Filled: the shown part, 0..1.
    float fillAmount = 1;
    /// Radial: the fill grows clockwise.
    bool fillClockwise = true;

    /// Sizes the rectangle to the sprite's pixels.
    void SetNativeSize();

    const Texture* mainTexture() const override;
    void PopulateQuads(std::vector<UIQuad>& out) const override;
    void Fields(FieldVisitor& v) override;
};

/// A texture (for example a render texture a camera draws into) filling the rectangle.
class RawImage : public Graphic
{
public:
    /// Kept alive while shown (a preview camera's render texture).
    std::shared_ptr<Texture> texture;
    /// The part of the texture shown, 0..1.
    Rect uvRect = Rect(0, 0, 1, 1);

    const Texture* mainTexture() const override { return texture.get(); }
    void PopulateQuads(std::vector<UIQuad>& out) const override;
    void Fields(FieldVisitor& v) override;
};

} // namespace Engine

REGISTER_ENUM_NAMES(Engine::Image::Type, "Simple", "Sliced", "Filled")
REGISTER_ENUM_NAMES(Engine::Image::FillMethod, "Horizontal", "Vertical", "Radial360")
