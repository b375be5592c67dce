#pragma once

#include "core/currency/Currency.h"
#include "core/pool/PoolGeneric.h"
#include "core/tween/TweenCase.h"
#include "engine/scene/Object.h"
#include "store/StoreDatabase.h"
#include "store/StorePreview3D.h"
#include "store/UIStoreCelebration.h"
#include "store/UIStoreItemsGrid.h"
#include "store/UIStoreTab.h"
#include "ui/framework/UIPage.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace Lumora::Store {

class UIStoreItem;

/// The store page: the tab buttons, the preview of the shown tab's selected product (an image, or a 3D rig
/// drawn into a raw image), the grid of cells, the coin balance, coins for a rewarded video and the close
/// button. Unlike the session pages it reports both ends of its animations to the page framework.
class UIStorePage : public UIPage
{
public:
    static constexpr float PANEL_BOTTOM_OFFSET_Y = -2000.0f;
    static constexpr const char* STORE_ITEM_POOL_NAME = "StoreItem";
    /// More products than this make the grid scroll.
    static constexpr int PRODUCTS_WITHOUT_SCROLL = 6;
    static constexpr int FLYING_COINS_COUNT = 20;

    std::vector<Engine::Ref<UIStoreTab>> tabs;
    Engine::Ref<Engine::RectTransform> storeAnimatedPanelRect;
    Engine::Ref<Engine::Image> storePanelBackground;
    Engine::Ref<Engine::ScrollRect> productsScroll;
    Engine::Ref<Engine::GameObject> scrollbarVertical;
    Engine::Ref<Engine::Image> scrollFadeImage;
    Engine::GameObject* storeItemTemplate = nullptr; // the cell prefab
    Engine::Ref<Engine::CanvasGroup> previewCanvasGroup;
    Engine::Ref<Engine::Image> backgroundImage;
    Engine::Ref<Engine::Image> previewImage;
    Engine::Ref<Engine::RawImage> previewRawImage;
    Engine::Ref<Engine::Button> closeButton;
    Engine::Ref<Engine::RectTransform> coinsPanel;
    Engine::Ref<Engine::Text> coinsText;
    Engine::Ref<Engine::Image> coinsPanelCurrencyImage;
    Engine::Ref<Engine::Text> coinsForAdsText;
    Engine::Ref<Engine::Image> coinsForAdsCurrencyImage;
    Engine::Ref<Engine::Button> updateAdsButton;
    Engine::Ref<Engine::Button> updateCoinAdsButton;
    Engine::Ref<UIStoreItemsGrid> storeGrid;
    Engine::Ref<Engine::ScrollRect> scrollView;
    /// Plays when the redraw finds a product of the shown tab unlocked since the last one.
    Engine::Ref<UIStoreCelebration> celebration;
    /// Seconds the balance takes to count down to what is left after a purchase.
    float coinsCountDownTime = 0.6f;

    void Fields(Engine::FieldVisitor& v) override;
    void OnDestroy() override;
    /// Remakes the 3D preview's picture when the raw image's size on the screen changed (a resized window).
    void LateUpdate() override;

    void Initialise() override;
    void PlayShowAnimation() override;
    void PlayHideAnimation() override;

    /// Binds the tab buttons to the database's tabs; a click goes to onTabClicked.
    void InitTabs(UIStoreTab::SimpleTabDelegate onTabClicked);
    void SetSelectedTab(TabData& tabData);
    /// Redraws the whole store for the controller's shown tab.
    void InitStoreUI(bool resetScroll);
    void InitPage(bool resetScroll);
    void UpdateCurrentPage(bool redrawStorePage);

    /// Coins for a rewarded video when one is ready; otherwise offers the retry button instead.
    void GetCoinsForAdsButton();
    /// Coins for a rewarded video without checking first.
    void GetCoinsForAdsButtonX();
    /// Hides the store and returns to the main menu once it has closed.
    void CloseButton();

    static void EnablePreviewRawImage();
    static void DisablePreviewRawImage();

    ProductData* SelectedProductData() const { return selectedProductData; }
    StorePreview3D* Preview3D() const { return storePreview3D.Get(); }
    /// The balance as coinsText shows it now (counting down after a purchase, or before flying coins land).
    int ShownCoins() const { return shownCoins; }
    UIStoreTab* TabButton(const TabData& tab) const;
    PoolGeneric<UIStoreItem>* StoreItemPool() const { return storeItemPool; }

private:
    void DestroyPreview();
    void ShowCoinsForVideo();
    /// The video's coins are credited already: fly them to the balance, then redraw the prices.
    void OnCoinsForVideo(int amount);
    void SubscribeCurrency();
    void UnsubscribeCurrency();
    void UpdateCoinsText();
    void ShowCoins(int amount);
    /// Celebrates the products of the shown tab unlocked since the page last looked.
    void CelebrateNewUnlocks();
    /// Every product unlocked now counts as seen (the page opens on them without a celebration).
    void RememberUnlocked();
    void FlyCoins(Engine::SimpleCallback onArrived);

    std::map<const TabData*, Engine::Ref<UIStoreTab>> tabsDictionary;
    static inline PoolGeneric<UIStoreItem>* storeItemPool = nullptr;
    std::unique_ptr<PoolGeneric<UIStoreItem>> ownPool; // when the scene has no pool registry
    static inline float startedStorePanelRectPositionY = 0.0f;
    static inline Engine::Ref<UIStorePage> live;
    ProductData* selectedProductData = nullptr;
    std::vector<ProductData*> currentPageProducts;
    Currency* rewardForAdsCurrency = nullptr;
    uint64_t currencySubscription = 0;
    bool currencySubscribed = false;
    int coinsInFlight = 0; // credited, but not yet landed on the balance shown
    int shownCoins = 0;
    int knownBalance = 0; // the balance at the last update of coinsText
    TweenCaseRef<> coinsCountCase;
    std::set<std::string> unlockedSeen; // uniqueIds
    Engine::Ref<StorePreview3D> storePreview3D;
    std::vector<TweenCaseRef<>> animationCases;
};

} // namespace Lumora::Store
