#pragma once

#include "core/currency/Currency.h"
#include "core/save/ISaveObject.h"
#include "core/save/SimpleSaveObjects.h"
#include "engine/base/Color.h"
#include "engine/content/FieldVisitor.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
class GameObject;
class Sprite;
} // namespace Engine

namespace Lumora::Store {

enum class TabType
{
    HatSkin = 0,
    GunSkin = 1,
};

enum class PreviewType
{
    Preview_2D = 0,
    Preview_3D = 1,
};

/// The persistent state of one product: key "Store Product:" + its unique id.
class StoreItemSave : public ISaveObject
{
public:
    bool isUnlocked = false;
    int32_t rewardedVideoWatchedAmount = 0;

    void Flush() override {}
    void Fields(SaveFields& fields) override
    {
        fields("isUnlocked", isUnlocked);
        fields("rewardedVideoWatchedAmount", rewardedVideoWatchedAmount);
    }
};

/// One product of the catalogue, authored inside the store database.
struct ProductData
{
    enum class PurchaseType
    {
        InGameCurrency = 0,
        RewardedVideo = 1,
    };

    static constexpr const char* SAVE_KEY_PREFIX = "Store Product:";

    std::string uniqueId;                      // the persistent identity: save keys and the saved selection
    bool isExpanded = false;                   // authoring aid
    int id = 0;                                // authored number
    int tabId = 0;                             // index of the product's tab in the database's tabs
    bool isDummy = false;                      // a placeholder: always locked-looking, never picked at random
    std::string name;                          // authored name
    Engine::Sprite* openedSprite = nullptr;    // item image once unlocked
    Engine::Sprite* lockedSprite = nullptr;    // item image while locked, and always for a placeholder
    Engine::Sprite* preview2DSprite = nullptr; // large image of the 2D preview, or none
    Engine::GameObject* productTemplate = nullptr; // the skin object (authored as "template")
    Engine::GameObject* previewTemplate = nullptr; // shown in the 3D preview, or none
    PurchaseType purchaseType = PurchaseType::InGameCurrency;
    Lumora::Currency::Type currency = Lumora::Currency::Type::Money;
    int cost = 1;                        // price in `currency`, or the number of rewarded videos to watch
    std::shared_ptr<StoreItemSave> save; // attached by Init

    void Fields(Engine::FieldVisitor& v);
    /// Attaches the save object; a product whose watched count has reached its cost is unlocked.
    void Init();

    const std::string& UniqueId() const { return uniqueId; }
    int Id() const { return id; }
    int TabId() const { return tabId; }
    bool IsDummy() const { return isDummy; }
    const std::string& Name() const { return name; }
    Engine::Sprite* OpenedSprite() const { return openedSprite; }
    Engine::Sprite* LockedSprite() const { return lockedSprite; }
    Engine::Sprite* Preview2DSprite() const { return preview2DSprite ? preview2DSprite : openedSprite; }
    Engine::GameObject* Template() const { return productTemplate; }
    Engine::GameObject* PreviewTemplate() const
    {
        return previewTemplate ? previewTemplate : productTemplate;
    }
    PurchaseType PurchType() const { return purchaseType; }
    Lumora::Currency::Type Currency() const { return currency; }
    int Cost() const { return cost; }

    bool IsUnlocked() const { return save && save->isUnlocked; }
    void SetIsUnlocked(bool value);
    int RewardedVideoWatchedAmount() const { return save ? save->rewardedVideoWatchedAmount : 0; }
    void SetRewardedVideoWatchedAmount(int value);
};

/// One store tab, authored inside the store database.
struct TabData
{
    std::string uniqueId;
    std::string name; // caption of the tab button
    TabType type = TabType::HatSkin;
    PreviewType previewType = PreviewType::Preview_2D;
    Engine::GameObject* previewTemplate = nullptr; // the 3D preview rig (Preview_3D)
    Engine::Color backgroundColor = Engine::Color::white();
    Engine::Color productBackgroundColor = Engine::Color::white();

    void Fields(Engine::FieldVisitor& v);

    const std::string& UniqueId() const { return uniqueId; }
    const std::string& Name() const { return name; }
    TabType Type() const { return type; }
    PreviewType GetPreviewType() const { return previewType; }
    Engine::GameObject* PreviewTemplate() const { return previewTemplate; }
    Engine::Color BackgroundColor() const { return backgroundColor; }
    Engine::Color ProductBackgroundColor() const { return productBackgroundColor; }
};

/// The catalogue (content/databases/store.json). Tabs are listed in TabType order: the hat tab first, the
/// gun tab second; every product's tabId is a valid tab index and every tab holds a product.
struct StoreDatabase
{
    static constexpr const char* ASSET_NAME = "databases/store";
    static constexpr const char* SELECTION_KEY_PREFIX = "Store Type: ";

    /// A tab with its products in authored order; tabs in the order the products first name them.
    using ProductsByTab = std::vector<std::pair<TabData*, std::vector<ProductData*>>>;

    std::vector<TabData> tabs;
    std::vector<ProductData> products;
    int coinsForAdsAmount = 0; // coins for one rewarded video on the store page
    Currency::Type currencyForAds = Currency::Type::Money;

    /// Run time: the saved selection per tab type.
    std::map<TabType, std::shared_ptr<SimpleStringSave>> selectedProducts;
    /// Run time: every tab type in declaration order.
    std::vector<TabType> TabTypes;

    void Fields(Engine::FieldVisitor& v);
    /// Refuses a catalogue the store cannot run on (a bad tab id, a tab type without a tab, tabs out of
    /// type order, an empty unique id).
    void Validate(Engine::ReadContext& ctx) const;

    /// Attaches every product's save object and the per-type selection save objects (the save must be
    /// loaded). Returns the catalogue by tab.
    ProductsByTab Init();

    const std::vector<TabData>& Tabs() const { return tabs; }
    int CoinsForAds() const { return coinsForAdsAmount; }
    Currency::Type CurrencyForAds() const { return currencyForAds; }

    /// The saved selection of a tab type: a product's unique id, none before the first selection.
    std::optional<std::string> GetSelected(TabType type) const;
    void SetSelected(TabType type, const std::string& uniqueId);
};

} // namespace Lumora::Store

SUDSFIRE_ENUM_NAMES(Lumora::Store::TabType, "HatSkin", "GunSkin")
SUDSFIRE_ENUM_NAMES(Lumora::Store::PreviewType, "Preview_2D", "Preview_3D")
SUDSFIRE_ENUM_NAMES(Lumora::Store::ProductData::PurchaseType, "InGameCurrency", "RewardedVideo")
