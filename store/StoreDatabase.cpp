/*
 * Reads the authored store catalogue, checks it, and ties it to the player's save. Fields and
 * Validate deal with authored data only; Init then attaches a save object to each product it
 * accepts and to each tab type, and hands back the products grouped by tab. From then on the
 * unlock setters and the selection accessors work straight on those shared save objects, so they
 * have no lasting effect until Init has run. The grouping holds pointers into `tabs` and
 * `products`, so neither vector may be resized while a caller keeps it.
 */
#include "store/StoreDatabase.h"

#include "core/save/SaveController.h"
#include "engine/content/Registry.h"
#include "engine/render/Sprite.h"

namespace Lumora::Store {

REGISTER_DATA_ASSET(StoreDatabase);

void ProductData::Fields(Engine::FieldVisitor& v)
{
    v("uniqueId", uniqueId);
    v("isExpanded", isExpanded);
    v("id", id);
    v("tabId", tabId);
    v("isDummy", isDummy);
    v("name", name);
    v("openedSprite", openedSprite);
    v("lockedSprite", lockedSprite);
    v("preview2DSprite", preview2DSprite);
    v("template", productTemplate);
    v("previewTemplate", previewTemplate);
    v("purchaseType", purchaseType);
    v("currency", currency);
    v("cost", cost);
}

void ProductData::Init()
{
    // The key is built from the unique id, so changing an authored id detaches the product from
    // its saved progress.
    save = SaveController::GetSaveObject<StoreItemSave>(SAVE_KEY_PREFIX + uniqueId);
    // Checked whatever the purchase type, and it only ever sets the flag. With cost 3, a saved
    // count of 3 unlocks and 2 leaves the flag as saved; with cost 0 a fresh save unlocks at once,
    // since 0 >= 0.
    if (save && save->rewardedVideoWatchedAmount >= cost) save->isUnlocked = true;
}

void ProductData::SetIsUnlocked(bool value)
{
    // Without a save object the change is dropped, and IsUnlocked keeps answering false.
    if (save) save->isUnlocked = value;
}

void ProductData::SetRewardedVideoWatchedAmount(int value)
{
    if (save) save->rewardedVideoWatchedAmount = value;
}

void TabData::Fields(Engine::FieldVisitor& v)
{
    v("uniqueId", uniqueId);
    v("name", name);
    v("type", type);
    v("previewType", previewType);
    v("previewTemplate", previewTemplate);
    v("backgroundColor", backgroundColor);
    v("productBackgroundColor", productBackgroundColor);
}

void StoreDatabase::Fields(Engine::FieldVisitor& v)
{
    v("tabs", tabs);
    v("products", products);
    v("coinsForAdsAmount", coinsForAdsAmount);
    v("currencyForAds", currencyForAds);
}

void StoreDatabase::Validate(Engine::ReadContext& ctx) const
{
    const int typeCount = Engine::EnumNames<TabType>::count;
    if (static_cast<int>(tabs.size()) < typeCount)
        ctx.Fail("tabs: every tab type needs a tab (" + std::to_string(typeCount) + " expected, " +
                 std::to_string(tabs.size()) + " given)");
    for (int i = 0; i < typeCount; ++i) {
        // The random picks reach a type's products through the tab whose index is the type's value.
        if (static_cast<int>(tabs[i].type) != i)
            ctx.Fail("tabs[" + std::to_string(i) +
                     "].type: tabs must be listed in type order (HatSkin, GunSkin)");
    }
    // Counted per tab index so that the last loop can refuse a tab that no product names; Init
    // creates entries only from products, so such a tab would be absent from its result.
    std::vector<int> productsPerTab(tabs.size(), 0);
    for (size_t i = 0; i < products.size(); ++i) {
        const ProductData& p = products[i];
        const std::string at = "products[" + std::to_string(i) + "]";
        if (p.uniqueId.empty()) ctx.Fail(at + ".uniqueId: a product needs a unique id (its save key)");
        if (p.tabId < 0 || p.tabId >= static_cast<int>(tabs.size()))
            ctx.Fail(at + ".tabId: " + std::to_string(p.tabId) + " is not a tab index");
        ++productsPerTab[p.tabId];
    }
    for (size_t t = 0; t < tabs.size(); ++t)
        if (productsPerTab[t] == 0) ctx.Fail("tabs[" + std::to_string(t) + "]: the tab holds no product");
}

StoreDatabase::ProductsByTab StoreDatabase::Init()
{
    ProductsByTab byTab;
    for (ProductData& product : products) {
        // A skipped product joins no tab and gets no save object from this call.
        if (product.tabId < 0 || product.tabId >= static_cast<int>(tabs.size())) continue;
        TabData* tab = &tabs[product.tabId];
        // A linear search keeps first-mention order, which a map keyed by pointer would not.
        // Products with tab ids 1, 0, 1 give tab 1 with the first and third product, then tab 0
        // with the second.
        auto it =
            std::find_if(byTab.begin(), byTab.end(), [tab](const auto& entry) { return entry.first == tab; });
        if (it == byTab.end()) it = byTab.insert(byTab.end(), {tab, {}});
        it->second.push_back(&product);
        product.Init();
    }
    // Cleared first so that a repeated Init does not list the tab types twice.
    selectedProducts.clear();
    TabTypes.clear();
    for (int i = 0; i < Engine::EnumNames<TabType>::count; ++i)
        TabTypes.push_back(static_cast<TabType>(i));
    for (TabType type : TabTypes) {
        // The key carries the enum's name, for example "Store Type: HatSkin", so renaming an entry
        // loses the selection saved under it.
        std::string key = std::string(SELECTION_KEY_PREFIX) + Engine::EnumName(type);
        selectedProducts[type] = SaveController::GetSaveObject<SimpleStringSave>(key);
    }
    return byTab;
}

std::optional<std::string> StoreDatabase::GetSelected(TabType type) const
{
    auto it = selectedProducts.find(type);
    // None covers both a type Init has not registered and one whose save object is null.
    if (it == selectedProducts.end() || !it->second) return std::nullopt;
    return it->second->Value();
}

void StoreDatabase::SetSelected(TabType type, const std::string& uniqueId)
{
    // The id is stored as given, without checking that a product has it; before Init the call does
    // nothing.
    auto it = selectedProducts.find(type);
    if (it != selectedProducts.end() && it->second) it->second->SetValue(uniqueId);
}

} // namespace Lumora::Store
