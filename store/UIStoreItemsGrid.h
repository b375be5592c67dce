#pragma once

#include "core/pool/PoolGeneric.h"
#include "core/tween/TweenCase.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <string>
#include <vector>

#include "engine/ui/LayoutGroup.h"

namespace Lumora::Store {

struct ProductData;
class UIStoreItem;

/// The three-column grid of store cells; its cells come from the page's pool.
class UIStoreItemsGrid : public Engine::Behaviour
{
public:
    /// Seconds (scaled) after a redraw before the layout is switched off, so the laid-out cells stay put.
    static constexpr float LAYOUT_FREEZE_DELAY = 0.1f;

    Engine::Ref<Engine::GridLayoutGroup> gridLayourGroup;

    void Fields(Engine::FieldVisitor& v) override;

    /// Lays out one cell per product from the pool (the pool named "StoreItem", or the one given).
    void Init(const std::vector<ProductData*>& products, const std::string& selectedProductId,
              PoolGeneric<UIStoreItem>* pool = nullptr);
    void UpdateItems(const std::string& selectedProductId);
    /// The grid's height for n cells: rows of 280 with 40 between, the first division in floating point.
    static float GridHeight(int productsCount);

    const std::vector<Engine::Ref<UIStoreItem>>& StoreItemsList() const { return storeItemsList; }

private:
    std::vector<Engine::Ref<UIStoreItem>> storeItemsList;
    PoolGeneric<UIStoreItem>* storeItemPool = nullptr;
    TweenCaseRef<> layoutFreezeCase;
};

} // namespace Lumora::Store
