/*
 * Prepares the gun definition that a skin object names, so that the player's gun can be built from
 * it. The plain skin just runs the definition's Init. The random skin first asks the store for an
 * unlocked plain gun skin, copies that skin's gun object into its own definition, and then follows
 * the plain path.
 */
#include "game/shooting/GunSkinBehavior.h"

#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "game/shooting/GunData.h"
#include "store/StoreController.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(GunSkinBehavior);
REGISTER_COMPONENT(RandomGunSkinBehavior);

void GunSkinBehavior::Fields(FieldVisitor& v)
{
    v("data", data);
}

void GunSkinBehavior::Init()
{
    if (!data) {
        Log::Error("[GunSkinBehavior]: '" + gameObject()->name + "' names no gun definition");
        return;
    }
    data->Init();
}

void RandomGunSkinBehavior::Init()
{
    // A random product would hand over a definition it has not picked yet (or this very one).
    Store::ProductData* product = Store::StoreController::instance
                                      ? Store::StoreController::GetRandomUnlockedProduct(
                                            Store::TabType::GunSkin,
                                            [](const Store::ProductData& p) {
                                                const GameObject* t = p.Template();
                                                return t && t->GetComponent<GunSkinBehavior>() &&
                                                       !t->GetComponent<RandomGunSkinBehavior>();
                                            })
                                      : nullptr;
    InitFrom(product ? product->Template() : nullptr);
}

void RandomGunSkinBehavior::InitFrom(GameObject* productTemplate)
{
    if (productTemplate) {
        // The skin is read from a temporary instance. What is kept from it is a pointer held by
        // the picked definition, a data asset, so it outlives the copy.
        GameObject* copy = Object::Instantiate(productTemplate);
        GunSkinBehavior* picked = copy->GetComponent<GunSkinBehavior>();
        if (!picked || dynamic_cast<RandomGunSkinBehavior*>(picked)) {
            Log::Error("[RandomGunSkinBehavior]: the picked product '" + productTemplate->name +
                       "' carries no plain gun skin");
        } else if (data && picked->data && picked->data != data) {
            // Replaces the gun object alone; projectile, splash, speed and damage remain those of
            // this skin's definition.
            data->SetGunData(picked->data->GetGunTemplate());
        }
        // The copy was made only to read the skin.
        Object::DestroyImmediate(copy);
    }
    // Runs on every path, including no product or an unsuitable one, because the pools are needed
    // whichever gun object is shown.
    GunSkinBehavior::Init();
}

} // namespace Lumora::Sudsfire
