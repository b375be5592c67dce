#pragma once

#include "core/tween/TweenCase.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <string>

namespace Engine {
class CanvasGroup;
class RectTransform;
class Text;
} // namespace Engine

namespace Lumora {

/// A short text shown to the player for a while ("Network error. Please try again later") on a canvas of
/// its own above the pages. It has no raycast targets, so taps go through it to whatever lies below. It runs
/// on unscaled time: a message still shows and goes while the game is paused.
class FloatingMessage : public Engine::Behaviour
{
public:
    static constexpr float FADE_TIME = 0.25f;     // seconds to fade in and to fade out
    static constexpr float RISE_DISTANCE = 60.0f; // reference pixels the panel rises while it fades in

    float showDuration = 2.0f;                    // seconds fully shown at duration factor 1
    Engine::Ref<Engine::CanvasGroup> panelGroup;  // the panel; its alpha fades it
    Engine::Ref<Engine::RectTransform> panelRect; // the panel's rectangle
    Engine::Ref<Engine::Text> messageText;

    void Fields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    /// Shows message for showDuration x durationFactor seconds, replacing one that is showing. A factor of 0
    /// or less shows it for the fades alone.
    void ShowMessage(const std::string& message, float durationFactor = 1.0f);
    /// Fades the panel out now.
    void HideMessage();
    /// True from ShowMessage until the fade-out has ended.
    bool IsShowing() const { return isShowing; }
    /// The text now (or last) shown.
    const std::string& CurrentMessage() const { return currentMessage; }

    /// The live message panel, or none.
    static FloatingMessage* Instance() { return instance.Get(); }
    /// Shows message on the live panel; without one the text goes to the log.
    static void SendToPlayer(const std::string& message, float durationFactor = 1.0f);

private:
    void StopAnimation();

    static inline Engine::Ref<FloatingMessage> instance;
    bool isShowing = false;
    std::string currentMessage;
    Engine::Vector2 restPosition;
    TweenCaseRef<> fadeCase;
    TweenCaseRef<> moveCase;
    TweenCaseRef<> holdCase;
};

} // namespace Lumora
