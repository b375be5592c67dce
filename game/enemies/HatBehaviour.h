#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/scene/Object.h"

namespace Engine {
class Transform;
}

namespace Lumora::Store {
struct ProductData;
}

namespace Lumora::Sudsfire {

/// An enemy's hat slot: where the hat sits and which store product it shows. The hat objects themselves
/// come with the hats database; until then the slot only remembers the selected product.
struct HatBehaviour
{
    Engine::Ref<Engine::Transform> holderTransform; // "Hat Holder", under the head

    const Store::ProductData* product = nullptr;

    void Fields(Engine::FieldVisitor& v) { v("holderTransform", holderTransform); }

    /// Puts on the hat of a store product (none: no hat).
    void Init(const Store::ProductData* selectedProduct) { product = selectedProduct; }
    /// The hat leaves the head (the enemy died).
    void DetachHat() { product = nullptr; }
};

} // namespace Lumora::Sudsfire
