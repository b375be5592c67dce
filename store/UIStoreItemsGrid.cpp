/*
 * Fills the store grid with pooled cells, one per product, and later refreshes them in place. Init
 * sizes the rectangle, lets the layout group place the cells and switches it off after a short
 * delay; UpdateItems then changes only selection and price. Init forgets its earlier cells without
 * returning them to the pool, so the caller returns them first, as the page does in InitStoreUI.
 */
#include "store/UIStoreItemsGrid.h"

#include "core/pool/PoolManager.h"
#include "core/tween/Tween.h"
#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "store/StoreDatabase.h"
#include "store/UIStoreItem.h"
#include "store/UIStorePage.h"

namespace Lumora::Store {

using namespace Engine;

REGISTER_COMPONENT(UIStoreItemsGrid);

void UIStoreItemsGrid::Fields(FieldVisitor& v)
{
    v("gridLayourGroup", gridLayourGroup);
}

// The gaps grow with every cell, the rows only with every third. 9 cells give 120 + 1120 = 1240, 7
// give about 93.3 + 840 = 933.3, and none give 280.
float UIStoreItemsGrid::GridHeight(int n)
{
    return static_cast<float>(n) / 3.0f * 40.0f + static_cast<float>((n / 3) * 280 + 280);
}

void UIStoreItemsGrid::Init(const std::vector<ProductData*>& products, const std::string& selectedProductId,
                            PoolGeneric<UIStoreItem>* pool)
{
    storeItemPool = pool ? pool : PoolManager::GetPoolByName<UIStoreItem>(UIStorePage::STORE_ITEM_POOL_NAME);
    storeItemsList.clear();
    // A freeze still pending from a quick earlier redraw would stop this one's layout half way.
    KillActive(layoutFreezeCase);
    if (gridLayourGroup) gridLayourGroup->SetEnabled(true);
    if (!storeItemPool) {
        Log::Error("[Store Module] No \"StoreItem\" pool: the store page makes it when it initialises");
        return;
    }
    // The products must not be null. One for which the pool yields no cell is skipped, so the list
    // can be shorter than the products.
    for (ProductData* product : products) {
        GameObject* object = storeItemPool->GetPooledObject(PooledObjectSettings().SetParrent(transform()));
        UIStoreItem* item = object ? object->GetComponent<UIStoreItem>() : nullptr;
        if (!item) continue;
        storeItemsList.emplace_back(item);
        // A cell can come back from the pool in the middle of its click bounce, with a scale other
        // than one.
        item->transform()->SetLocalScale(Vector3::one());
        item->transform()->SetParent(transform(), false);
        item->Init(*product, product->uniqueId == selectedProductId);
    }
    if (auto* rect = dynamic_cast<RectTransform*>(transform())) {
        Vector2 size = rect->sizeDelta();
        rect->SetSizeDelta({size.x, GridHeight(static_cast<int>(products.size()))});
    }
    Ref<GridLayoutGroup> layout = gridLayourGroup;
    layoutFreezeCase = Tween::DelayedCall(LAYOUT_FREEZE_DELAY, [layout] {
        if (!layout) return;
        // On a slow frame the freeze comes due before any layout pass has placed the new cells: place them
        // now, then keep them there.
        Canvas::ForceUpdateCanvases();
        layout->SetEnabled(false);
    });
}

void UIStoreItemsGrid::UpdateItems(const std::string& selectedProductId)
{
    for (const Ref<UIStoreItem>& item : storeItemsList) {
        if (!item || !item->Data()) continue;
        item->SetSelectedStatus(item->Data()->uniqueId == selectedProductId);
        item->UpdatePriceText();
    }
}

} // namespace Lumora::Store
