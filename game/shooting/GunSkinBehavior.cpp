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
    Store::ProductData* product =
        Store::StoreController::instance
            ? Store::StoreController::GetRandomUnlockedProduct(Store::TabType::GunSkin)
            : nullptr;
    InitFrom(product ? product->Template() : nullptr);
}

void RandomGunSkinBehavior::InitFrom(GameObject* productTemplate)
{
    if (productTemplate) {
        GameObject* copy = Object::Instantiate(productTemplate);
        GunSkinBehavior* picked = copy->GetComponent<GunSkinBehavior>();
        if (!picked) {
            Log::Error("[RandomGunSkinBehavior]: the picked product '" + productTemplate->name +
                       "' carries no gun skin");
        } else {
            // A pick of itself (or of another random skin) names this same definition: nothing to take over.
            if (picked != this && data && picked->data && picked->data != data)
                data->SetGunData(picked->data->GetGunTemplate());
            Object::DestroyImmediate(picked);
        }
    }
    GunSkinBehavior::Init();
}

} // namespace Lumora::Sudsfire
