#pragma once

#include "core/startup/LoadingTask.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"

namespace Lumora {

/// The consent panel (prefabs/ads/gdpr_panel): the terms of use and the privacy policy as pressable
/// texts, and one button per choice: personalised ads (accept) and non-personalised ads.
class GDPRPanel : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::Button> termsOfUseObject;
    Engine::Ref<Engine::Button> privacyPolicyObject;
    Engine::Ref<Engine::Button> acceptButton;          // personalised ads
    Engine::Ref<Engine::Button> nonPersonalisedButton; // non-personalised ads

    /// Hooks the links and both choices, keeps the panel across scene loads and shows it; task completes
    /// once the player has chosen.
    void Initialise(LoadingTask* task);
    LoadingTask* gdprLoadingTask() const { return gdprLoadingTask_; }

    /// Opens the settings' termsOfUseLink / privacyLink in the browser.
    void OpenTermsOfUseLinkButton();
    void OpenPrivacyLinkButton();
    /// Stores the choice (true: non-personalised ads), closes the panel and completes the task.
    void SetGDPRStateButton(bool state);
    void CloseWindow();

    void OnDestroy() override;
    void Fields(Engine::FieldVisitor& v) override;

private:
    void Unhook();

    LoadingTask* gdprLoadingTask_ = nullptr;
    struct Hook
    {
        Engine::Ref<Engine::Button> button;
        Engine::Event<>::Token token = 0;
    };
    std::vector<Hook> hooks_;
};

/// The loading-screen task that asks for consent: shows a copy of the consent panel and finishes when
/// the player has chosen.
class GDPRLoadingTask : public LoadingTask
{
public:
    void Activate() override;
    /// The panel on screen, once activated.
    GDPRPanel* Panel() const { return panel_.Get(); }

private:
    Engine::Ref<GDPRPanel> panel_;
    bool activated_ = false; // the loader marks the task active before it calls Activate
};

} // namespace Lumora
