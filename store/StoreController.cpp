/*
 * Keeps the store's catalogue and the chosen product of each tab type in static state that
 * outlives a single controller object, and turns purchases into unlocks and selections. Init must
 * run after Awake has set the instance: it fills the catalogue from the database, unlocks the
 * defaults, restores the saved selection and then announces it. Later changes pass through
 * BuyProduct, which pays or starts a rewarded video, and SelectProduct, which records the choice,
 * redraws the page and notifies listeners. Lookups and random draws read the same catalogue and
 * answer null, zero or an empty list when there is no database.
 */
#include "store/StoreController.h"

#include "core/ResetOrder.h"
#include "core/ads/AdsManager.h"
#include "core/currency/CurrenciesController.h"
#include "core/save/SaveController.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/content/Registry.h"
#include "engine/scene/Application.h"
#include "store/UIStorePage.h"
#include "ui/framework/UIController.h"
#include "ui/pages/UIMainMenu.h"

namespace Lumora::Store {

REGISTER_COMPONENT(StoreController);

namespace {
// The catalogue points into the store database, which a reset unloads.
const bool RESET_REGISTERED = (Engine::Application::AddResetHook("StoreController", RESET_ORDER_STORE,
                                                                 [] { StoreController::Reset(); }),
                               true);
} // namespace

// Unlike Init, this also drops the event listeners, so whoever needs store events after a reset
// has to subscribe again.
void StoreController::Reset()
{
    products.clear();
    selectedProducts.clear();
    selectedTabData = nullptr;
    initialisedBy = nullptr;
    OnProductSelected.Clear();
    OnInitialised.Clear();
}

void StoreController::Fields(Engine::FieldVisitor& v)
{
    v("database", database);
}

void StoreController::Awake()
{
    instance = this;
    // Before the pages initialise: the menu shows its store button only when something opens the store.
    Sudsfire::UIMainMenu::SetStoreOpener([] { OpenStore(); });
}

void StoreController::OnDestroy()
{
    // If a newer controller has already become the instance, the old one leaves the shared state
    // and the menu's opener alone, as they now belong to its successor.
    if (instance.raw() != this) return;
    instance.Reset();
    initialisedBy = nullptr;
    Sudsfire::UIMainMenu::SetStoreOpener({});
}

// The steps build on each other: both the default unlocks and the saved selection read `products`,
// so the catalogue comes first. Without a database the catalogue stays empty and OnInitialised is
// not raised. Listeners of both events survive a repeated Init.
void StoreController::Init()
{
    products.clear();
    selectedProducts.clear();
    selectedTabData = nullptr;
    initialisedBy = nullptr;
    StoreDatabase* db = instance ? instance->database : nullptr;
    if (!db) {
        Engine::Log::Error(
            "[StoreController]: no store database: set StoreController.database in the game scene");
        return;
    }
    products = db->Init();
    storeUI = UIController::Instance() ? UIController::GetPage<UIStorePage>() : nullptr;
    UnlockDefaultProducts();
    ApplySavedSelection();
    if (!db->tabs.empty()) selectedTabData = &db->tabs.front();
    // Set before the event, so that a listener checking who initialised the store already sees the
    // current controller.
    initialisedBy = instance.raw();
    OnInitialised.Invoke();
}

void StoreController::UnlockDefaultProducts()
{
    std::vector<TabType> seen;
    for (auto& [tab, list] : products) {
        // One default per type, not per tab: with tabs of types A, A, B, the first product of the
        // first A tab and of the B tab are unlocked. A type counts as seen even if its first tab
        // is empty, so a later tab of that type gives no default.
        if (std::find(seen.begin(), seen.end(), tab->type) != seen.end()) continue;
        seen.push_back(tab->type);
        if (!list.empty()) list.front()->SetIsUnlocked(true);
    }
}

// Fills `selectedProducts` without raising OnProductSelected or writing the fallback choice back
// to the database; OnInitialised is the signal that selections can be read. A type with no product
// to fall back on gets no entry, and its selection reads as null.
void StoreController::ApplySavedSelection()
{
    StoreDatabase& db = *instance->database;
    for (TabType type : db.TabTypes) {
        std::optional<std::string> saved = db.GetSelected(type);
        ProductData* found = nullptr;
        for (size_t t = 0; t < db.tabs.size() && !found && saved; ++t) {
            if (db.tabs[t].type != type) continue;
            for (ProductData* p : GetProducts(db.tabs[t])) {
                if (p->uniqueId == *saved) {
                    found = p;
                    break;
                }
            }
        }
        if (!found) {
            // Nothing saved yet, or the saved product is gone: the first product of the type's first tab.
            for (TabData& tab : db.tabs) {
                if (tab.type != type) continue;
                const std::vector<ProductData*>& list = GetProducts(tab);
                if (!list.empty()) found = list.front();
                break;
            }
        }
        if (!found) continue;
        // A restored product is unlocked too, which keeps the rule SelectProduct enforces: what is
        // selected is unlocked.
        found->SetIsUnlocked(true);
        selectedProducts[type] = found;
    }
}

void StoreController::OpenStore()
{
    if (!storeUI) {
        Engine::Log::Error("[StoreController]: no store page: add a UIStorePage to the main canvas's pages");
        return;
    }
    // The callback runs on a later tab choice, hence its own check that the page still exists.
    storeUI->InitTabs([](TabData& tab) {
        selectedTabData = &tab;
        if (storeUI) storeUI->SetSelectedTab(tab);
    });
    UIController::ShowPage<UIStorePage>();
}

void StoreController::RefreshStoreUI()
{
    if (storeUI) storeUI->InitStoreUI(false);
}

// Returns false and changes nothing when the product is locked or its tab id matches no tab. The
// selection is held per type, so choosing a product in one tab replaces the choice made in another
// tab of the same type.
bool StoreController::SelectProduct(ProductData& product)
{
    if (!product.IsUnlocked()) return false;
    TabData* tab = GetTab(product.tabId);
    if (!tab || !instance || !instance->database) return false;
    instance->database->SetSelected(tab->type, product.uniqueId);
    selectedProducts[tab->type] = &product;
    // Only coin changes would reach the file otherwise: a selection made before quitting would be lost.
    SaveController::MarkAsSaveIsRequired();
    RefreshStoreUI();
    // Raised last because listeners may read the selection back from the store instead of using
    // the product passed to them.
    OnProductSelected.Invoke(tab->type, product);
    return true;
}

// True means the product is unlocked on return, or was selected if it already was. An unlocked
// product is selected whatever `select` says. False covers both too little currency and a video
// just requested, whose reward arrives later through OnRewardedVideo.
bool StoreController::BuyProduct(ProductData& product, bool select, bool free)
{
    if (product.IsUnlocked()) return SelectProduct(product);
    if (free) {
        product.SetIsUnlocked(true);
        SaveController::MarkAsSaveIsRequired();
        if (select) SelectProduct(product);
        return true;
    }
    if (product.purchaseType == ProductData::PurchaseType::InGameCurrency) {
        if (!CurrenciesController::HasAmount(product.currency, product.cost)) return false;
        CurrenciesController::Substract(product.currency, product.cost);
        product.SetIsUnlocked(true);
        if (select) SelectProduct(product);
        return true;
    }
    if (product.purchaseType == ProductData::PurchaseType::InGameCurrency) return false;
    // The product is found again by id when the video ends: a scene reload in between rebuilds the catalogue.
    std::string id = product.uniqueId;
    // Captures copies, since the callback can outlive this call and the `product` reference. If
    // the id is no longer in the database, the result is dropped.
    auto onResult = [id, select](bool hasReward) {
        if (!instance || !instance->database) return;
        for (ProductData& p : instance->database->products) {
            if (p.uniqueId == id) {
                OnRewardedVideo(p, select, hasReward);
                return;
            }
        }
    };
    ShowRewardedVideo(onResult);
    return false;
}

// A `rewardedVideoShower`, when set, takes the place of the ads manager and receives the same
// arguments.
void StoreController::ShowRewardedVideo(std::function<void(bool hasReward)> callback)
{
    if (rewardedVideoShower)
        rewardedVideoShower(std::move(callback), true);
    else
        AdsManager::ShowRewardBasedVideo(std::move(callback), true);
}

void StoreController::OnRewardedVideo(ProductData& product, bool select, bool hasReward)
{
    if (!hasReward) return;
    product.SetRewardedVideoWatchedAmount(product.RewardedVideoWatchedAmount() + 1);
    // The count and the unlock must reach the file even if no coin changes before the app closes.
    SaveController::MarkAsSaveIsRequired();
    // For video products `cost` is a number of videos: at cost 3, the first two rewards only raise
    // the count and the third unlocks.
    if (product.RewardedVideoWatchedAmount() >= product.cost) {
        product.SetIsUnlocked(true);
        if (select) SelectProduct(product);
    }
    RefreshStoreUI();
}

ProductData* StoreController::GetSelectedProductData(TabType tabType)
{
    auto it = selectedProducts.find(tabType);
    return it == selectedProducts.end() ? nullptr : it->second;
}

ProductData* StoreController::GetSelectedProductData(const TabData& tabData)
{
    return GetSelectedProductData(tabData.type);
}

ProductData* StoreController::GetSelectedProductData(int tabId)
{
    TabData* tab = GetTab(tabId);
    return tab ? GetSelectedProductData(tab->type) : nullptr;
}

Engine::GameObject* StoreController::GetSelectedTemplate(TabType tabType)
{
    ProductData* p = GetSelectedProductData(tabType);
    return p ? p->Template() : nullptr;
}

Engine::GameObject* StoreController::GetSelectedTemplate(const TabData& tabData)
{
    return GetSelectedTemplate(tabData.type);
}

Engine::GameObject* StoreController::GetSelectedTemplate(int tabId)
{
    TabData* tab = GetTab(tabId);
    return tab ? GetSelectedTemplate(tab->type) : nullptr;
}

// A tab id is the tab's position in the database: with two tabs, 0 and 1 are valid, while -1 and 2
// give null.
TabData* StoreController::GetTab(int tabId)
{
    if (!instance || !instance->database) return nullptr;
    std::vector<TabData>& tabs = instance->database->tabs;
    if (tabId < 0 || tabId >= static_cast<int>(tabs.size())) return nullptr;
    return &tabs[tabId];
}

// Tabs are matched by address, so pass the database's own TabData; a copy with equal contents
// finds nothing. The static empty list keeps the returned reference valid when there is no match.
const std::vector<ProductData*>& StoreController::GetProducts(const TabData& tab)
{
    static const std::vector<ProductData*> none;
    for (const auto& [t, list] : products)
        if (t == &tab) return list;
    return none;
}

int StoreController::PagesCount(const TabData& tab)
{
    return static_cast<int>(GetProducts(tab).size());
}

// Null means no such tab; a tab without products gives an empty list instead.
const std::vector<ProductData*>* StoreController::ProductsOfTabIndex(int index)
{
    TabData* tab = GetTab(index);
    return tab ? &GetProducts(*tab) : nullptr;
}

namespace {
// Visits the indices 0..count-1 in a random order, each once, until `take` returns true.
template <class F> void InRandomOrder(int count, F take)
{
    std::vector<int> left(count);
    for (int i = 0; i < count; ++i)
        left[i] = i;
    while (!left.empty()) {
        // Removing each drawn index prevents repeats: from {0, 1, 2}, drawing position 1 visits
        // index 1 and leaves {0, 2}. Range must exclude its upper bound here.
        int at = Engine::Random::Range(0, static_cast<int>(left.size()));
        int index = left[at];
        left.erase(left.begin() + at);
        if (take(index)) return;
    }
}
} // namespace

ProductData* StoreController::GetRandomUnlockedProduct(TabType tab)
{
    return GetRandomUnlockedProduct(tab, {});
}

ProductData* StoreController::GetRandomUnlockedProduct(TabType tab,
                                                       const std::function<bool(const ProductData&)>& accept)
{
    // The type's numeric value is used as the tab index, so the draw covers that one tab.
    const std::vector<ProductData*>* list = ProductsOfTabIndex(static_cast<int>(tab));
    if (!list) return nullptr;
    ProductData* found = nullptr;
    InRandomOrder(static_cast<int>(list->size()), [&](int i) {
        ProductData* p = (*list)[i];
        // An empty `accept` means no extra filter.
        if (p->IsUnlocked() && !p->isDummy && (!accept || accept(*p))) found = p;
        return found != nullptr;
    });
    return found;
}

// Draws a tab first, then a product in it, moving on when a tab has nothing locked. Chances are
// therefore even per tab, not per product: with one locked product in one tab and nine in another,
// the single one comes up half the time.
ProductData* StoreController::GetRandomLockedProduct()
{
    if (!instance || !instance->database) return nullptr;
    ProductData* found = nullptr;
    InRandomOrder(static_cast<int>(instance->database->tabs.size()), [&](int t) {
        const std::vector<ProductData*>& list = GetProducts(instance->database->tabs[t]);
        InRandomOrder(static_cast<int>(list.size()), [&](int i) {
            if (!list[i]->IsUnlocked() && !list[i]->isDummy) found = list[i];
            return found != nullptr;
        });
        return found != nullptr;
    });
    return found;
}

// Locked and dummy products can be drawn here too, unlike in the two draws above.
ProductData* StoreController::GetRandomProduct(TabType tab)
{
    const std::vector<ProductData*>* list = ProductsOfTabIndex(static_cast<int>(tab));
    if (!list || list->empty()) return nullptr;
    return (*list)[Engine::Random::Range(0, static_cast<int>(list->size()))];
}

int StoreController::TabsCount()
{
    return instance && instance->database ? static_cast<int>(instance->database->tabs.size()) : 0;
}

int StoreController::CoinsForAdsAmount()
{
    return instance && instance->database ? instance->database->coinsForAdsAmount : 0;
}

Lumora::Currency::Type StoreController::CoinsForAdsCurrency()
{
    return instance && instance->database ? instance->database->currencyForAds
                                          : Lumora::Currency::Type::Money;
}

} // namespace Lumora::Store
