#pragma once

#include "core/ads/AdsData.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <optional>

namespace Lumora {

/// The placeholder ad screens of the Dummy module (prefabs/ads/dummy_canvas): a banner strip, an
/// interstitial with a close button, and a rewarded video whose reward button unlocks after a countdown
/// and whose close button gives up the reward. The canvas keeps itself alive across scene loads.
class AdsDummyController : public Engine::Behaviour
{
public:
    static constexpr const char* COUNTDOWN_FORMAT = "Reward in "; // followed by the whole seconds left
    static constexpr const char* REWARD_READY_TEXT = "Reward ready!";

    Engine::Ref<Engine::GameObject> bannerObject;
    Engine::Ref<Engine::GameObject> interstitialObject;
    Engine::Ref<Engine::GameObject> rewardedVideoObject;
    /// The banner's rectangle (found on bannerObject when the component is created).
    Engine::Ref<Engine::RectTransform> bannerRectTransform;
    float rewardCountdown = 3;                // seconds of real time before the reward can be taken
    Engine::Ref<Engine::Text> countdownText;  // shows the seconds left
    Engine::Ref<Engine::Button> rewardButton; // interactable once the countdown is over

    /// Places the banner at the top or the bottom edge, as the placeholder settings say.
    void Init(const AdsData* settings);

    void ShowBanner();
    void HideBanner();
    /// The banner's rectangle on screen while it shows (pixels, origin bottom left).
    std::optional<Engine::Rect> BannerScreenRect() const;
    void ShowInterstitial();
    /// Opens the rewarded screen and starts the countdown.
    void ShowRewardedVideo();
    /// Seconds left before the reward button unlocks (0 when it is unlocked).
    float CountdownLeft() const { return countdownLeft_; }

    // Buttons of the screens.
    /// Reports the interstitial as shown, closes it and raises OnInterstitialHiddenEvent.
    void CloseInterstitialButton();
    /// Reports the reward, closes the video and raises OnRewardedAdHiddenEvent.
    void GetRewardButton();
    /// Reports no reward, closes the video and raises OnRewardedAdHiddenEvent.
    void CloseRewardedVideoButton();

    void Awake() override;
    void Update() override;
    void Fields(Engine::FieldVisitor& v) override;

private:
    void ShowCountdown();
    float countdownLeft_ = 0;
    int shownSeconds_ = -1;
};

} // namespace Lumora
