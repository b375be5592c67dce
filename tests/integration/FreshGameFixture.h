#pragma once
// The real game from its first scene, headless, with no save and no preferences: a player's first start.
#include "app/BuildList.h"
#include "core/save/SaveController.h"
#include "engine/content/Assets.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessFixture.h"

#include <filesystem>

namespace Lumora::Sudsfire::Testing {

class FreshGameFixture : public Engine::Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        Engine::Assets::UnloadAll();
        std::filesystem::remove(Engine::DataFolder::Path() + "/" + SaveController::SAVE_FILE_NAME);
        Engine::PreferenceStore::Shared().DeleteAll();
        RegisterBuildList();
        Engine::SceneManager::LoadScene(0);
    }
    void TearDown() override
    {
        HeadlessFixture::TearDown();
        Engine::Assets::UnloadAll();
    }
};

} // namespace Lumora::Sudsfire::Testing
