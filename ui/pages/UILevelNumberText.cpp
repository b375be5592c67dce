/*
 * Keeps the level caption's state in statics, so that other pages can show, hide or rewrite it
 * without holding the component. Awake registers the live instance and its Text, Start writes the
 * label, and OnDestroy clears the statics.
 */
#include "ui/pages/UILevelNumberText.h"

#include "engine/content/Registry.h"
#include "engine/ui/Text.h"
#include "game/session/GameController.h"

#include <string>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(UILevelNumberText);

namespace {
constexpr float CAPTION_OVERSHOOT = 1.05f;
constexpr float CAPTION_DURATION = 0.5f; // seconds

// LEVEL_LABEL must contain {0}: without it find returns npos and replace throws. A levelNumber of
// 7 gives "LEVEL 7".
std::string FormatLabel(int levelNumber)
{
    std::string label = UILevelNumberText::LEVEL_LABEL;
    const std::string slot = "{0}";
    label.replace(label.find(slot), slot.size(), std::to_string(levelNumber));
    return label;
}
} // namespace

void UILevelNumberText::Awake()
{
    instance = this;
    levelNumberText.Reset(GetComponent<Text>());
    // Each scene load starts with the caption not shown.
    isDisplayed = false;
}

void UILevelNumberText::Start()
{
    UpdateLevelNumber();
}

void UILevelNumberText::OnDestroy()
{
    // A caption that is no longer the registered one must not clear the state of its successor.
    if (instance.raw() != this) return;
    instance.Reset();
    levelNumberText.Reset();
    isDisplayed = false;
}

void UILevelNumberText::UpdateLevelNumber()
{
    // The caption names the level the player is about to play (index 0 is level 1).
    if (levelNumberText) levelNumberText->text = FormatLabel(GameController::LevelIndex() + 1);
}

void UILevelNumberText::Show(bool immediately)
{
    if (isDisplayed || !instance) return;
    isDisplayed = true;
    if (levelNumberText) levelNumberText->SetEnabled(true);
    instance->uIScalableObject.Show(immediately, CAPTION_OVERSHOOT, CAPTION_DURATION);
}

void UILevelNumberText::Hide(bool immediately)
{
    if (!isDisplayed || !instance) return;
    // An animated hide leaves isDisplayed true until the scale-out completes; the callback then
    // clears it and disables the label.
    if (immediately) isDisplayed = false;
    instance->uIScalableObject.Hide(immediately, CAPTION_OVERSHOOT, CAPTION_DURATION, [] {
        isDisplayed = false;
        if (levelNumberText) levelNumberText->SetEnabled(false);
    });
}

} // namespace Lumora::Sudsfire
