/*
 * Drives the floating message panel through its static send call and through the ads manager's
 * error call, then steps frames without a window and reads the panel's state back. The fixture
 * makes one runner object, lets the tween module and then the message module attach to it, and
 * keeps the returned panel for the tests. A second, empty fixture checks the shipped module list
 * without building that panel first. Time scale, the ads message handler and the screen size are
 * static state, so teardown resets them for the next test.
 */
#include "core/ui/FloatingMessage.h"
#include "core/ads/AdsManager.h"
#include "core/startup/FloatingMessageInitModule.h"
#include "core/startup/ProjectInitSettings.h"
#include "core/startup/TweenInitModule.h"
#include "engine/content/Assets.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/HeadlessFixture.h"

#include <gtest/gtest.h>

namespace Lumora {
namespace {

using namespace Engine;

class FloatingMessageTest : public Engine::Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        Screen::Override(1080, 1920);
        runner = GameObject::Create("Initialiser");
        TweenInitModule tween;
        tween.CreateComponent(*runner);
        Time::fixedDeltaTime = 1000.0f;
        FloatingMessageInitModule module;
        module.messagePanel = Assets::GetPrefab("prefabs/ui/floating_message");
        panel = module.CreateComponent(*runner);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can dereference
        // panel without checking it.
        ASSERT_NE(panel, nullptr);
        StepFrames(1, 0.02f);
    }
    void TearDown() override
    {
        Time::timeScale = 1.0f;
        // The handler is static, so one left in place would outlive this test's panel.
        AdsManager::SetMessageHandler({});
        HeadlessFixture::TearDown();
        Screen::Override(Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT);
    }
    // A missing group counts as not shown, and so does a group whose parent is inactive, because
    // activeInHierarchy looks at the ancestors too.
    bool PanelShown() const
    {
        return panel->panelGroup && panel->panelGroup->gameObject()->activeInHierarchy();
    }

    GameObject* runner = nullptr;
    FloatingMessage* panel = nullptr;
};

class FloatingMessageModuleTest : public Engine::Testing::HeadlessFixture
{
};

// The list holds modules by base pointer, so dynamic_cast picks out the message module. The count
// must be exactly one: zero would mean no panel at startup, two would mean a second one.
TEST_F(FloatingMessageModuleTest, TheGamesModuleListStartsTheMessagePanel)
{
    auto settings = Assets::Load<ProjectInitSettings>("databases/project_init_settings");
    ASSERT_TRUE(settings.ok()) << settings.error().ToString();
    int found = 0;
    for (const auto& module : settings.value()->initModules)
        if (auto* m = dynamic_cast<FloatingMessageInitModule*>(module.get())) {
            ++found;
            EXPECT_NE(m->messagePanel, nullptr);
        }
    EXPECT_EQ(found, 1);
}

TEST_F(FloatingMessageTest, TheAdsNetworkErrorShowsForItsTimeEvenWhileTheGameIsPaused)
{
    EXPECT_FALSE(PanelShown());
    // Scaled time now stands still, so the message can appear and leave only on unscaled time.
    // After 1 + 100 frames of 0.02 s (2.02 s) it is still up, and after 40 more (2.82 s) it is
    // gone.
    Time::timeScale = 0.0f;
    AdsManager::ShowErrorMessage();
    StepFrames(1, 0.02f);
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(panel->messageText->text, "Network error. Please try again later");
    EXPECT_EQ(FloatingMessage::Instance(), panel);

    // Fade in, two seconds shown, fade out: all on the real clock.
    StepFrames(100, 0.02f);
    EXPECT_TRUE(PanelShown()) << "still up after 2 s";
    EXPECT_FLOAT_EQ(panel->panelGroup->alpha, 1.0f);
    StepFrames(40, 0.02f);
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(panel->IsShowing());
}

TEST_F(FloatingMessageTest, ANewMessageReplacesTheShowingOneAndRestartsItsTime)
{
    FloatingMessage::SendToPlayer("first", 1.0f);
    StepFrames(100, 0.02f); // 2 s in
    FloatingMessage::SendToPlayer("second", 1.0f);
    StepFrames(100, 0.02f);
    EXPECT_TRUE(PanelShown()) << "the first one's hide must not cut the second short";
    EXPECT_EQ(panel->messageText->text, "second");
    StepFrames(40, 0.02f);
    EXPECT_FALSE(PanelShown());

    // The factor scales the shown time: half of it is gone after 1.5 s.
    FloatingMessage::SendToPlayer("short", 0.5f);
    // 90 frames are 1.8 s. At factor 1 the panel is still up at that point, so a hidden panel
    // proves that the factor was applied.
    StepFrames(90, 0.02f);
    EXPECT_FALSE(PanelShown());
}

TEST_F(FloatingMessageTest, TapsGoThroughTheMessageToTheButtonBelow)
{
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    GameObject* page = GameObject::Create("Page");
    page->AddComponent<RectTransform>();
    page->AddComponent<Canvas>();
    page->AddComponent<CanvasScaler>();
    page->AddComponent<GraphicRaycaster>();
    GameObject* buttonObject = GameObject::Create("Button", page->transform());
    buttonObject->AddComponent<RectTransform>()->StretchToParent();
    buttonObject->AddComponent<Image>();
    int clicks = 0;
    buttonObject->AddComponent<Button>()->onClick += [&] { ++clicks; };
    StepFrames(1, 0.02f);

    FloatingMessage::SendToPlayer("over the button", 1.0f);
    // 0.4 s brings the message up, and the assertion below makes sure the tap really meets a
    // visible panel instead of a bare button.
    StepFrames(20, 0.02f);
    ASSERT_TRUE(PanelShown());
    RectTransform* rect = panel->panelRect.Get();
    Tap(rect->worldRect().center());
    StepFrames(1, 0.02f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(FloatingMessageTest, WithThePanelGoneMessagesAreLoggedAndNothingBreaks)
{
    // Destroyed at once and not at the end of the frame, because the next line already expects the
    // instance to be null.
    Object::DestroyImmediate(panel->gameObject());
    EXPECT_EQ(FloatingMessage::Instance(), nullptr);
    AdsManager::ShowErrorMessage();
    StepFrames(2, 0.02f);
    EXPECT_TRUE(log->Contains("Network error. Please try again later"));

    // A default module has no template, so it creates nothing, returns null and logs the reason.
    FloatingMessageInitModule empty;
    EXPECT_EQ(empty.CreateComponent(*runner), nullptr);
    EXPECT_TRUE(log->Contains("[Floating Message]: Message panel template is not assigned!"));
}

} // namespace
} // namespace Lumora
