#pragma once

// The authored store page over the authored catalogue, in a headless game scene with the page framework.
#include "core/pool/PoolManager.h"
#include "store/StoreController.h"
#include "store/UIStoreItem.h"
#include "store/UIStoreItemsGrid.h"
#include "store/UIStorePage.h"
#include "tests/ui/pages/PagesFixture.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Lumora::Store::Testing {

using namespace Engine;

/// The authored store page opened over the authored catalogue.
class StorePageFixture : public Sudsfire::Testing::PagesFixture
{
protected:
    /// `edit` changes the loaded catalogue before the store starts on it; `firstFrame` (seconds), when set,
    /// is the length of the first frame after the store opens (a slow device).
    void Open(int money = 0, const std::function<void(StoreDatabase&)>& edit = {}, float firstFrame = 0)
    {
        // The catalogue names prefabs: load it afresh with them.
        Assets::UnloadAll();
        GameObject::Create("Pool Manager")->AddComponent<PoolManager>();
        GameObject* store = GameObject::Create("Store");
        store->SetActive(false);
        StoreDatabase* database = Assets::Get<StoreDatabase>(StoreDatabase::ASSET_NAME);
        if (database && edit) edit(*database);
        store->AddComponent<StoreController>()->database = database;
        store->SetActive(true);
        ASSERT_NE(StoreController::instance->database, nullptr) << [this] {
            std::string all;
            for (auto& e : log->entries())
                all += e.message + "\n";
            return all;
        }();
        Build(0, money);
        StoreController::Init();
        page = UIController::GetPage<UIStorePage>();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(StoreController::StoreUI(), page);
        StoreController::OpenStore();
        if (firstFrame > 0) StepFrames(1, firstFrame);
        Run(0.8f);
    }
    void TearDown() override
    {
        StoreController::SetRewardedVideoShower({});
        StoreController::OnProductSelected.Clear();
        PagesFixture::TearDown();
    }
    UIStoreItem* Cell(const std::string& id) const
    {
        UIStoreItemsGrid* grid = page->storeGrid.Get();
        for (const Ref<UIStoreItem>& item : grid->StoreItemsList())
            if (item && item->Data() && item->Data()->uniqueId == id) return item.Get();
        return nullptr;
    }
    ProductData& Product(const std::string& id) const
    {
        for (ProductData& p : StoreController::instance->database->products)
            if (p.uniqueId == id) return p;
        throw std::runtime_error("no product " + id);
    }
    void ShowTab(int index)
    {
        page->TabButton(*StoreController::GetTab(index))->OnButtonClick();
        Run(0.2f);
    }
    // Videos end as queued, one per request.
    void VideosEnd(std::vector<bool> results)
    {
        auto queue = std::make_shared<std::vector<bool>>(std::move(results));
        StoreController::SetRewardedVideoShower([queue](auto callback, bool) {
            ASSERT_FALSE(queue->empty());
            bool result = queue->front();
            queue->erase(queue->begin());
            callback(result);
        });
    }

    UIStorePage* page = nullptr;
};

} // namespace Lumora::Store::Testing
