#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace Engine {

class GameObject;
class Graphic;

/// What a handler is told about the pointer.
struct PointerEventData
{
    Vector2 position;      // screen pixels, origin bottom left
    Vector2 pressPosition; // where the pointer went down
    Vector2 delta;         // movement since the last frame, screen pixels
    Vector2 scrollDelta;   // the mouse wheel's turn in this frame, notches (Input::mouseScrollDelta)
    /// The graphic that was hit (the event may be handled by an object above it).
    Ref<GameObject> pointerCurrentRaycast;
    /// The object that took the pointer-down.
    Ref<GameObject> pointerPress;
    /// The object being dragged.
    Ref<GameObject> pointerDrag;
    bool dragging = false;
    /// Still a click when released (cleared once a drag begins).
    bool eligibleForClick = false;
};

/// Receives the pointer going down on its object (or on a raycast target below it).
class IPointerDownHandler
{
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
    /// A full-screen touch area that hands its taps to the game: a pointer-down it takes still counts as a
    /// tap for the game (`EventSystem::IsPointerDownTakenByUI` stays false).
    virtual bool IsGameTouchArea() const { return false; }
};
/// Receives the pointer going up after it went down on this object.
class IPointerUpHandler
{
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
/// Receives a click: down and up on the same object without a drag in between.
class IPointerClickHandler
{
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
/// Receives the mouse wheel turned while the pointer is over its object (or a raycast target below it).
class IScrollHandler
{
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& eventData) = 0;
};
/// Receives drags that start on its object (scroll views).
class IDragHandler
{
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
    virtual void OnDrag(PointerEventData& eventData) = 0;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
    /// Called at pointer-down on a possible drag target (a scroll view stops its inertia).
    virtual void OnInitializePotentialDrag(PointerEventData&) {}
};

/// Lets the pointer hit the graphics of the canvas on its object. Switched off, that canvas ignores the
/// pointer (what is behind it can be hit).
class GraphicRaycaster : public Behaviour
{
public:
    /// Until this moment (unscaled seconds, as Time::unscaledTime) a press that starts on this canvas or one
    /// inside it is swallowed: it still hides what is behind, but reaches no handler and clicks nothing when
    /// it is released, however late. A page that has just appeared sets it against stray taps.
    double ignorePressesUntil = 0;
    /// How long a swallowed press keeps the canvas deaf after it (seconds of real time), so that a burst of
    /// taps is swallowed whole and only a press after a quiet moment counts. Set by IgnorePressesFor.
    float ignoreQuietTime = 0;

    /// Swallows the presses that start in the next `seconds` of real time, and every press that follows a
    /// swallowed one within `seconds`.
    void IgnorePressesFor(float seconds);
    /// A press starting now would be swallowed.
    bool IgnoresPresses() const;

    void Awake() override;
    void OnDestroy() override;
};

/// One hit of a raycast.
struct RaycastResult
{
    Graphic* graphic = nullptr;
    GameObject* gameObject = nullptr;
    int order = 0; // draw order; higher is in front
};

/// Sends the primary pointer's events to the UI: pointer-down to the topmost raycast target under it (and up
/// its parents to the first handler), up and click to the object that took the down, drags to the first
/// drag handler above the pressed target once the pointer moves more than `pixelDragThreshold`. A press
/// on a canvas whose raycaster ignores presses for now (`GraphicRaycaster::ignorePressesUntil`) is taken
/// by the UI and goes nowhere. A turn of the mouse wheel goes to the first scroll handler above the
/// topmost raycast target under the pointer, pressed or not.
///
/// The events are sent once per frame, before the first caller needs them: at this component's Update, or
/// earlier when game code asks `IsPointerDownTakenByUI` or `IsPointerOverGameObject`. One instance per
/// scene is used (`current`).
class EventSystem : public Behaviour
{
public:
    /// Pointer travel before a press becomes a drag, screen pixels.
    int pixelDragThreshold = 10;

    static EventSystem* current();

    /// The raycast targets under a screen point, topmost first (canvases with a raycaster only; targets below
    /// a non-blocking canvas group or outside their clipping are skipped).
    static void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results);
    /// The topmost raycast target under the point, or null.
    static GameObject* RaycastTop(Vector2 screenPoint);

    /// The pointer is over a UI raycast target now.
    static bool IsPointerOverGameObject();
    /// This frame's pointer-down landed on the UI, so the game must not treat it as a tap (a game touch
    /// area does not count).
    static bool IsPointerDownTakenByUI();

    /// Sends this frame's events now if that has not happened yet.
    void Process();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Fields(FieldVisitor& v) override;

private:
    void PointerDown(Vector2 position);
    void PointerMove(Vector2 position);
    void PointerUp(Vector2 position);
    void Scroll(Vector2 position, Vector2 delta);

    int processedFrame_ = -1;
    bool downTaken_ = false;
    bool pressed_ = false;
    Vector2 lastPosition_;
    PointerEventData data_;
    std::vector<CanvasElement> elements_;
};

} // namespace Engine
