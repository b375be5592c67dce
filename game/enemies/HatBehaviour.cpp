/*
 * Puts a store product's hat on an enemy's head and later throws it off. Init looks up the hat
 * model through the product's skin, hangs a copy under the holder and keeps it kinematic with its
 * colliders off. DetachHat undoes those three things, adds the launch impulses and starts the
 * timed shrinking. It does nothing unless Init got as far as setting isInitialised.
 */
#include "game/enemies/HatBehaviour.h"

#include "core/tween/TransformTweens.h"
#include "core/tween/Tween.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "store/HatSkinBehavior.h"
#include "store/StoreDatabase.h"

namespace Lumora::Sudsfire {

using namespace Engine;

namespace {

// While it rides on the head the hat must not catch the player's shots meant for the head.
void SetCollidersEnabled(GameObject* hat, bool enabled)
{
    for (Collider* collider : hat->GetComponentsInChildren<Collider>(true))
        collider->SetEnabled(enabled);
}

} // namespace

void HatBehaviour::Init(const Store::ProductData* product)
{
    if (GameObject* old = hatObject.Get()) {
        old->SetActive(false); // gone from this frame's picture; destroyed at its end
        Object::Destroy(old);
    }
    // Cleared before any of the early returns below, so a failed or refused hat leaves an empty
    // slot and DetachHat has nothing to throw.
    hatObject.Reset();
    hatRigidbody.Reset();
    isInitialised = false;

    // Checked after the old hat is gone, so passing no product also serves to take a hat off. Of
    // the hat types only None matters here; the model comes from the product.
    if (!product || defaultHatType == HatType::None) return;
    GameObject* productTemplate = product->Template();
    if (!productTemplate) {
        Log::Error("[HatBehaviour]: the hat product '" + product->uniqueId + "' has no template");
        return;
    }

    // The product's template is copied only to read its skin; a random skin makes its pick in Init.
    GameObject* skinCopy = Object::Instantiate(productTemplate);
    skinCopy->SetActive(false);
    Store::HatSkinBehavior* skin = skinCopy->GetComponent<Store::HatSkinBehavior>();
    GameObject* hatTemplate = nullptr;
    Vector3 offset;
    if (!skin) {
        Log::Error("[HatBehaviour]: the hat product '" + product->uniqueId + "' carries no HatSkinBehavior");
    } else {
        // Has to run before the template is read, since a random skin makes its choice here.
        skin->Init();
        hatTemplate = skin->GetHatTemplate();
        offset = skin->HatOffset();
        if (!hatTemplate)
            Log::Warning("[HatBehaviour]: the hat product '" + product->uniqueId + "' gives no hat");
    }
    Object::Destroy(skinCopy);
    if (!hatTemplate) return;

    Transform* holder = holderTransform.Get();
    if (!holder) {
        Log::Error("[HatBehaviour]: the enemy has no hat holder; it stays bare-headed");
        return;
    }

    GameObject* hat = Object::Instantiate(hatTemplate);
    hat->transform()->SetParent(holder, false);
    hat->transform()->SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
    hat->transform()->SetLocalScale(Vector3::one());
    hat->transform()->SetLocalPosition(offset);
    hatObject = hat;

    Rigidbody* body = hat->GetComponent<Rigidbody>();
    if (!body) {
        Log::Warning("[HatBehaviour]: the hat '" + hatTemplate->name +
                     "' has no rigid body; it gets a plain one");
        body = hat->AddComponent<Rigidbody>();
    }
    // Kinematic, so gravity does not pull the hat off while it follows the holder.
    body->SetIsKinematic(true);
    hatRigidbody = body;
    SetCollidersEnabled(hat, false);
    isInitialised = true;
}

void HatBehaviour::DetachHat()
{
    if (!isInitialised) return;
    GameObject* hat = hatObject.Get();
    Rigidbody* body = hatRigidbody.Get();
    if (!hat || !body) return;

    // Keeps its world pose, so the flight starts from the head. The body must turn dynamic before
    // the impulses, because forces do not move a kinematic one.
    hat->transform()->SetParent(nullptr, true);
    SetCollidersEnabled(hat, true);
    body->SetIsKinematic(false);
    // Comes to at most 0.15 * 50 = 7.5 to either side, small next to the 38.5 upwards.
    float side = Random::Range(-DETACH_SIDE_RANGE, DETACH_SIDE_RANGE) * DETACH_SIDE_SCALE;
    body->AddRelativeForce(Vector3(side, DETACH_UP_IMPULSE, DETACH_BACK_IMPULSE), ForceMode::Impulse);
    body->AddRelativeTorque(hat->transform()->right() *
                                Random::Range(-DETACH_TORQUE_RANGE, DETACH_TORQUE_RANGE),
                            ForceMode::Impulse);
    Vector3 spin = body->angularVelocity();
    // Shortens the spin but keeps its axis: (0, 20, 0) becomes (0, 7, 0).
    if (spin.magnitude() > MAX_FLYING_SPIN) body->SetAngularVelocity(spin.normalized() * MAX_FLYING_SPIN);

    // The callbacks hold a Ref and look the hat up again, since Init may have destroyed it during
    // the delay.
    Ref<GameObject> flying(hat);
    Tween::DelayedCall(SHRINK_DELAY, [flying] {
        GameObject* h = flying.Get();
        if (!h) return;
        DOScale(h->transform(), 0.0f, SHRINK_TIME)->SetEasing(Ease::Type::CircIn)->OnComplete([flying] {
            if (GameObject* done = flying.Get()) done->SetActive(false);
        });
    });
}

} // namespace Lumora::Sudsfire
