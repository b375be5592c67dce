#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace Engine {
class Canvas;
class GraphicRaycaster;
} // namespace Engine

namespace Lumora {

/// The base of every page: a full-screen canvas of its own inside the main canvas, shown and hidden with its
/// own animation. A page is shown while `IsPageDisplayed` is true and its canvas is on.
///
/// The page framework (`UIController`) calls, in this order: `CacheComponents` when it registers the page,
/// `Initialise` and `DisableCanvas` when the scene starts (every page starts hidden), then
/// `PlayShowAnimation` and `EnableCanvas` for every show and `PlayHideAnimation` for every hide.
class UIPage : public Engine::Behaviour
{
public:
    /// Finds the canvas and the raycaster on the page's own object.
    void CacheComponents();
    /// Counts the page as shown and switches its canvas on.
    void EnableCanvas();
    /// Counts the page as hidden, switches its canvas off and gives the game page its input back.
    void DisableCanvas();

    /// Sets up the page's widgets once per scene.
    virtual void Initialise() = 0;
    /// Starts the show animation; does nothing when the page is already shown.
    virtual void PlayShowAnimation() = 0;
    /// Starts the hide animation; the page decides whether it reports back through
    /// UIController::OnPageClosed.
    virtual void PlayHideAnimation() = 0;
    /// Hides at once, without animation.
    virtual void Unload();

    bool IsPageDisplayed() const { return isPageDisplayed; }
    void SetPageDisplayed(bool value) { isPageDisplayed = value; }
    /// The page's canvas, or null before CacheComponents (or when the page has none).
    Engine::Canvas* Canvas() const { return canvas.Get(); }
    /// The receiver of the page's touches, or null.
    Engine::GraphicRaycaster* GraphicRaycaster() const { return graphicRaycaster.Get(); }

protected:
    /// Switches the canvas alone, leaving `isPageDisplayed` as it is (the pages' own animations).
    void SetCanvasEnabled(bool value);

    bool isPageDisplayed = false;
    Engine::Ref<Engine::Canvas> canvas;
    Engine::Ref<Engine::GraphicRaycaster> graphicRaycaster;
};

} // namespace Lumora
