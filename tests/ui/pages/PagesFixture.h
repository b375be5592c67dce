#pragma once

// The authored main canvas in a headless game scene: a save, the currencies from content, a session and a
// level controller for the level index and reward, an event system, and the page framework initialised.

#include "core/currency/CurrenciesController.h"
#include "core/currency/CurrenciesDatabase.h"
#include "core/save/SaveController.h"
#include "core/save/Serializer.h"
#include "engine/content/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EventSystem.h"
#include "game/level/LevelController.h"
#include "game/session/GameController.h"
#include "tests/ui/UITestScene.h"
#include "ui/framework/UIController.h"
#include "ui/pages/RewardedVideoOffer.h"

#include <filesystem>

namespace Lumora::Sudsfire::Testing {

class PagesFixture : public Lumora::Testing::UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        SaveController::Unload();
        std::filesystem::remove(Serializer::PersistentDataPath() + SaveController::SAVE_FILE_NAME);
        RewardedVideoOffer::SetReadyQuery({});
        RewardedVideoOffer::SetShowHandler({});
        // Leaving a page reloads "Game": count the reloads instead.
        AddScene("Game", [this](Engine::Scene&) { ++gameSceneLoads; });
    }
    void TearDown() override
    {
        // Play started by a test must not leak into the next one.
        if (GameController::IsGameActive()) GameController::LevelFailed();
        RewardedVideoOffer::SetReadyQuery({});
        RewardedVideoOffer::SetShowHandler({});
        UITestScene::TearDown();
        SaveController::Unload();
        std::filesystem::remove(Serializer::PersistentDataPath() + SaveController::SAVE_FILE_NAME);
    }

    /// Builds the scene as the session controller would at a scene load.
    void Build(int levelIndex = 0, int money = 0, int reward = 50)
    {
        Engine::GameObject* session = Engine::GameObject::Create("Game Controller");
        // Fields first, then Awake, as a scene load does.
        session->SetActive(false);
        auto* currencies = session->AddComponent<CurrenciesController>();
        currencies->currenciesDatabase = Engine::Assets::Get<CurrenciesDatabase>("databases/currencies");
        level = Engine::GameObject::Create("Level Controller")->AddComponent<LevelController>();
        level->levelCompleteReward = reward;
        auto* game = session->AddComponent<GameController>();
        game->currenciesController = currencies;
        session->SetActive(true);
        GameController::SetLevelIndex(levelIndex);
        CurrenciesController::Set(Currency::Type::Money, money);

        Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
        Engine::GameObject* templ = Engine::Assets::GetPrefab("prefabs/ui/main_canvas");
        ASSERT_NE(templ, nullptr);
        canvas = Engine::Object::Instantiate(templ);
        canvas->SetActive(true);
        ui = canvas->GetComponent<UIController>();
        ASSERT_NE(ui, nullptr);
        ui->Initialise();
        ui->InitialisePages();
        StepFrames(1, UI_FRAME);
    }

    Engine::Transform* Find(const char* path) const { return canvas->transform()->Find(path); }
    template <class T> T* Get(const char* path) const
    {
        Engine::Transform* t = Find(path);
        return t ? t->gameObject()->GetComponent<T>() : nullptr;
    }
    bool Active(const char* path) const
    {
        Engine::Transform* t = Find(path);
        return t && t->gameObject()->activeInHierarchy();
    }

    Engine::GameObject* canvas = nullptr;
    UIController* ui = nullptr;
    LevelController* level = nullptr;
    /// A ready rewarded video that ends as `finished` says, when the test calls `EndVideo`.
    void OfferVideo()
    {
        RewardedVideoOffer::SetReadyQuery([] { return true; });
        RewardedVideoOffer::SetShowHandler([this](RewardedVideoOffer::ResultCallback callback, bool) {
            ++videosShown;
            pendingVideo = std::move(callback);
        });
    }
    void EndVideo(bool finished)
    {
        auto callback = std::move(pendingVideo);
        pendingVideo = nullptr;
        ASSERT_TRUE(callback) << "no video is playing";
        callback(finished);
    }

    /// Plays the level to its end as the session does: the level index and its reward go in together.
    void CompleteLevel()
    {
        GameController::OnTapToShoot();
        GameController::LevelComplete();
    }
    struct Progress
    {
        int levelIndex;
        int money;
    };
    /// The app ends at an ordinary save point (focus lost) and a new process reads the file back.
    static Progress SaveAndReadBack()
    {
        SaveController::Save();
        SaveController::WaitForPendingWrites();
        SaveController::Unload();
        SaveController::Initialise(false, false, 0.0f);
        return {SaveController::GetSaveObject<SimpleIntSave>(GameController::LEVEL_INDEX_HASH)->Value(),
                SaveController::GetSaveObject<Currency::Save>(
                    CurrenciesController::SaveKey(Currency::Type::Money))
                    ->Amount()};
    }

    int gameSceneLoads = 0;
    int videosShown = 0;
    RewardedVideoOffer::ResultCallback pendingVideo;
};

} // namespace Lumora::Sudsfire::Testing
