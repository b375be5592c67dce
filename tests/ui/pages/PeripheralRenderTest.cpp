// The menu's side buttons and settings list, the floating message and the offline notice, drawn at phone
// (1080 x 1920) and tablet (1536 x 2048) size: each lands where its anchors put it, in the pages' colours.
#include "tests/ui/pages/PagesFixture.h"

#include "core/ads/AdsManager.h"
#include "core/startup/FloatingMessageInitModule.h"
#include "core/ui/FloatingMessage.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasSystem.h"
#include "tests/support/RenderFixture.h"
#include "ui/pages/CheckInternet.h"
#include "ui/pages/SettingsPanel.h"
#include "ui/pages/UIMainMenu.h"

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;
using Engine::Testing::Pixel;

// Draws the game's pages into a W by H picture and checks two things together: where each widget's
// rectangle lies and which colour the picture has inside it. One flow reopens the menu with its
// settings list and leaves scene and picture for CheckMenu to read; the other raises the floating
// message and the offline notice and checks them itself. World rectangles serve directly as pixel
// positions, with y growing upward. The colour tests are loose bands, so small shading differences
// pass.
template <int W, int H> class PeripheralRender : public Engine::Testing::RenderFixture<W, H, PagesFixture>
{
protected:
    using Base = Engine::Testing::RenderFixture<W, H, PagesFixture>;
    // Returns early when the base fixture has made no renderer, so neither camera nor pages are
    // built then.
    void SetUp() override
    {
        Base::SetUp();
        if (!this->renderer) return;
        ForwardRenderer::SetCanvasDraw(&CanvasSystem::Draw);
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        // On a 0 to 255 scale this is roughly 140, 191, 230, which fails Navy, Greenish and Yellow
        // alike, so a probe that lands on bare background fails its check.
        cam->AddComponent<Camera>()->backgroundColor = Color(0.55f, 0.75f, 0.9f);
        UIMainMenu::SetStoreOpener([] {});
        this->Build(6, 1240, 50);
    }
    void TearDown() override
    {
        // The query is static and MessageAndNotice makes it report offline; clearing it keeps that
        // from reaching the next test.
        NetworkReachability::SetQuery({});
        Base::TearDown();
    }
    // The cast is unchecked, so the transform must be a RectTransform.
    Rect ScreenRect(Transform* t) const { return static_cast<RectTransform*>(t)->worldRect(); }
    Rect ScreenRect(const char* path) const { return ScreenRect(this->Find(path)); }
    // fx and fy are fractions from the rectangle's lower left corner: with x 800 and width 200, fx
    // 0.1 reads pixel column 820.
    Pixel Probe(Rect r, float fx, float fy) const
    {
        return this->At(static_cast<int>(r.x + r.width * fx), static_cast<int>(r.y + r.height * fy));
    }
    static bool Navy(Pixel p) { return p.b > p.r + 20 && p.b > 50 && p.g < 100 && p.r < 70; }
    static bool Greenish(Pixel p) { return p.g > 150 && p.r < 110 && p.b < 150; }
    static bool Yellow(Pixel p) { return p.r > 200 && p.g > 170 && p.b < 110; }
    // Half a pixel of slack absorbs layout rounding: a right edge at 1080.3 still counts as inside
    // a 1080 wide screen.
    static bool Inside(Rect inner, Rect outer)
    {
        return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
               inner.xMax() <= outer.xMax() + 0.5f && inner.yMax() <= outer.yMax() + 0.5f;
    }

    /// The menu shown again (its side buttons slide in), the settings list opened.
    void MenuWithSettingsOpen(const char* snapshot)
    {
        // Hiding first makes the following show replay the entrance. Each Run gives the movement
        // before it time to finish, so the picture and the rectangles are taken at rest.
        UIController::HidePage<UIMainMenu>();
        this->Run(1.0f);
        UIController::ShowPage<UIMainMenu>();
        this->Run(0.6f);
        auto* panel = this->template Get<SettingsPanel>("Main Menu/Safe Area/Settings");
        panel->SettingsButton();
        this->Run(0.4f);
        this->Render(snapshot);
    }
    // Call after MenuWithSettingsOpen, since the list rows must be open and the picture drawn.
    void CheckMenu()
    {
        const float w = static_cast<float>(W), h = static_cast<float>(H);
        Rect screen(0, 0, w, h);
        Rect store = ScreenRect("Main Menu/Safe Area/Store");
        Rect games = ScreenRect("Main Menu/Safe Area/More Games");
        for (Rect r : {store, games}) {
            EXPECT_TRUE(Inside(r, screen)) << "a side button is on screen";
            EXPECT_GT(r.x, w * 0.6f) << "at the right edge";
            // Probes near the left edge, to hit the button's own colour beside its icon.
            EXPECT_TRUE(Navy(Probe(r, 0.1f, 0.5f))) << Probe(r, 0.1f, 0.5f);
        }
        EXPECT_GT(store.y, games.yMax()) << "store above more games";
        EXPECT_TRUE(Yellow(Probe(store, 0.5f, 0.6f))) << "the store icon " << Probe(store, 0.5f, 0.6f);

        Rect corner = ScreenRect("Main Menu/Safe Area/Settings");
        // In the page's column, which is narrower than a tablet's screen.
        Rect column = ScreenRect("Main Menu");
        EXPECT_LT(corner.x, column.x + column.width * 0.1f);
        // Tests the top edge: it must lie above 1728 of 1920 pixels, or 1843 of 2048.
        EXPECT_GT(corner.yMax(), h * 0.9f) << "top left";
        EXPECT_TRUE(Navy(Probe(corner, 0.1f, 0.1f))) << Probe(corner, 0.1f, 0.1f);
        Rect sound = ScreenRect("Main Menu/Safe Area/Settings/List/Sound");
        Rect vibration = ScreenRect("Main Menu/Safe Area/Settings/List/Vibration");
        Rect terms = ScreenRect("Main Menu/Safe Area/Settings/List/Terms");
        EXPECT_LT(sound.yMax(), corner.y) << "the list opens below the button";
        // Green marks a switch that is on, so sound and vibration must both be on when the menu
        // opens. Terms is no switch and stays navy.
        EXPECT_TRUE(Greenish(Probe(sound, 0.05f, 0.5f))) << "sound on " << Probe(sound, 0.05f, 0.5f);
        EXPECT_TRUE(Greenish(Probe(vibration, 0.05f, 0.5f)))
            << "vibration on " << Probe(vibration, 0.05f, 0.5f);
        EXPECT_TRUE(Navy(Probe(terms, 0.05f, 0.5f))) << Probe(terms, 0.05f, 0.5f);
        EXPECT_TRUE(Inside(terms, screen));
    }

    /// The floating message over the menu and the offline notice at the bottom.
    void MessageAndNotice(const char* snapshot)
    {
        FloatingMessageInitModule module;
        module.messagePanel = Assets::GetPrefab("prefabs/ui/floating_message");
        // A fatal assertion leaves this function at once, before the message's instance is
        // dereferenced below.
        ASSERT_NE(module.CreateComponent(*this->runner), nullptr);
        // Set before the notice is created, so that it finds the network down from the start.
        NetworkReachability::SetQuery([] { return false; });
        Object::Instantiate(Assets::GetPrefab("prefabs/ui/offline_notice"));
        this->Run(0.1f);
        AdsManager::ShowErrorMessage();
        this->Run(0.5f);
        this->Render(snapshot);

        const float w = static_cast<float>(W);
        Rect message = ScreenRect(FloatingMessage::Instance()->panelRect.Get());
        EXPECT_NEAR(message.center().x, w / 2, 1.0f);
        EXPECT_TRUE(Navy(Probe(message, 0.03f, 0.5f))) << Probe(message, 0.03f, 0.5f);
        // Samples a grid of about 40 by 80 points, some 3200 in all, and wants over 100 bright
        // ones. Red alone tells letters from panel, because navy keeps red below 70.
        int white = 0;
        for (float fy = 0.1f; fy < 0.9f; fy += 0.02f)
            for (float fx = 0.1f; fx < 0.9f; fx += 0.01f)
                white += Probe(message, fx, fy).r > 220;
        EXPECT_GT(white, 100) << "the message's letters";
        for (const char* side : {"Main Menu/Safe Area/Store", "Main Menu/Safe Area/Level Caption"}) {
            Rect r = ScreenRect(side);
            // Two rectangles overlap only when their spans cross on both axes; the strict
            // comparisons let edges touch.
            EXPECT_FALSE(r.y < message.yMax() && message.y < r.yMax() && r.x < message.xMax() &&
                         message.x < r.xMax())
                << "the message stays clear of " << side;
        }

        ASSERT_NE(CheckInternet::Instance(), nullptr);
        Rect notice = ScreenRect(CheckInternet::Instance()->errorMessage->transform());
        EXPECT_LT(notice.yMax(), message.y) << "the notice sits low, the message above it";
        EXPECT_TRUE(Navy(Probe(notice, 0.5f, 0.1f))) << Probe(notice, 0.5f, 0.1f);
        Rect retry = ScreenRect(CheckInternet::Instance()->errorMessage->transform()->Find("Retry"));
        EXPECT_TRUE(Greenish(Probe(retry, 0.05f, 0.5f))) << Probe(retry, 0.05f, 0.5f);
        EXPECT_TRUE(Inside(notice, Rect(0, 0, w, static_cast<float>(H))));
    }
};

using PhoneRender = PeripheralRender<1080, 1920>;
using TabletRender = PeripheralRender<1536, 2048>;

TEST_F(PhoneRender, TheMenuShowsItsSideButtonsAndTheOpenSettingsList)
{
    MenuWithSettingsOpen("menu_settings_phone");
    CheckMenu();
}

// At 3:4 this screen is wider than the phone's 9:16, so here the page column and the screen edges
// differ.
TEST_F(TabletRender, TheMenuShowsItsSideButtonsAndTheOpenSettingsList)
{
    MenuWithSettingsOpen("menu_settings_tablet");
    CheckMenu();
}

TEST_F(PhoneRender, TheFloatingMessageAndTheOfflineNoticeDrawOverThePages)
{
    // Uses the menu as Build leaves it, without reopening it.
    MessageAndNotice("message_notice_phone");
}

TEST_F(TabletRender, TheFloatingMessageAndTheOfflineNoticeDrawOverThePages)
{
    MessageAndNotice("message_notice_tablet");
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
