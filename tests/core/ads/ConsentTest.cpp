/*
 * Checks that ads modules hold back until the player has made a consent choice, and that the
 * choice then reaches the ad requests. The tests start the manager with consent on, activate the
 * loading task as a loading screen would, and answer through the panel or directly through the
 * manager. They then look at the stored preference, the number of initialisations and the "npa"
 * extra of the recorded requests. Further cases cover a choice stored earlier, the panel's links
 * and a panel prefab that is not there.
 */
#include "tests/core/ads/AdsTestFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace Lumora::Testing {
namespace {

using Kind = SimulatedAdRequest::Kind;

class ConsentTest : public AdsFixture
{
protected:
    void SetUp() override
    {
        AdsFixture::SetUp();
        // Taps are simulated input, so an event system must exist to route them to the buttons.
        Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    }
    /// Taps the middle of a button of the panel on screen.
    void TapButton(Engine::Button* button)
    {
        ASSERT_NE(button, nullptr);
        // The panel may have been created in this same frame; its layout has to be current before
        // the button's rectangle gives a usable tap point.
        Engine::Canvas::ForceUpdateCanvases();
        auto* rect = static_cast<Engine::RectTransform*>(button->transform());
        Tap(rect->worldRect().center());
    }
};

TEST_F(ConsentTest, NoModuleStartsBeforeAChoiceAndTheChoiceReachesEveryRequest)
{
    struct Case
    {
        bool nonPersonalised; // which button the player taps
        int stored;
        const char* npa;
    };
    // Accepting stores 0 and sends npa "0"; the non-personalised button stores 1 and sends "1".
    const Case CASES[] = {{false, 0, "0"}, {true, 1, "1"}};
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.nonPersonalised ? "non-personalised" : "accept");
        // Without this the choice stored by the first case would let the second one skip the
        // panel.
        prefs->DeleteAll();
        UseModule(AdvertisingModules::AdMob);
        settings.isGDPREnabled = true;
        int initialised = 0;
        Start();
        // Adding the handler after Start misses nothing, because no module is initialised before
        // the choice.
        AdsManager::OnAdsModuleInitializedEvent.Add([&](AdvertisingModules) { ++initialised; });
        GDPRLoadingTask* task = AdsManager::GDPRTask();
        ASSERT_NE(task, nullptr);

        // No module has started: the AdMob module has not even made its service yet.
        Seconds(5);
        EXPECT_EQ(Service(), nullptr);
        EXPECT_FALSE(AdsManager::IsModuleInititalized(AdvertisingModules::AdMob));
        EXPECT_FALSE(AdsManager::LoadFirstAds());
        EXPECT_FALSE(AdsManager::IsGDPRStateExist());

        // The loading screen reaches the task: the panel appears and the task waits.
        task->Activate();
        GDPRPanel* panel = task->Panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->gameObject()->activeInHierarchy());
        Seconds(1);
        EXPECT_FALSE(task->isFinished);
        EXPECT_EQ(Service(), nullptr);

        TapButton(c.nonPersonalised ? panel->nonPersonalisedButton.Get() : panel->acceptButton.Get());
        EXPECT_TRUE(task->isFinished);
        EXPECT_FALSE(panel->gameObject()->activeSelf());
        // The fallback of -1 keeps a missing entry apart from a stored 0.
        EXPECT_EQ(prefs->GetInt(AdsManager::GDPR_STATE_KEY, -1), c.stored);
        EXPECT_EQ(AdsManager::GetGDPRState(), c.nonPersonalised);
        // The choice and the task's completion both ask for the modules: they start once.
        ASSERT_NE(Service(), nullptr);
        EXPECT_EQ(Service()->InitializeCalls(), 1);

        Seconds(1.5f);
        EXPECT_EQ(initialised, 1);
        EXPECT_TRUE(AdsManager::IsFirstAdLoaded());
        std::vector<SimulatedAdRequest> requests = Service()->Requests();
        // One request for each of banner, interstitial and rewarded video, which UseModule put on
        // the same module.
        ASSERT_EQ(requests.size(), 3u);
        for (const SimulatedAdRequest& r : requests)
            EXPECT_EQ(r.request.extras.at("npa"), c.npa);
        // Ends this round so that the next case starts the manager from nothing.
        AdsManager::Shutdown();
    }
}

TEST_F(ConsentTest, AStoredChoiceSkipsThePanelAndChangesTheNextRequests)
{
    prefs->SetInt(AdsManager::GDPR_STATE_KEY, 1);
    UseModule(AdvertisingModules::AdMob);
    settings.isGDPREnabled = true;
    Start();
    // With a choice on record there is nothing to wait for, so no loading task is made.
    EXPECT_EQ(AdsManager::GDPRTask(), nullptr);
    Seconds(1.5f);
    ASSERT_TRUE(AdsManager::IsFirstAdLoaded());
    EXPECT_EQ(Service()->Requests().front().request.extras.at("npa"), "1");

    AdsManager::SetGDPR(false);
    EXPECT_EQ(Service()->InitializeCalls(), 1) << "an initialised module is only told";
    // Requests already sent keep their old extras. Destroying and showing the banner forces a
    // fresh request, whose npa changes from "1" to "0".
    AdsManager::DestroyBanner();
    AdsManager::ShowBanner();
    Frames(2);
    EXPECT_EQ(Service()->Requests().back().request.extras.at("npa"), "0");
}

TEST_F(ConsentTest, ThePlaceholderModuleAlsoWaitsForTheChoiceAndStartsOnce)
{
    UseModule(AdvertisingModules::Dummy);
    settings.isGDPREnabled = true;
    int initialised = 0;
    Start();
    AdsManager::OnAdsModuleInitializedEvent.Add([&](AdvertisingModules) { ++initialised; });
    Seconds(3);
    EXPECT_FALSE(AdsManager::IsModuleInititalized(AdvertisingModules::Dummy));
    // The placeholder's screens exist before the choice, unlike the AdMob service, so it is the
    // inactive banner that shows the module is waiting.
    EXPECT_FALSE(Screens()->bannerObject->activeSelf());
    AdsManager::GDPRTask()->Activate();
    // Calls the button's handler directly. The module is initialised within this call, and the
    // count must still be 1 after the task's completion has had time to ask again.
    AdsManager::GDPRTask()->Panel()->SetGDPRStateButton(false);
    EXPECT_EQ(initialised, 1);
    Seconds(1.5f);
    EXPECT_EQ(initialised, 1);
    EXPECT_TRUE(Screens()->bannerObject->activeSelf());
}

TEST_F(ConsentTest, TheLinksOpenTheConfiguredPages)
{
    UseModule(AdvertisingModules::Dummy);
    settings.isGDPREnabled = true;
    Start();
    AdsManager::GDPRTask()->Activate();
    GDPRPanel* panel = AdsManager::GDPRTask()->Panel();
    TapButton(panel->termsOfUseObject.Get());
    TapButton(panel->privacyPolicyObject.Get());
    // Compares the whole list, so the order of the taps and the absence of extra openings are
    // checked too.
    EXPECT_EQ(opened, (std::vector<std::string>{settings.termsOfUseLink, settings.privacyLink}));
    EXPECT_FALSE(AdsManager::GDPRTask()->isFinished) << "reading the links is no choice";

    // A link that is not a web page is refused and nothing opens.
    settings.privacyLink = "file:///etc/passwd";
    TapButton(panel->privacyPolicyObject.Get());
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(log->ContainsFragment("[OpenURL]: Refused to open 'file:///etc/passwd'"));
}

TEST_F(ConsentTest, AMissingPanelLetsTheGameGoOnWithoutAds)
{
    UseModule(AdvertisingModules::Dummy);
    settings.isGDPREnabled = true;
    module.gdprPanel = nullptr;
    Start();
    // With no panel to show, the task must finish by itself, or the loading screen would wait
    // forever for a choice nobody can make.
    AdsManager::GDPRTask()->Activate();
    EXPECT_TRUE(AdsManager::GDPRTask()->isFinished);
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "[AdsManager]: GDPR panel can't be null!"));
    Seconds(3);
    EXPECT_FALSE(AdsManager::IsFirstAdLoaded());
    EXPECT_FALSE(AdsManager::IsModuleInititalized(AdvertisingModules::Dummy)) << "no service starts unasked";

    // A later choice still starts them.
    AdsManager::SetGDPR(true);
    EXPECT_TRUE(AdsManager::IsModuleInititalized(AdvertisingModules::Dummy));
}

} // namespace
} // namespace Lumora::Testing
