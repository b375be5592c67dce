#pragma once

// The real game from its first scene on a screen of a given size, to the pages a player reaches: the consent
// panel accepted, the menu, play started by a tap.

#include "app/BuildList.h"
#include "core/ads/GDPRPanel.h"
#include "core/save/SaveController.h"
#include "core/startup/GameLoading.h"
#include "engine/content/Assets.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/session/GameController.h"
#include "ui/framework/UIController.h"
#include "ui/pages/UIMainMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace Lumora::Sudsfire::Testing {

template <class Base> class GameFlow : public Base
{
protected:
    /// Starts the game's first scene on a fresh data folder, with the network up or down (`online` may be
    /// changed later).
    void StartGame(int width, int height, Engine::Rect safeArea, bool networkUp)
    {
        using namespace Engine;
        Screen::Override(width, height, 160.0f, safeArea);
        Assets::UnloadAll();
        std::filesystem::remove(DataFolder::Path() + "/" + SaveController::SAVE_FILE_NAME);
        PreferenceStore::Shared().DeleteAll();
        online = networkUp;
        NetworkReachability::SetQuery([this] { return online; });
        RegisterBuildList();
        SceneManager::LoadScene(0);
    }
    bool online = true;

    void StopGame()
    {
        Engine::NetworkReachability::SetQuery({});
        Engine::Assets::UnloadAll();
    }

    bool StepUntil(const std::function<bool()>& done, float seconds)
    {
        for (float t = 0; t < seconds; t += Base::FRAME) {
            if (done()) return true;
            this->StepFrames(1);
        }
        return done();
    }
    void TapCentreOf(Engine::Component* widget)
    {
        ASSERT_NE(widget, nullptr);
        Engine::Canvas::ForceUpdateCanvases();
        this->Tap(static_cast<Engine::RectTransform*>(widget->transform())->worldRect().center());
    }
    static bool Shown(UIPage* page) { return page && page->IsPageDisplayed(); }
    static Engine::Rect ScreenRect(Engine::Component* c)
    {
        return static_cast<Engine::RectTransform*>(c->transform())->worldRect();
    }
    /// The main canvas on screen: the whole screen, or the 9:16 column of a wider one.
    static Engine::Rect Column() { return ScreenRect(UIController::MainCanvas()); }

    void ReachTheMenu()
    {
        GDPRPanel* panel = nullptr;
        ASSERT_TRUE(this->StepUntil(
            [&] {
                for (const auto& task : GameLoading::loadingTasks())
                    if (auto* consent = dynamic_cast<GDPRLoadingTask*>(task.get())) panel = consent->Panel();
                return panel != nullptr;
            },
            5))
            << "consent panel";
        this->StepSeconds(0.5f);
        this->TapCentreOf(panel->acceptButton.Get());
        ASSERT_TRUE(this->StepUntil([] { return Shown(UIController::FindPage(typeid(UIMainMenu))); }, 10));
        ASSERT_TRUE(this->StepUntil([] { return !GameLoading::isLoading(); }, 5));
        this->StepSeconds(1.0f);
    }
    void StartPlay()
    {
        Engine::Rect column = Column();
        this->Tap({column.center().x, column.y + column.height * 0.4f});
        ASSERT_TRUE(this->StepUntil([] { return GameController::IsGameActive(); }, 2));
        this->StepSeconds(1.0f);
    }
};

} // namespace Lumora::Sudsfire::Testing
