/*
 * Turns the primary pointer's state into handler calls on UI objects. Process does the work once
 * per frame, for whichever caller comes first, and runs down, move, up and scroll in that order. A
 * raycast over the elements from CanvasSystem::Collect finds the graphic hit, and the event goes
 * to the nearest object at or above it with a usable handler. data_ carries a press from down to
 * release, including its press and drag targets. Handlers may destroy objects, so those targets
 * are kept as Refs and fetched again after calls into handlers.
 */
#include "engine/ui/EventSystem.h"

#include "engine/content/FieldVisitor.h"
#include "engine/content/Registry.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Graphic.h"

namespace Engine {

REGISTER_COMPONENT(GraphicRaycaster);
REGISTER_COMPONENT(EventSystem);

namespace {
EventSystem* currentSystem = nullptr;

// Components that are not Behaviours always count as usable. The check must come before the
// static_cast, which is valid only for a Behaviour.
bool Usable(Component* c)
{
    if (!c->IsBehaviour()) return true;
    return static_cast<Behaviour*>(c)->isActiveAndEnabled();
}

/// The first object from go upwards with a usable component implementing I.
template <class I> GameObject* FindHandler(GameObject* go)
{
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        for (const auto& c : t->gameObject()->components()) {
            if (dynamic_cast<I*>(c.get()) && c->IsAlive() && Usable(c.get())) return t->gameObject();
        }
    }
    return nullptr;
}

/// Calls f on every usable I of the object.
template <class I, class F> void Execute(GameObject* go, F&& f)
{
    if (!go) return;
    // The handlers are gathered before the first call, since a handler may add or remove
    // components and so disturb a loop over the object's own list. Usability is therefore judged
    // once, before any of them runs.
    std::vector<I*> handlers;
    for (const auto& c : go->components())
        if (auto* h = dynamic_cast<I*>(c.get()); h && c->IsAlive() && Usable(c.get())) handlers.push_back(h);
    Ref<GameObject> alive(go);
    for (I* h : handlers) {
        if (!alive) return; // a handler destroyed the object
        f(*h);
    }
}

// One buffer for every raycast; its contents hold only until the next one refills it.
std::vector<CanvasElement>& SharedElements()
{
    static std::vector<CanvasElement> elements;
    return elements;
}
} // namespace

void GraphicRaycaster::Awake()
{
    RectTransform* rt = RectTransform::Require(*this);
    // The first raycaster to wake on an object takes the slot, and OnDestroy clears it only if
    // this one holds it.
    if (!rt->ui.raycaster) rt->ui.raycaster = this;
}

void GraphicRaycaster::OnDestroy()
{
    if (RectTransform* rt = AsRectTransform(transform()); rt && rt->ui.raycaster == this)
        rt->ui.raycaster = nullptr;
}

void GraphicRaycaster::IgnorePressesFor(float seconds)
{
    // Called at 10 s with 0.5, this swallows presses before 10.5. A press at 10.3 is swallowed and
    // PointerDown moves the end to 10.8, using the quiet time stored here.
    ignorePressesUntil = Time::unscaledTime + seconds;
    ignoreQuietTime = seconds;
}

bool GraphicRaycaster::IgnoresPresses() const
{
    return Time::unscaledTime < ignorePressesUntil;
}

EventSystem* EventSystem::current()
{
    return currentSystem;
}

namespace {
// Whether a point lands on an element that takes pointer events.
/// The raycaster on the object or above it that swallows presses for now, or null.
GraphicRaycaster* IgnoringRaycaster(const GameObject* go)
{
    // Climbs past the nearest canvas, so a deaf page also silences the canvases nested in it.
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        const RectTransform* rt = AsRectTransform(t);
        GraphicRaycaster* raycaster = rt ? rt->ui.raycaster : nullptr;
        if (raycaster && raycaster->isActiveAndEnabled() && raycaster->IgnoresPresses()) return raycaster;
    }
    return nullptr;
}

bool Hits(const CanvasElement& e, Vector2 point)
{
    // The cheap flag and clip tests come first, and the graphic's own Raycast runs only for
    // candidates that pass them.
    if (!e.raycaster || !e.raycaster->isActiveAndEnabled()) return false;
    if (!e.graphic->raycastTarget || !e.blocksRaycasts) return false;
    if (e.clipped && !e.clipRect.Contains(point)) return false;
    return e.graphic->Raycast(point);
}
} // namespace

void EventSystem::RaycastAll(Vector2 point, std::vector<RaycastResult>& results)
{
    results.clear();
    std::vector<CanvasElement>& elements = SharedElements();
    CanvasSystem::Collect(elements);
    // Elements are in draw order, so walking backwards yields the frontmost first; the index
    // doubles as the result's order.
    for (int i = static_cast<int>(elements.size()) - 1; i >= 0; --i) {
        const CanvasElement& e = elements[i];
        if (Hits(e, point)) results.push_back({e.graphic, e.graphic->gameObject(), i});
    }
}

GameObject* EventSystem::RaycastTop(Vector2 point)
{
    std::vector<CanvasElement>& elements = SharedElements();
    CanvasSystem::Collect(elements);
    for (int i = static_cast<int>(elements.size()) - 1; i >= 0; --i) {
        if (Hits(elements[i], point)) return elements[i].graphic->gameObject();
    }
    return nullptr;
}

bool EventSystem::IsPointerOverGameObject()
{
    return RaycastTop(Input::pointerPosition()) != nullptr;
}

bool EventSystem::IsPointerDownTakenByUI()
{
    EventSystem* es = current();
    if (!es) return false;
    // Game code may ask before this component's Update has run, so the frame's events are sent
    // first; otherwise the answer would be the previous frame's.
    es->Process();
    return es->downTaken_;
}

void EventSystem::OnEnable()
{
    // The system enabled last wins. Disabling an older one leaves the current one in place.
    currentSystem = this;
}

void EventSystem::OnDisable()
{
    if (currentSystem == this) currentSystem = nullptr;
}

void EventSystem::Update()
{
    Process();
}

void EventSystem::Fields(FieldVisitor& v)
{
    v("pixelDragThreshold", pixelDragThreshold, FieldMeta::Range(0));
}

void EventSystem::Process()
{
    if (processedFrame_ == Time::frameCount) return;
    // Marked before any handler runs, so a handler that asks IsPointerDownTakenByUI does not start
    // a second pass.
    processedFrame_ = Time::frameCount;
    downTaken_ = false;
    const Vector2 position = Input::pointerPosition();
    // Down comes before up so that a tap that starts and ends within one frame still gives a full
    // click. PointerDown sets lastPosition_, so no move follows in the same frame.
    if (Input::GetPointerDown()) PointerDown(position);
    if (pressed_ && position != lastPosition_) PointerMove(position);
    // A pointer that is no longer held also ends the press, even if no up was reported for it.
    if (pressed_ && (Input::GetPointerUp() || !Input::GetPointer())) PointerUp(position);
    lastPosition_ = position;
    if (Input::mouseScrollDelta() != Vector2::zero()) Scroll(position, Input::mouseScrollDelta());
}

void EventSystem::Scroll(Vector2 position, Vector2 delta)
{
    GameObject* hit = RaycastTop(position);
    // A canvas that is deaf to presses for now is deaf to the wheel too.
    if (!hit || IgnoringRaycaster(hit)) return;
    GameObject* target = FindHandler<IScrollHandler>(hit);
    if (!target) return;
    // Its own record: a drag or press under way keeps its data.
    PointerEventData wheel;
    wheel.position = position;
    wheel.scrollDelta = delta;
    wheel.pointerCurrentRaycast = hit;
    Execute<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(wheel); });
}

void EventSystem::PointerDown(Vector2 position)
{
    data_ = PointerEventData();
    data_.position = position;
    data_.pressPosition = position;
    data_.eligibleForClick = true;
    lastPosition_ = position;
    // Set even when nothing is hit, so that the release still runs and resets the data.
    pressed_ = true;

    GameObject* hit = RaycastTop(position);
    data_.pointerCurrentRaycast = hit;
    if (!hit) return;
    if (GraphicRaycaster* deaf = IgnoringRaycaster(hit)) {
        // Taken, so the game does not treat it as a tap either, and never a click on release. A player still
        // tapping away keeps the canvas deaf until the taps pause.
        deaf->ignorePressesUntil = Time::unscaledTime + deaf->ignoreQuietTime;
        downTaken_ = true;
        data_.eligibleForClick = false;
        return;
    }
    // OnPointerDown may destroy the hit object; the check after the calls then stops the search
    // for click and drag targets.
    Ref<GameObject> hitRef(hit);

    bool gameArea = false;
    GameObject* downTarget = FindHandler<IPointerDownHandler>(hit);
    Execute<IPointerDownHandler>(downTarget, [&](IPointerDownHandler& h) {
        h.OnPointerDown(data_);
        gameArea |= h.IsGameTouchArea();
    });
    // A hit with no down handler at all still counts as taken, so a plain raycast target shields
    // the game from taps. One game touch area among the handlers is enough to let the tap through.
    downTaken_ = !gameArea;
    if (!hitRef) return;
    // An object that handles only clicks becomes the press target when nothing takes the down, so
    // it can still match at release.
    data_.pointerPress = downTarget ? downTarget : FindHandler<IPointerClickHandler>(hit);
    if (GameObject* drag = FindHandler<IDragHandler>(hit)) {
        data_.pointerDrag = drag;
        Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnInitializePotentialDrag(data_); });
    }
}

void EventSystem::PointerMove(Vector2 position)
{
    data_.delta = position - lastPosition_;
    data_.position = position;
    GameObject* drag = data_.pointerDrag.Get();
    if (!drag) return;
    if (!data_.dragging) {
        // Measured from where the press began, not from the last frame, so slow drags add up. With
        // a threshold of 10, a move of (6, 8) has length 10 and starts the drag.
        if ((position - data_.pressPosition).magnitude() < static_cast<float>(pixelDragThreshold)) return;
        data_.dragging = true;
        data_.eligibleForClick = false;
        // The press ends when a drag of something else begins.
        if (GameObject* press = data_.pointerPress.Get(); press && press != drag) {
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
            // Without the reset, PointerUp would send this object a second OnPointerUp.
            data_.pointerPress.Reset();
        }
        Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnBeginDrag(data_); });
    }
    // Fetched again because OnBeginDrag may have destroyed the object. The frame that begins a
    // drag also sends its first OnDrag.
    if (GameObject* d = data_.pointerDrag.Get())
        Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::PointerUp(Vector2 position)
{
    data_.position = position;
    pressed_ = false;
    GameObject* press = data_.pointerPress.Get();
    if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    // Read again, as OnPointerUp may have destroyed the object. A click also needs the release to
    // land on something whose nearest click handler is the pressed object.
    press = data_.pointerPress.Get();
    if (press && data_.eligibleForClick && FindHandler<IPointerClickHandler>(RaycastTop(position)) == press)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    // dragging is set just before OnBeginDrag is sent, so a press that never passed the threshold
    // gets no OnEndDrag.
    if (data_.dragging) {
        if (GameObject* d = data_.pointerDrag.Get())
            Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnEndDrag(data_); });
    }
    data_ = PointerEventData();
}

} // namespace Engine
