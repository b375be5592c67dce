/*
 * Sets up a loose prop as a hit point without an owner and answers a shot with foam and an impulse
 * at the struck point.
 */
#include "game/props/InteractablePropBehaviour.h"

#include "engine/content/Registry.h"
#include "engine/physics/Rigidbody.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(InteractablePropBehaviour);

void InteractablePropBehaviour::Fields(FieldVisitor& v)
{
    HitPoint::Fields(v);
    v("hitImpulse", hitImpulse, FieldMeta::Range(0));
}

void InteractablePropBehaviour::Awake()
{
    Init(nullptr);
}

void InteractablePropBehaviour::OnObjectHitted(Vector3 direction, Vector3 hitPosition, const BulletData&)
{
    SpawnFoam();
    // An off-centre hit also spins the prop, because the impulse acts at hitPosition.
    if (Rigidbody* body = ObjectRigidbody())
        body->AddForceAtPosition(direction * hitImpulse, hitPosition, ForceMode::Impulse);
}

} // namespace Lumora::Sudsfire
