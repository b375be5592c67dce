// The main menu's side buttons, its settings corner and its balance, on the authored main canvas.
#include "tests/ui/pages/PagesFixture.h"

#include "core/audio/AudioController.h"
#include "core/audio/AudioSettings.h"
#include "core/audio/PrefsSettings.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/OpenURL.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/pages/SettingsPanel.h"
#include "ui/pages/UIMainMenu.h"

#include <memory>
#include <string>
#include <vector>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

// Stands in for the platform's opener: each URL is appended to the caller's vector and reported as
// opened, so a test can check what was sent. It holds the vector by reference, so the vector must
// outlive the opener; the fixture uninstalls it in TearDown, before its own members go.
class RecordingOpener final : public IUrlOpener
{
public:
    explicit RecordingOpener(std::vector<std::string>& opened) : opened_(opened) {}
    bool Open(const std::string& url) override
    {
        opened_.push_back(url);
        return true;
    }

private:
    std::vector<std::string>& opened_;
};

// Adds to the canvas fixture what the settings corner and the link buttons need: a preference
// file, the settings read through it, an audio controller and a recording URL opener. SetUp
// prepares all of that but builds no canvas, so a test can set the store opener first and then
// call Build.
class MainMenuWidgetsTest : public PagesFixture
{
protected:
    void SetUp() override
    {
        PagesFixture::SetUp();
        prefsPath = DataFolder::Path() + "/main-menu-widgets-prefs.json";
        // The path is the same for each test, so a file left by an interrupted run would bring its
        // toggles into this one.
        std::filesystem::remove(prefsPath);
        StartSettings();
        UrlOpener::Install(std::make_unique<RecordingOpener>(opened));
    }
    void TearDown() override
    {
        UrlOpener::Install(nullptr);
        PagesFixture::TearDown();
        // PrefsSettings was given a raw pointer to `store`, so it is cleared here while the store
        // still exists; the members are destroyed only after TearDown.
        PrefsSettings::UseStore(nullptr);
        PrefsSettings::Unpublish();
        std::filesystem::remove(prefsPath);
    }

    /// The settings and the audio controller as a new process starts them, from the same preference file.
    void StartSettings()
    {
        // On a second call both the store and the settings object are replaced, so neither can
        // carry a toggle over in memory; the file at prefsPath links the two runs.
        store = std::make_unique<PreferenceStore>(prefsPath);
        PrefsSettings::UseStore(store.get());
        auto asset = Assets::ReadJson("databases/prefs_settings.json");
        // The ASSERT macros return from the enclosing function, which is why this helper returns
        // void.
        ASSERT_TRUE(asset);
        auto loaded = ReadDataAsset<PrefsSettings>(asset.value(), "prefs_settings.json");
        ASSERT_TRUE(loaded);
        prefs = std::move(loaded.value());
        prefs->Init();
        // Null on the first call. On a restart the old runner goes at once, before the new
        // controller is created, so that the two do not overlap.
        if (audioRunner) Object::DestroyImmediate(audioRunner);
        audioRunner = GameObject::Create("Audio");
        audioRunner->AddComponent<AudioController>()->Init(&audioSettings, audioRunner);
    }

    // The path must exist, since the result of Find is used unchecked.
    float SideX(const char* path) const
    {
        return static_cast<RectTransform*>(Find(path))->anchoredPosition().x;
    }
    // One second outlasts the menu's hide, so the show starts from a fully hidden page. No frame
    // runs after ShowPage: the caller decides how far into the slide-in it looks.
    void HideThenShowMenu()
    {
        UIController::HidePage<UIMainMenu>();
        Run(1.0f);
        UIController::ShowPage<UIMainMenu>();
    }

    std::string prefsPath;
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<PrefsSettings> prefs;
    AudioSettings audioSettings;
    GameObject* audioRunner = nullptr;
    std::vector<std::string> opened;
};

TEST_F(MainMenuWidgetsTest, SideButtonsSlideInWithTheMenuAndOutAfterItsHideStarts)
{
    int opens = 0;
    UIMainMenu::SetStoreOpener([&] { ++opens; });
    Build();
    UIMainMenu* menu = UIController::GetPage<UIMainMenu>();
    ASSERT_NE(menu, nullptr);
    // The resting x that the slide must return to. The check below that it differs from the
    // off-screen x matters, because otherwise a button that stands still would satisfy the end
    // positions.
    const float shownX = menu->storeButtonRect.SavedRectPosX();
    EXPECT_FLOAT_EQ(menu->storeButtonRect.RectXPosBehindOfTheScreen(), UIMainMenu::STORE_AD_RIGHT_OFFSET_X);
    EXPECT_NE(shownX, UIMainMenu::STORE_AD_RIGHT_OFFSET_X);

    HideThenShowMenu();
    // One frame in, a button must lie strictly between the two ends: already moving, not yet home.
    // A slide that jumped to its end or had not started would fail one of the bounds.
    StepFrames(1, UI_FRAME);
    for (const char* path : {"Main Menu/Safe Area/Store", "Main Menu/Safe Area/More Games"}) {
        float x = SideX(path);
        EXPECT_GT(x, shownX) << path << " starts its slide off-screen";
        EXPECT_LT(x, UIMainMenu::STORE_AD_RIGHT_OFFSET_X) << path;
    }
    Run(0.4f);
    EXPECT_FLOAT_EQ(SideX("Main Menu/Safe Area/Store"), shownX);
    EXPECT_FLOAT_EQ(SideX("Main Menu/Safe Area/More Games"), menu->appStoreButtonRect.SavedRectPosX());

    // The slide out waits 0.1 s after the hide starts.
    UIController::HidePage<UIMainMenu>();
    // 0.08 s is still inside the 0.1 s wait, so the button has not moved; the further 0.5 s covers
    // the rest of the wait and the slide itself.
    Run(0.08f);
    EXPECT_FLOAT_EQ(SideX("Main Menu/Safe Area/Store"), shownX);
    Run(0.5f);
    EXPECT_FLOAT_EQ(SideX("Main Menu/Safe Area/Store"), UIMainMenu::STORE_AD_RIGHT_OFFSET_X);

    // Shown again before the delayed slide-out: the buttons stay in.
    UIController::ShowPage<UIMainMenu>();
    Run(0.5f);
    UIController::HidePage<UIMainMenu>();
    // The menu returns 0.04 s into the 0.1 s wait. A slide-out left pending would start 0.06 s
    // later, and the following second gives it ample time to show.
    Run(0.04f);
    UIController::ShowPage<UIMainMenu>();
    Run(1.0f);
    EXPECT_FLOAT_EQ(SideX("Main Menu/Safe Area/Store"), shownX) << "the killed slide-out must not run";
}

TEST_F(MainMenuWidgetsTest, TheStoreOpensOnceAfterTheMenuHidesAndItsButtonWaitsMeanwhile)
{
    int opens = 0;
    UIMainMenu::SetStoreOpener([&] { ++opens; });
    Build();
    HideThenShowMenu();
    Run(0.6f);
    Button* store = Get<Button>("Main Menu/Safe Area/Store");
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(Active("Main Menu/Safe Area/Store"));

    // The press hides the menu first and opens the store later: nothing at 0.5 s, one open by 0.6
    // s. The button is locked in between, so the second press must not add another open, and it is
    // unlocked again afterwards.
    store->Press();
    EXPECT_FALSE(store->IsInteractable());
    EXPECT_FALSE(UIController::GetPage<UIMainMenu>()->IsPageDisplayed());
    EXPECT_FALSE(Active("Main Menu/Tap Area"));
    Run(0.5f);
    store->Press(); // ignored while the store is on its way
    EXPECT_EQ(opens, 0);
    Run(0.1f);
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(store->IsInteractable());
}

TEST_F(MainMenuWidgetsTest, WithoutAStoreTheStoreButtonIsNotOffered)
{
    // An empty opener means there is no store. It is set before Build, so the button is already
    // inactive when the scene is first checked.
    UIMainMenu::SetStoreOpener({});
    Build();
    EXPECT_FALSE(Active("Main Menu/Safe Area/Store"));
    // Calls the handler directly, past the inactive button: without a store it must not hide the
    // menu, since nothing would follow.
    UIController::GetPage<UIMainMenu>()->StoreButton();
    EXPECT_TRUE(UIController::GetPage<UIMainMenu>()->IsPageDisplayed()) << "the menu must not vanish";
}

TEST_F(MainMenuWidgetsTest, MoreGamesOpensTheAddressFromContentAndABadAddressIsRefused)
{
    Build();
    UIMainMenu* menu = UIController::GetPage<UIMainMenu>();
    ASSERT_FALSE(menu->moreGamesUrl.empty());
    Get<Button>("Main Menu/Safe Area/More Games")->Press();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], menu->moreGamesUrl);

    // Neither a file address nor an empty one may reach the opener, so the count stays at the one
    // open made by the real press.
    menu->moreGamesUrl = "file:///etc/passwd";
    menu->OpenURL();
    menu->moreGamesUrl = "";
    menu->OpenURL();
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(MainMenuWidgetsTest, TheMenuShowsTheBalanceEarnedWhileItWasAway)
{
    Build(0, 100);
    // Added while the menu is up, then picked up when the page is hidden and shown again: 100 +
    // 250 = 350.
    CurrenciesController::Add(Currency::Type::Money, 250);
    HideThenShowMenu();
    Run(0.6f);
    EXPECT_EQ(Get<Text>("Main Menu/Safe Area/Money/Amount")->text, "350");
}

TEST_F(MainMenuWidgetsTest, TheSettingsCornerFollowsTheMenuAndOpensItsList)
{
    Build();
    auto* panel = Get<SettingsPanel>("Main Menu/Safe Area/Settings");
    ASSERT_NE(panel, nullptr);
    HideThenShowMenu();
    // Long enough for the corner to slide to its resting x of 40. The list stays closed until the
    // corner is pressed.
    Run(0.4f);
    EXPECT_TRUE(panel->IsPanelShown());
    EXPECT_FLOAT_EQ(SideX("Main Menu/Safe Area/Settings"), 40.0f);
    EXPECT_FALSE(Active("Main Menu/Safe Area/Settings/List"));

    Get<Button>("Main Menu/Safe Area/Settings")->Press();
    Run(0.3f);
    EXPECT_TRUE(panel->IsListOpen());
    EXPECT_TRUE(Active("Main Menu/Safe Area/Settings/List"));
    EXPECT_FLOAT_EQ(Find("Main Menu/Safe Area/Settings/List")->localScale().y, 1.0f);

    // The list is left open on purpose: hiding the menu must both close it and take the corner
    // back to hiddenPosX.
    UIController::HidePage<UIMainMenu>();
    Run(0.6f);
    EXPECT_FALSE(panel->IsPanelShown());
    EXPECT_FALSE(Active("Main Menu/Safe Area/Settings/List")) << "the list closes with the corner";
    EXPECT_FLOAT_EQ(SideX("Main Menu/Safe Area/Settings"), panel->hiddenPosX);
}

TEST_F(MainMenuWidgetsTest, SoundAndVibrationTogglesPersistAcrossARestart)
{
    Build();
    auto* panel = Get<SettingsPanel>("Main Menu/Safe Area/Settings");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Get<Text>("Main Menu/Safe Area/Settings/List/Sound/State")->text, "ON");
    EXPECT_EQ(Get<Text>("Main Menu/Safe Area/Settings/List/Vibration/State")->text, "ON");
    // Pressed before the list has been opened, so the volume must stay at 1.
    Get<Button>("Main Menu/Safe Area/Settings/List/Sound")->Press();
    EXPECT_EQ(AudioController::GetVolume(), 1.0f) << "a closed list takes no presses";

    Get<Button>("Main Menu/Safe Area/Settings")->Press();
    Run(0.3f);
    Get<Button>("Main Menu/Safe Area/Settings/List/Sound")->Press();
    Get<Button>("Main Menu/Safe Area/Settings/List/Vibration")->Press();
    EXPECT_EQ(AudioController::GetVolume(), 0.0f);
    EXPECT_FALSE(AudioController::IsVibrationEnabled());
    EXPECT_EQ(Get<Text>("Main Menu/Safe Area/Settings/List/Sound/State")->text, "OFF");
    EXPECT_EQ(Get<Image>("Main Menu/Safe Area/Settings/List/Vibration")->color, panel->offColor);

    // A new process: the settings come back from the preference file.
    StartSettings();
    EXPECT_EQ(AudioController::GetVolume(), 0.0f);
    EXPECT_FALSE(AudioController::IsVibrationEnabled());
    panel->ShowPanel(true);
    EXPECT_EQ(Get<Text>("Main Menu/Safe Area/Settings/List/Sound/State")->text, "OFF");

    // And back on.
    panel->SettingsButton();
    Run(0.3f);
    Get<Button>("Main Menu/Safe Area/Settings/List/Sound")->Press();
    StartSettings();
    EXPECT_EQ(AudioController::GetVolume(), 1.0f);
}

TEST_F(MainMenuWidgetsTest, TappingTheCornerOrASideButtonDoesNotStartPlay)
{
    UIMainMenu::SetStoreOpener([] {});
    Build();
    HideThenShowMenu();
    Run(0.6f);
    // These taps go through the pointer and its raycast, unlike Press, so they also show which
    // object lies on top at that point.
    auto centre = [&](const char* path) {
        return static_cast<RectTransform*>(Find(path))->worldRect().center();
    };
    Tap(centre("Main Menu/Safe Area/Settings"));
    StepFrames(1, UI_FRAME);
    EXPECT_FALSE(GameController::IsGameActive());
    Run(0.3f);
    EXPECT_TRUE(Get<SettingsPanel>("Main Menu/Safe Area/Settings")->IsListOpen());
    Tap(centre("Main Menu/Safe Area/Settings/List/Sound"));
    EXPECT_EQ(AudioController::GetVolume(), 0.0f);
    Tap(centre("Main Menu/Safe Area/More Games"));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_FALSE(GameController::IsGameActive()) << "the buttons take their own taps";

    // Beside them the touch area still starts play.
    Tap(Vector2(Screen::width() / 2.0f, Screen::height() / 2.0f));
    StepFrames(1, UI_FRAME);
    EXPECT_TRUE(GameController::IsGameActive());
}

TEST_F(MainMenuWidgetsTest, PrivacyAndTermsOpenTheirLinks)
{
    Build();
    auto* panel = Get<SettingsPanel>("Main Menu/Safe Area/Settings");
    ASSERT_NE(panel, nullptr);
    panel->SettingsButton();
    Run(0.3f);
    Get<Button>("Main Menu/Safe Area/Settings/List/Privacy")->Press();
    Get<Button>("Main Menu/Safe Area/Settings/List/Terms")->Press();
    // Both links go through the same opener, in the order pressed. The last check requires two
    // different addresses, because equal ones would hide a swap of the buttons.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], panel->privacyLinkUrl);
    EXPECT_EQ(opened[1], panel->termsLinkUrl);
    EXPECT_NE(opened[0], opened[1]);
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
