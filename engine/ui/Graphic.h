#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawList.h"

#include <vector>

namespace Engine {

class Canvas;

/// Base of everything a canvas draws (images, raw images, texts). A graphic fills its RectTransform; it
/// must sit below a Canvas to be drawn or hit.
///
/// The drawn colour is `color` times the tint a button gives it times the alpha of the canvas groups above.
/// A graphic with `raycastTarget` is what pointer events hit: the topmost one under the pointer receives
/// them, even when it is fully transparent.
class Graphic : public Behaviour
{
public:
    Color color = Color::white();
    /// Pointer events hit this graphic (and bubble up to its parents' handlers).
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    /// The nearest canvas above (or on) this object; null when there is none.
    Canvas* canvas() const;

    /// Multiplier set by buttons for their press and disabled looks (not authored).
    Color tintColor() const;
    /// Fades the tint to `target` over `duration` seconds of unscaled time (0: at once).
    void CrossFadeColor(Color target, float duration);

    /// The texture the quads sample; null for a plain colour.
    virtual const Texture* mainTexture() const { return nullptr; }
    virtual UIQuadMode quadMode() const { return UIQuadMode::Textured; }
    /// Appends this graphic's quads in its local rectangle space, with `color` applied.
    virtual void PopulateQuads(std::vector<UIQuad>& out) const = 0;
    /// True when the screen point hits this graphic (its rectangle by default).
    virtual bool Raycast(Vector2 screenPoint) const;

    void Awake() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& v) override;

private:
    Color tintFrom_ = Color::white();
    Color tintTo_ = Color::white();
    double tintStart_ = 0; // unscaled time the fade began
    float tintDuration_ = 0;
};

/// A drop shadow under the graphic on the same object: its quads again, offset and in one colour.
class Shadow : public Behaviour
{
public:
    Color effectColor = Color(0, 0, 0, 0.5f);
    /// Offset in local units (x right, y up).
    Vector2 effectDistance = Vector2(1, -1);
    /// Multiply the shadow's alpha with the graphic's own.
    bool useGraphicAlpha = true;

    /// Prepends shadow copies of the quads from `first` on.
    void ModifyQuads(std::vector<UIQuad>& quads, size_t first) const;
    void Awake() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& v) override;
};

/// Fades, and switches input for, everything below it.
class CanvasGroup : public Behaviour
{
public:
    /// Multiplies the alpha of every graphic below (and of nested groups' alphas), 0..1.
    float alpha = 1;
    /// Buttons below react to the pointer.
    bool interactable = true;
    /// Graphics below can be hit; false lets the pointer through to what is behind.
    bool blocksRaycasts = true;
    /// Starts a fresh product instead of multiplying with the groups above.
    bool ignoreParentGroups = false;

    void Awake() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& v) override;
};

/// Clips the graphics below it to its rectangle (scroll views), for drawing and for hits.
class RectMask2D : public Behaviour
{
public:
    RectTransform* rectTransform() const;
    void Awake() override;
    void OnDestroy() override;
};

} // namespace Engine
