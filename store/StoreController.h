#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "store/StoreDatabase.h"

#include <functional>
#include <map>

namespace Lumora::Store {

class UIStorePage;

/// The store's logic: the run-time catalogue by tab, an unlocked and selected product for every tab type,
/// unlocks for coins or rewarded videos, the saved selection per tab type, and `OnProductSelected` after
/// every selection (the player's gun and the enemies' hats are rebuilt on it). A component of the game scene;
/// its state is class-wide and rebuilt by every Init.
class StoreController : public Engine::Behaviour
{
public:
    using ProductDelegate = std::function<void(TabType tab, ProductData& product)>;

    StoreDatabase* database = nullptr;

    static inline Engine::Ref<StoreController> instance;
    /// Raised after every successful selection, with the type of the product's tab.
    static inline Engine::Event<TabType, ProductData&> OnProductSelected;
    /// Raised at the end of every Init, once the selection is known: what started before it (the player's
    /// gun) takes the selection from here.
    static inline Engine::Event<> OnInitialised;

    void Fields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    /// Shows a rewarded video and reports whether it earned its reward (the ads manager by default).
    using RewardedVideoShower =
        std::function<void(std::function<void(bool hasReward)> callback, bool showErrorMessage)>;

    /// Builds the catalogue and the selection (after the save is loaded; every scene load).
    static void Init();
    /// Init has run for the scene's controller, so the selection is this scene's.
    static bool IsInitialised() { return instance && initialisedBy == instance.raw(); }
    /// Forgets the catalogue, the selection and the listeners (the engine's reset calls it).
    static void Reset();
    /// Sets up the tab buttons (a click shows that tab) and shows the store page; the menu's store button.
    static void OpenStore();
    /// Selects an unlocked product; false (nothing changes) for a locked one.
    static bool SelectProduct(ProductData& product);
    /// Unlocks a product: selects an unlocked one, unlocks a free one, buys with coins, or starts a rewarded
    /// video (returns false at once; the video's result unlocks later).
    static bool BuyProduct(ProductData& product, bool select, bool free);

    static ProductData* GetSelectedProductData(TabType tabType);
    static ProductData* GetSelectedProductData(const TabData& tabData);
    static ProductData* GetSelectedProductData(int tabId);
    static Engine::GameObject* GetSelectedTemplate(TabType tabType);
    static Engine::GameObject* GetSelectedTemplate(const TabData& tabData);
    static Engine::GameObject* GetSelectedTemplate(int tabId);
    static TabData* GetTab(int tabId);
    /// The tab's products in authored order.
    static const std::vector<ProductData*>& GetProducts(const TabData& tab);
    static int PagesCount(const TabData& tab);
    /// A random unlocked product of the type that is not a placeholder, or none.
    static ProductData* GetRandomUnlockedProduct(TabType tab);
    /// The same among the products that also pass `accept`.
    static ProductData* GetRandomUnlockedProduct(TabType tab,
                                                 const std::function<bool(const ProductData&)>& accept);
    /// A random locked product of any tab that is not a placeholder, or none.
    static ProductData* GetRandomLockedProduct();
    /// Any product of the type, uniformly.
    static ProductData* GetRandomProduct(TabType tab);

    static int TabsCount();
    static int CoinsForAdsAmount();
    static Lumora::Currency::Type CoinsForAdsCurrency();
    static TabData* SelectedTabData() { return selectedTabData; }
    static void SetSelectedTabData(TabData* tab) { selectedTabData = tab; }
    /// The store page found by Init, or null when the scene has none.
    static UIStorePage* StoreUI() { return storeUI.Get(); }
    /// Shows a rewarded video with the error message on (through the replaced service when one is set).
    static void ShowRewardedVideo(std::function<void(bool hasReward)> callback);
    /// Replaces the rewarded-video service (none restores the ads manager).
    static void SetRewardedVideoShower(RewardedVideoShower shower)
    {
        rewardedVideoShower = std::move(shower);
    }

private:
    static void UnlockDefaultProducts();
    static void ApplySavedSelection();
    static const std::vector<ProductData*>* ProductsOfTabIndex(int index);
    static void OnRewardedVideo(ProductData& product, bool select, bool hasReward);
    static void RefreshStoreUI();

    static inline StoreDatabase::ProductsByTab products;
    static inline std::map<TabType, ProductData*> selectedProducts;
    static inline TabData* selectedTabData = nullptr;
    static inline Engine::Ref<UIStorePage> storeUI;
    static inline RewardedVideoShower rewardedVideoShower;
    static inline const StoreController* initialisedBy = nullptr;
};

} // namespace Lumora::Store
