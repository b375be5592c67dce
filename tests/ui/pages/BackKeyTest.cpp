// The back key (Escape) on every page, as a phone's back key, and the focus loss that pauses play.
#include "core/pool/PoolManager.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Application.h"
#include "engine/scene/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "store/StoreController.h"
#include "store/UIStorePage.h"
#include "tests/ui/pages/PagesFixture.h"
#include "ui/pages/SettingsPanel.h"
#include "ui/pages/UIComplete.h"
#include "ui/pages/UIGame.h"
#include "ui/pages/UIGameOver.h"
#include "ui/pages/UIMainMenu.h"
#include "ui/pages/UIPauseMenu.h"
#include "ui/pages/UIQuitConfirm.h"

#include <functional>
#include <string>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;
using Store::StoreController;
using Store::StoreDatabase;
using Store::UIStorePage;

// Puts the game into a named state, sends it a back key or a focus change, and lets whole frames
// pass so the pages can react. The helpers build on each other: InPlay starts from OnMenu, and
// both leave the page settled before the key comes.
class BackKeyTest : public PagesFixture
{
public:
    // The cases' steps reach these through a reference to the fixture.
    using PagesFixture::Active;
    using PagesFixture::Find;
    using PagesFixture::gameSceneLoads;
    using PagesFixture::Run;

    void SetUp() override
    {
        PagesFixture::SetUp();
        // The cases are the desktop's (a build for the browser cannot quit); one case turns it off itself.
        couldQuit = Platform::CanQuit();
        // The answer is static, so the real one is saved first and given back in TearDown;
        // otherwise it would carry over into later tests.
        Platform::SetCanQuit(true);
        // The catalogue names prefabs: load it afresh with them.
        Assets::UnloadAll();
        GameObject::Create("Pool Manager")->AddComponent<PoolManager>();
        GameObject* store = GameObject::Create("Store");
        // Kept inactive while the controller is added and given its database, so that it does not
        // wake up without one.
        store->SetActive(false);
        store->AddComponent<StoreController>()->database =
            Assets::Get<StoreDatabase>(StoreDatabase::ASSET_NAME);
        store->SetActive(true);
        Build();
        StoreController::Init();
        pause = canvas->GetComponent<UIPauseMenu>();
        ASSERT_NE(pause, nullptr);
    }
    void TearDown() override
    {
        Platform::SetCanQuit(couldQuit);
        // A test may end while paused, and the static time scale would then leave the next one
        // standing still at 0.
        Time::timeScale = 1.0f;
        PagesFixture::TearDown();
    }

    bool couldQuit = true;

    // Down and up each get a frame, so a second call is a new press and not a held key, and the
    // press has been handled by the time this returns.
    void PressBack()
    {
        Input::InjectKeyDown(KeyCode::Escape);
        StepFrames(1, UI_FRAME);
        Input::InjectKeyUp(KeyCode::Escape);
        StepFrames(1, UI_FRAME);
    }
    void LoseFocus()
    {
        Application::SetFocus(false);
        StepFrames(1, UI_FRAME);
    }
    void GainFocus()
    {
        Application::SetFocus(true);
        StepFrames(1, UI_FRAME);
    }
    // The dialog may not exist, which counts as closed.
    bool QuitConfirmOpen() const { return pause->QuitConfirm() && pause->QuitConfirm()->IsOpen(); }
    // A page that is not registered comes back as null and counts as not displayed.
    static bool Displayed(UIPage* page) { return page && page->IsPageDisplayed(); }
    static UIMainMenu* Menu() { return UIController::GetPage<UIMainMenu>(); }

    void OnMenu()
    {
        UIController::ShowPage<UIMainMenu>();
        Run(0.8f);
    }
    // Takes the order of a real start: menu, the tap that begins the level, then the game page.
    // The calls are made directly, so no tap has to hit anything.
    void InPlay()
    {
        OnMenu();
        GameController::OnTapToShoot();
        UIController::ShowPage<UIGame>();
        Run(0.8f);
    }

    UIPauseMenu* pause = nullptr;
};

TEST_F(BackKeyTest, TheBackKeyActsOnThePageInFront)
{
    // One page in front and what the back key should do there. The after step returns the first
    // thing it finds wrong, so a failed comparison with the empty string prints the reason.
    struct Case
    {
        const char* page;
        std::function<void(BackKeyTest&)> open;
        std::function<std::string(BackKeyTest&)> after; // empty when all is as it should be
    };
    const Case CASES[] = {
        {"menu: asks whether to quit", [](BackKeyTest& t) { t.OnMenu(); },
         [](BackKeyTest& t) -> std::string {
             if (!t.QuitConfirmOpen()) return "no quit dialog";
             if (!Displayed(Menu())) return "the menu went away";
             // The flag and the time scale are checked together, as a pause has to change both.
             if (t.pause->GamePaused() || Time::timeScale != 1.0f) return "paused on the menu";
             if (Application::quitRequested()) return "quit without asking";
             // The dialog sits above the menu: its buttons take taps, the menu's play area does not.
             auto* quit =
                 static_cast<RectTransform*>(t.pause->QuitConfirm()->transform()->Find("Panel/Quit"));
             // The ray through the button's centre must end on the button itself; an object lying
             // over it would take the tap instead.
             if (!quit || EventSystem::RaycastTop(quit->worldRect().center()) != quit->gameObject())
                 return "the quit button does not take a tap";
             // A point near the screen's corner, away from the button, where the menu's tap area
             // must no longer be on top.
             if (EventSystem::RaycastTop({10, 10}) == t.Find("Main Menu/Tap Area")->gameObject())
                 return "the menu's tap area is still open to taps";
             return "";
         }},
        {"quit dialog: cancels it",
         [](BackKeyTest& t) {
             t.OnMenu();
             // This press opens the dialog, so the one sent by the loop is the second and has to
             // cancel it.
             t.PressBack();
         },
         [](BackKeyTest& t) -> std::string {
             if (t.QuitConfirmOpen()) return "the dialog is still open";
             if (!Displayed(Menu())) return "the menu went away";
             return Application::quitRequested() ? "it quit" : "";
         }},
        {"store: closes it, back to the menu",
         [](BackKeyTest& t) {
             t.OnMenu();
             StoreController::OpenStore();
             t.Run(0.8f);
         },
         [](BackKeyTest& t) -> std::string {
             // The store takes time to close, so the frames after the key press are run here
             // before anything is checked.
             t.Run(1.0f);
             if (Displayed(UIController::GetPage<UIStorePage>())) return "the store is still open";
             if (!Displayed(Menu())) return "the menu is not back";
             if (t.QuitConfirmOpen()) return "asked to quit";
             return t.pause->GamePaused() ? "paused over the store" : "";
         }},
        {"settings: closes the list",
         [](BackKeyTest& t) {
             t.OnMenu();
             // Opens the list through its button's handler; the back key must then close the list
             // before it gets to ask about quitting.
             Menu()->settingsPanel->SettingsButton();
             t.Run(0.4f);
         },
         [](BackKeyTest& t) -> std::string {
             if (Menu()->settingsPanel->IsListOpen()) return "the list is still open";
             if (!Displayed(Menu())) return "the menu went away";
             return t.QuitConfirmOpen() ? "asked to quit" : "";
         }},
        {"play: pauses", [](BackKeyTest& t) { t.InPlay(); },
         [](BackKeyTest& t) -> std::string {
             if (!t.pause->GamePaused() || Time::timeScale != 0.0f) return "not paused";
             return t.Active("Pause Overlay") ? "" : "no overlay";
         }},
        {"pause: resumes",
         [](BackKeyTest& t) {
             t.InPlay();
             // Paused directly, so that the loop's single press is the one that resumes.
             t.pause->PauseGame();
         },
         [](BackKeyTest& t) -> std::string {
             if (t.pause->GamePaused() || Time::timeScale != 1.0f) return "still paused";
             return t.Active("Pause Overlay") ? "the overlay stays" : "";
         }},
        {"complete: nothing",
         [](BackKeyTest& t) {
             t.InPlay();
             GameController::LevelComplete();
             // The test shows the page itself after ending the level, and does the same for the
             // game over page below.
             UIController::ShowPage<UIComplete>();
             t.Run(0.8f);
         },
         [](BackKeyTest& t) -> std::string {
             if (!Displayed(UIController::GetPage<UIComplete>())) return "the page went away";
             if (t.pause->GamePaused() || t.QuitConfirmOpen()) return "paused or asked to quit";
             // A scene load here would mean that the back key had moved the player on from the
             // result page.
             return t.gameSceneLoads != 0 ? "the scene reloaded" : "";
         }},
        {"game over: nothing",
         [](BackKeyTest& t) {
             t.InPlay();
             GameController::LevelFailed();
             UIController::ShowPage<UIGameOver>();
             t.Run(0.8f);
         },
         [](BackKeyTest& t) -> std::string {
             if (!Displayed(UIController::GetPage<UIGameOver>())) return "the page went away";
             if (t.pause->GamePaused() || t.QuitConfirmOpen()) return "paused or asked to quit";
             return t.gameSceneLoads != 0 ? "the scene reloaded" : "";
         }},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.page);
        // The framework has already run SetUp once, so each case first tears that down and then
        // builds a fresh scene. The last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        c.open(*this);
        PressBack();
        EXPECT_EQ(c.after(*this), "") << c.page;
    }
}

TEST_F(BackKeyTest, OnTheWebTheMenuHasNoQuitDialog)
{
    // Switched off after SetUp has built the canvas, so the answer has to be asked for when the
    // key is pressed.
    Platform::SetCanQuit(false);
    OnMenu();
    PressBack();
    EXPECT_FALSE(QuitConfirmOpen());
    EXPECT_FALSE(pause->GamePaused()) << "no pause over the menu either";
    EXPECT_TRUE(Displayed(Menu()));
    EXPECT_FALSE(Application::quitRequested());
}

TEST_F(BackKeyTest, TheQuitDialogsButtonsQuitOrStay)
{
    OnMenu();
    PressBack();
    ASSERT_TRUE(QuitConfirmOpen());
    pause->QuitConfirm()->CancelButton();
    EXPECT_FALSE(QuitConfirmOpen());
    EXPECT_FALSE(Application::quitRequested());
    // Cancelling must leave the dialog fit for use: the next press opens it again.
    PressBack();
    ASSERT_TRUE(QuitConfirmOpen()) << "it opens again";
    pause->QuitConfirm()->QuitButton();
    StepFrames(1, UI_FRAME);
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(BackKeyTest, LosingFocusInPlayPausesAndOnlyThePlayerResumes)
{
    InPlay();
    // Taken before the focus goes, as the reference for the frozen clock.
    const float before = Time::time;
    LoseFocus();
    EXPECT_TRUE(pause->GamePaused());
    EXPECT_TRUE(Active("Pause Overlay"));
    EXPECT_EQ(Time::timeScale, 0.0f);
    Run(2.0f);
    // One frame may still count while the loss of focus is handled. After that the 2 s run adds
    // nothing; without the pause the difference would be about 2.
    EXPECT_NEAR(Time::time, before, UI_FRAME + 1e-4f) << "game time stands still";
    EXPECT_TRUE(GameController::IsGameActive()) << "the level is not lost";

    GainFocus();
    EXPECT_TRUE(pause->GamePaused()) << "coming back does not resume by itself";
    // Resuming is left to the back key, the same way out as from a pause the player chose.
    PressBack();
    EXPECT_FALSE(pause->GamePaused());
    EXPECT_EQ(Time::timeScale, 1.0f);
}

// Covers pages where no level is running, so there is nothing to pause and the time scale has to
// stay at 1.
TEST_F(BackKeyTest, LosingFocusOutsidePlayChangesNothing)
{
    struct Case
    {
        const char* page;
        std::function<void(BackKeyTest&)> open;
    };
    const Case CASES[] = {
        {"menu", [](BackKeyTest& t) { t.OnMenu(); }},
        {"store",
         [](BackKeyTest& t) {
             t.OnMenu();
             StoreController::OpenStore();
             t.Run(0.8f);
         }},
        {"game over",
         [](BackKeyTest& t) {
             t.InPlay();
             GameController::LevelFailed();
             UIController::ShowPage<UIGameOver>();
             t.Run(0.8f);
         }},
    };
    for (const Case& c : CASES) {
        TearDown();
        SetUp();
        c.open(*this);
        LoseFocus();
        EXPECT_FALSE(pause->GamePaused()) << c.page;
        EXPECT_FALSE(Active("Pause Overlay")) << c.page;
        EXPECT_EQ(Time::timeScale, 1.0f) << c.page;
        EXPECT_FALSE(QuitConfirmOpen()) << c.page;
        // Focus is static as well: it is given back before the next case, which would otherwise
        // start without it.
        GainFocus();
    }
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
