/*
 * Stands in for a real ad network by switching scene objects on and off and turning button presses
 * into ad results. Each closing button first hands its result to AdsManager, then hides the screen
 * and raises the matching hidden event. The result waits in the manager's queue while the event
 * fires at once, so hidden listeners run before the caller's callback. For rewarded videos,
 * countdownLeft_ links the opening call, the frame update and the reward button.
 */
#include "core/ads/AdsDummyController.h"

#include "core/ads/AdsManager.h"
#include "engine/content/Registry.h"
#include "engine/scene/Time.h"

#include <cmath>

namespace Lumora {

REGISTER_COMPONENT(AdsDummyController);
REGISTER_ACTION(AdsDummyController, CloseInterstitialButton);
REGISTER_ACTION(AdsDummyController, GetRewardButton);
REGISTER_ACTION(AdsDummyController, CloseRewardedVideoButton);

void AdsDummyController::Awake()
{
    if (bannerObject)
        bannerRectTransform.Reset(dynamic_cast<Engine::RectTransform*>(bannerObject->transform()));
    // A canvas placed under a parent is left alone, so its lifetime follows that parent.
    if (!gameObject()->transform()->parent()) Engine::Object::DontDestroyOnLoad(gameObject());
}

void AdsDummyController::Init(const AdsData* settings)
{
    // Awake must have found the rectangle; without it nothing is placed. Null settings mean the
    // bottom edge.
    if (!bannerRectTransform) return;
    bool top = settings && settings->DummySettings().bannerPosition == BannerPosition::Top;
    if (top) {
        bannerRectTransform->SetPivot({0.5f, 1});
        bannerRectTransform->SetAnchors({0, 1}, {1, 1});
    } else {
        bannerRectTransform->SetPivot({0.5f, 0});
        bannerRectTransform->SetAnchors({0, 0}, {1, 0});
    }
    bannerRectTransform->SetAnchoredPosition({0, 0});
}

void AdsDummyController::ShowBanner()
{
    if (bannerObject) bannerObject->SetActive(true);
}

void AdsDummyController::HideBanner()
{
    if (bannerObject) bannerObject->SetActive(false);
}

std::optional<Engine::Rect> AdsDummyController::BannerScreenRect() const
{
    if (!bannerObject || !bannerRectTransform || !bannerObject->activeInHierarchy()) return std::nullopt;
    return bannerRectTransform->worldRect();
}

void AdsDummyController::ShowInterstitial()
{
    if (interstitialObject) interstitialObject->SetActive(true);
}

void AdsDummyController::ShowRewardedVideo()
{
    countdownLeft_ = std::max(0.0f, rewardCountdown);
    // No real count is -1, so ShowCountdown refreshes text and button even when the last video
    // stopped on the same second.
    shownSeconds_ = -1;
    ShowCountdown();
    if (rewardedVideoObject) rewardedVideoObject->SetActive(true);
}

void AdsDummyController::CloseInterstitialButton()
{
    AdsManager::ExecuteInterstitialCallback(true);
    if (interstitialObject) interstitialObject->SetActive(false);
    AdsManager::OnInterstitialHiddenEvent.Invoke();
}

void AdsDummyController::GetRewardButton()
{
    // The button is locked during the countdown; a press from code then does nothing either.
    if (countdownLeft_ > 0) return;
    AdsManager::ExecuteRewardVideoCallback(true);
    if (rewardedVideoObject) rewardedVideoObject->SetActive(false);
    AdsManager::OnRewardedAdHiddenEvent.Invoke();
}

void AdsDummyController::CloseRewardedVideoButton()
{
    AdsManager::ExecuteRewardVideoCallback(false);
    if (rewardedVideoObject) rewardedVideoObject->SetActive(false);
    AdsManager::OnRewardedAdHiddenEvent.Invoke();
}

void AdsDummyController::Update()
{
    if (!rewardedVideoObject || !rewardedVideoObject->activeSelf() || countdownLeft_ <= 0) return;
    // Unscaled time keeps the countdown running while game time is paused; the clamp makes it end
    // on exactly 0, which unlocks GetRewardButton.
    countdownLeft_ = std::max(0.0f, countdownLeft_ - Engine::Time::unscaledDeltaTime);
    ShowCountdown();
}

void AdsDummyController::ShowCountdown()
{
    // Rounding up shows 3 for 2.1 seconds left and reaches 0 only when no time remains, so the
    // label, the button and the check in GetRewardButton agree.
    int seconds = static_cast<int>(std::ceil(countdownLeft_));
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    if (countdownText)
        countdownText->text = seconds > 0 ? COUNTDOWN_FORMAT + std::to_string(seconds) : REWARD_READY_TEXT;
    if (rewardButton) rewardButton->SetInteractable(seconds == 0);
}

void AdsDummyController::Fields(Engine::FieldVisitor& v)
{
    v("bannerObject", bannerObject);
    v("interstitialObject", interstitialObject);
    v("rewardedVideoObject", rewardedVideoObject);
    v("rewardCountdown", rewardCountdown);
    v("countdownText", countdownText);
    v("rewardButton", rewardButton);
}

} // namespace Lumora
