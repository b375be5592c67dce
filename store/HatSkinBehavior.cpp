/*
 * Lets a hat product give out hat models, and lets a random hat product borrow one from another
 * product. The random skin's Init asks StoreController for an unlocked plain hat product, and
 * InitFrom copies that product's template, reads one hat and the offset from it and destroys the
 * copy. Init has to run before GetHatTemplate for the borrowed hat to be used.
 */
#include "store/HatSkinBehavior.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "store/StoreController.h"

namespace Lumora::Store {

using namespace Engine;

REGISTER_COMPONENT(HatSkinBehavior);
REGISTER_COMPONENT(RandomHatSkinBehavior);

void HatSkinBehavior::Fields(FieldVisitor& v)
{
    v("hatTemplates", hatTemplates);
    v("hatOffset", hatOffset);
}

GameObject* HatSkinBehavior::GetHatTemplate() const
{
    if (hatTemplates.empty()) return nullptr;
    return hatTemplates[Random::Range(0, static_cast<int>(hatTemplates.size()))];
}

void RandomHatSkinBehavior::Init()
{
    if (!StoreController::instance) return;
    // A random product would hand over a list it has not filled yet (or this very list).
    ProductData* product =
        StoreController::GetRandomUnlockedProduct(TabType::HatSkin, [](const ProductData& p) {
            const GameObject* t = p.Template();
            return t && t->GetComponent<HatSkinBehavior>() && !t->GetComponent<RandomHatSkinBehavior>();
        });
    if (product) InitFrom(product->Template());
}

bool RandomHatSkinBehavior::InitFrom(const GameObject* productTemplate)
{
    if (!productTemplate) return false;
    GameObject* copy = Object::Instantiate(productTemplate);
    HatSkinBehavior* picked = copy->GetComponent<HatSkinBehavior>();
    bool taken = false;
    // The type is checked again here because InitFrom is public and can be called with a template
    // that Init's filter never saw.
    if (!picked || dynamic_cast<RandomHatSkinBehavior*>(picked)) {
        Log::Error("[RandomHatSkinBehavior]: the picked product '" + productTemplate->name +
                   "' carries no plain hat skin");
    } else if (GameObject* hat = picked->GetHatTemplate()) {
        // With one entry left, later GetHatTemplate calls keep returning this hat.
        hatTemplates = {hat};
        hatOffset = picked->HatOffset();
        taken = true;
    }
    // The copy was made only to read the skin.
    Object::DestroyImmediate(copy);
    // A plain skin with an empty hat list also gives false, without the log line, and both fields
    // keep their values.
    return taken;
}

} // namespace Lumora::Store
