#pragma once

#include "engine/content/Registry.h"
#include "engine/scene/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace Engine {

/// The tints a button gives its target graphic.
struct ColorBlock
{
    Color normalColor = Color::white();
    Color pressedColor = Color(0.784f, 0.784f, 0.784f, 1);
    Color disabledColor = Color(0.784f, 0.784f, 0.784f, 0.502f);
    float colorMultiplier = 1;
    float fadeDuration = 0.1f; // seconds, unscaled

    void Fields(FieldVisitor& v)
    {
        v("normalColor", normalColor);
        v("pressedColor", pressedColor);
        v("disabledColor", disabledColor);
        v("colorMultiplier", colorMultiplier, FieldMeta::Range(1, 5));
        v("fadeDuration", fadeDuration, FieldMeta::Range(0));
    }
};

/// A clickable element: it tints its target graphic while pressed and while not interactable, and invokes
/// `onClick` (then the authored `onClickActions`) when the pointer goes down and up on it without a drag.
/// It reacts only while `interactable`, enabled, and every canvas group above is interactable.
class Button : public Behaviour,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler
{
public:
    bool interactable = true;
    /// The graphic that shows the state; by default the graphic on the button's object.
    Ref<Graphic> targetGraphic;
    ColorBlock colors;
    /// Listeners added by code.
    Event<> onClick;
    /// Calls authored in content ("onClick": [{"target": "", "component": "UIStorePage", "method":
    /// "CloseButton"}]).
    ActionList onClickActions;

    /// Interactable, enabled and not switched off by a canvas group above.
    bool IsInteractable() const;
    /// Sets interactable and shows it.
    void SetInteractable(bool value);
    bool isPressed() const { return pressed_; }
    /// Clicks from code, as the pointer would (nothing when not interactable).
    void Press();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void Fields(FieldVisitor& v) override;

private:
    Graphic* Target() const;
    /// Tints the target for the current state.
    void ShowState(bool instant);
    bool pressed_ = false;
    int shownState_ = -1;
};

} // namespace Engine
