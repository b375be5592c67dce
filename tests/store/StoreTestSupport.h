#pragma once

#include "core/save/SaveController.h"
#include "engine/content/Assets.h"
#include "engine/platform/DataFolder.h"
#include "engine/scene/GameObject.h"
#include "store/StoreController.h"
#include "tests/support/HeadlessFixture.h"

#include <filesystem>

namespace Lumora::Store::Testing {

/// A first start: no save file, then the store controller on the shipped catalogue, initialised.
inline void StartStoreOnAFreshSave()
{
    SaveController::Unload();
    std::filesystem::remove(Engine::DataFolder::Path() + "/" + SaveController::SAVE_FILE_NAME);
    SaveController::Initialise(false, false, 0.0f);
    Engine::GameObject* store = Engine::GameObject::Create("Store");
    store->SetActive(false);
    store->AddComponent<StoreController>()->database = Engine::Assets::Get<StoreDatabase>(StoreDatabase::ASSET_NAME);
    store->SetActive(true);
    StoreController::Init();
}

/// A headless engine with the store started on a fresh save; the engine's reset unloads the save after.
class StoreCatalogueFixture : public Engine::Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        StartStoreOnAFreshSave();
    }
};

} // namespace Lumora::Store::Testing
