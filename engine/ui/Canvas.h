#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace Engine {

/// A screen-space overlay canvas: the root of a tree of UI elements drawn over the 3D view.
///
/// A canvas on a root object covers the screen (or the centred column a CanvasScaler's maxAspect leaves of a
/// wider one): its RectTransform is sized to that area divided by the scale factor (from a CanvasScaler on
/// the same object, else 1) and scaled back up, so that its children are laid out in reference pixels while
/// world space is screen pixels. A canvas below another one (a page
/// in the main canvas) is laid out like any element; switching it off hides its elements and stops their
/// pointer events.
///
/// Draw order: root canvases (and nested ones with `overrideSorting`) by `sortingOrder`, lowest first, ties
/// in creation order; inside a canvas, in hierarchy order, parents before children.
class Canvas : public Behaviour
{
public:
    int sortingOrder = 0;
    /// A nested canvas that sorts among the root canvases by its own sortingOrder.
    bool overrideSorting = false;

    bool isRootCanvas() const;
    /// The top canvas of this one's tree.
    Canvas* rootCanvas() const;
    RectTransform* rectTransform() const;
    /// Reference pixels to screen pixels (the root's).
    float scaleFactor() const;

    /// Canvases that start a draw group (root or overrideSorting), active and enabled, in draw order.
    static std::vector<Canvas*> DrawGroups();
    /// Fits every root canvas to the current screen and runs the layout groups; the frame does this by
    /// itself before raycasts and drawing.
    static void ForceUpdateCanvases();

    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void Fields(FieldVisitor& v) override;

    /// Fits a root canvas to the screen (no-op when nothing changed).
    void FitToScreen();

private:
    float scaleFactor_ = 1;
};

/// Sets the scale factor of the root canvas on its object.
class CanvasScaler : public Behaviour
{
public:
    enum class ScaleMode
    {
        ConstantPixelSize,
        ScaleWithScreenSize
    };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    /// The screen size the layout is authored for, in pixels.
    Vector2 referenceResolution = Vector2(1080, 1920);
    /// 0 follows the width, 1 the height, between them a logarithmic blend.
    float matchWidthOrHeight = 0;
    /// ConstantPixelSize: reference pixels per screen pixel.
    float scaleFactor = 1;
    /// The widest the canvas may be (width / height): on a wider screen it covers a centred column of this
    /// aspect, the full height, and the scale factor follows the column. 0: the whole screen.
    float maxAspect = 0;

    /// The scale factor for a screen (or column) of this size.
    float ComputeScaleFactor(float screenWidth, float screenHeight) const;
    /// The part of a screen of this size that the canvas covers, in pixels (origin bottom left).
    Rect ScreenArea(float screenWidth, float screenHeight) const;
    void Fields(FieldVisitor& v) override;
};

} // namespace Engine

REGISTER_ENUM_NAMES(Engine::CanvasScaler::ScaleMode, "ConstantPixelSize", "ScaleWithScreenSize")
