/*
 * Turns pointer events into clicks and tints a target graphic to show the normal, pressed or
 * disabled state. Pointer down, pointer up and SetInteractable change the flags and then call
 * ShowState, which starts a colour fade only when the state differs from the one last shown or an
 * instant change is asked for. LateUpdate repeats that check.
 */
#include "engine/ui/Button.h"

#include "engine/scene/GameObject.h"

namespace Engine {

REGISTER_COMPONENT(Button);

namespace {
enum State
{
    NORMAL = 0,
    PRESSED = 1,
    DISABLED = 2
};

/// False when a canvas group above switches interaction off.
bool GroupsAllow(const Transform* t)
{
    // The nearest enabled group decides first: interactable off ends with false,
    // ignoreParentGroups ends with true without looking further up.
    for (; t; t = t->parent()) {
        const RectTransform* rt = AsRectTransform(t);
        CanvasGroup* g = rt ? rt->ui.group : nullptr;
        if (!g || !g->enabled()) continue;
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) return true;
    }
    return true;
}
} // namespace

Graphic* Button::Target() const
{
    return targetGraphic ? targetGraphic.Get() : GetComponent<Graphic>();
}

bool Button::IsInteractable() const
{
    return interactable && isActiveAndEnabled() && GroupsAllow(transform());
}

void Button::SetInteractable(bool value)
{
    interactable = value;
    if (!value) pressed_ = false;
    ShowState(false);
}

void Button::Press()
{
    if (!IsInteractable()) return;
    // A handler of onClick may destroy the button, so onClickActions is touched only if it still
    // exists.
    Ref<Button> self(this);
    onClick.Invoke();
    if (self) onClickActions.Invoke();
}

void Button::OnPointerDown(PointerEventData&)
{
    if (!IsInteractable()) return;
    pressed_ = true;
    ShowState(false);
}

void Button::OnPointerUp(PointerEventData&)
{
    pressed_ = false;
    ShowState(false);
}

void Button::OnPointerClick(PointerEventData&)
{
    Press();
}

void Button::Awake()
{
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Button::OnEnable()
{
    ShowState(true);
}

void Button::OnDisable()
{
    pressed_ = false;
    // -1 matches no state, so the next ShowState applies its colour again.
    shownState_ = -1;
    if (Graphic* g = Target()) g->CrossFadeColor(Color::white(), 0);
}

void Button::LateUpdate()
{
    // Catches changes that make no call here, such as a canvas group above switching interaction
    // off.
    ShowState(false);
}

void Button::ShowState(bool instant)
{
    int state = !IsInteractable() ? DISABLED : pressed_ ? PRESSED : NORMAL;
    if (state == shownState_ && !instant) return;
    shownState_ = state;
    Graphic* g = Target();
    if (!g) return;
    Color c = state == DISABLED  ? colors.disabledColor
              : state == PRESSED ? colors.pressedColor
                                 : colors.normalColor;
    g->CrossFadeColor(c * colors.colorMultiplier, instant ? 0 : colors.fadeDuration);
}

void Button::Fields(FieldVisitor& v)
{
    v("interactable", interactable);
    v("targetGraphic", targetGraphic);
    v("colors", colors);
    v("onClick", onClickActions);
}

} // namespace Engine
