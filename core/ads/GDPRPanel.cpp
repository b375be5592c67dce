/*
 * Asks the player for ad consent while the game loads. The task creates the panel and hands itself
 * over; a press on a choice button stores the choice in AdsManager, hides the panel and completes
 * the task, which lets loading go on. The panel object is hidden, not destroyed.
 */
#include "core/ads/GDPRPanel.h"

#include "core/ads/AdsManager.h"
#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/platform/OpenURL.h"

namespace Lumora {

REGISTER_COMPONENT(GDPRPanel);

void GDPRPanel::Initialise(LoadingTask* task)
{
    // Drops earlier hooks first; otherwise a second Initialise would make one press run its action
    // twice.
    Unhook();
    gdprLoadingTask_ = task;
    auto hook = [this](const Engine::Ref<Engine::Button>& button, std::function<void()> action) {
        if (!button) return;
        hooks_.push_back({button, button->onClick.Add(std::move(action))});
    };
    hook(termsOfUseObject, [this] { OpenTermsOfUseLinkButton(); });
    hook(privacyPolicyObject, [this] { OpenPrivacyLinkButton(); });
    hook(acceptButton, [this] { SetGDPRStateButton(false); });
    hook(nonPersonalisedButton, [this] { SetGDPRStateButton(true); });
    if (!gameObject()->transform()->parent()) Engine::Object::DontDestroyOnLoad(gameObject());
    gameObject()->SetActive(true);
}

void GDPRPanel::OpenTermsOfUseLinkButton()
{
    if (const AdsData* settings = AdsManager::Settings()) Engine::OpenURL(settings->TermsOfUseLink());
}

void GDPRPanel::OpenPrivacyLinkButton()
{
    if (const AdsData* settings = AdsManager::Settings()) Engine::OpenURL(settings->PrivacyLink());
}

void GDPRPanel::SetGDPRStateButton(bool state)
{
    AdsManager::SetGDPR(state);
    CloseWindow();
    // The pointer is cleared before completion, so a second press or code run by CompleteTask
    // finds no task to complete again.
    LoadingTask* task = gdprLoadingTask_;
    gdprLoadingTask_ = nullptr;
    if (task && !task->isFinished) task->CompleteTask();
}

void GDPRPanel::CloseWindow()
{
    gameObject()->SetActive(false);
}

// The actions capture this panel, so they must leave the buttons before it is destroyed.
void GDPRPanel::Unhook()
{
    for (Hook& h : hooks_) {
        if (h.button) h.button->onClick.Remove(h.token);
    }
    hooks_.clear();
}

void GDPRPanel::OnDestroy()
{
    Unhook();
}

void GDPRPanel::Fields(Engine::FieldVisitor& v)
{
    v("termsOfUseObject", termsOfUseObject);
    v("privacyPolicyObject", privacyPolicyObject);
    v("acceptButton", acceptButton);
    v("nonPersonalisedButton", nonPersonalisedButton);
}

void GDPRLoadingTask::Activate()
{
    if (activated_) return;
    activated_ = true;
    isActive = true;
    Engine::GameObject* panelTemplate = AdsManager::GDPRTemplate();
    GDPRPanel* panel = nullptr;
    if (panelTemplate) {
        Engine::GameObject* copy = Engine::Object::Instantiate(panelTemplate);
        copy->transform()->SetLocalPositionAndRotation({0, 0, 0}, Engine::Quaternion::identity());
        copy->transform()->SetLocalScale({1, 1, 1});
        panel = copy->GetComponent<GDPRPanel>();
        // A template without a GDPRPanel component takes the same path as a missing template, and
        // its useless copy is removed.
        if (!panel) Engine::Object::Destroy(copy);
    }
    if (!panel) {
        // Without a panel nobody can choose; the game goes on and the ads wait for a choice.
        Engine::Log::Error("[AdsManager]: GDPR panel can't be null!");
        CompleteTask();
        return;
    }
    panel_.Reset(panel);
    panel->Initialise(this);
}

} // namespace Lumora
