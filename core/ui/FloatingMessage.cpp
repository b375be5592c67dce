/*
 * Runs a single message panel through fade-in, hold and fade-out, each driven by a tween.
 * ShowMessage stops whatever is running, starts the fade and rise, and schedules HideMessage;
 * HideMessage fades out and deactivates the panel at the end. SendToPlayer reaches the live panel
 * through the static reference that Awake sets. The rest position is captured in Awake and serves
 * as the end point of every rise.
 */
#include "core/ui/FloatingMessage.h"

#include "core/tween/Tween.h"
#include "core/tween/UITweens.h"
#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace Lumora {

using namespace Engine;

REGISTER_COMPONENT(FloatingMessage);

void FloatingMessage::Fields(FieldVisitor& v)
{
    v("showDuration", showDuration);
    v("panelGroup", panelGroup);
    v("panelRect", panelRect);
    v("messageText", messageText);
}

void FloatingMessage::Awake()
{
    if (instance && instance.Get() != this)
        Log::Warning("[Floating Message]: A second message panel replaces the first.");
    instance.Reset(this);
    if (panelRect) restPosition = panelRect->anchoredPosition();
    if (panelGroup) {
        panelGroup->alpha = 0.0f;
        panelGroup->gameObject()->SetActive(false);
    }
}

void FloatingMessage::OnDestroy()
{
    // A panel that has already been replaced must not clear the reference to its successor.
    if (instance.Get() == this) instance.Reset(nullptr);
}

void FloatingMessage::StopAnimation()
{
    KillActive(fadeCase);
    KillActive(moveCase);
    KillActive(holdCase);
}

void FloatingMessage::ShowMessage(const std::string& message, float durationFactor)
{
    currentMessage = message;
    if (!panelGroup) {
        Log::Info(message);
        return;
    }
    // Without this, the hold of the previous message would still run out and hide the new one
    // early.
    StopAnimation();
    isShowing = true;
    if (messageText) messageText->text = message;
    panelGroup->gameObject()->SetActive(true);

    const TweenOptions unscaled{.unscaledTime = true};
    fadeCase = DOFade(panelGroup.Get(), 1.0f, FADE_TIME, unscaled);
    if (panelRect) {
        // The start is computed from the stored rest position, not the current one, so interrupted
        // rises do not add up to a drift.
        panelRect->SetAnchoredPosition(restPosition - Vector2(0.0f, RISE_DISTANCE));
        moveCase = DOAnchoredPosition(panelRect.Get(), restPosition, FADE_TIME, unscaled);
        if (moveCase) moveCase->SetEasing(Ease::Type::CubicOut);
    }
    // The hold is counted from the start of the fade-in, hence the added fade time. With a
    // duration of 2 and a factor of 0.5 it is 1.25 seconds, and the panel is gone at about 1.5.
    float hold = FADE_TIME + std::max(0.0f, showDuration * durationFactor);
    Ref<FloatingMessage> self(this);
    holdCase = Tween::DelayedCall(
        hold,
        [self] {
            if (self) self->HideMessage();
        },
        true);
    // A zero hold gives no delayed call: hide once the fade-in is done.
    if (!holdCase && fadeCase)
        fadeCase->OnComplete([self] {
            if (self) self->HideMessage();
        });
}

void FloatingMessage::HideMessage()
{
    if (!isShowing || !panelGroup) return;
    StopAnimation();
    Ref<FloatingMessage> self(this);
    fadeCase = DOFade(panelGroup.Get(), 0.0f, FADE_TIME, {.unscaledTime = true});
    auto finish = [self] {
        if (!self) return;
        // The flag is cleared only here, so IsShowing stays true during the fade-out.
        self->isShowing = false;
        if (self->panelGroup) self->panelGroup->gameObject()->SetActive(false);
    };
    if (fadeCase)
        fadeCase->OnComplete(finish);
    else
        finish();
}

void FloatingMessage::SendToPlayer(const std::string& message, float durationFactor)
{
    if (!instance) {
        Log::Info(message);
        return;
    }
    instance->ShowMessage(message, durationFactor);
}

} // namespace Lumora
