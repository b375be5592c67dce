/*
 * Passes hits on an enemy's spots to the enemy that owns them and puts foam on those spots. Init
 * has to come first, because it stores the owner that hits are reported to and finds the body and
 * collider. A plain spot only reports a hit; it is foamed when SpawnFoam is called. A fluid spot
 * does more on its first hit after Init: it plugs itself, shrinks its stream, foams itself through
 * SpawnFoam and then reports.
 */
#include "game/hits/HitPoint.h"

#include "core/tween/TransformTweens.h"
#include "engine/content/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "game/hits/FoamBehaviour.h"
#include "game/level/BaseEnemy.h"
#include "game/level/LevelController.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(HitPoint);
REGISTER_COMPONENT(FluidHitPoint);

void HitPoint::Fields(FieldVisitor& v)
{
    v("foamSpawnTransform", foamSpawnTransform);
}

void HitPoint::Init(BaseEnemy* owner)
{
    enemy = owner;
    objectRigidbody = GetComponent<Rigidbody>();
    objectCollider = GetComponent<Collider>();
}

void HitPoint::OnObjectHitted(Vector3 direction, Vector3 hitPosition, const BulletData& bulletData)
{
    if (BaseEnemy* owner = enemy.Get()) owner->OnHitPointTriggered(direction, hitPosition, bulletData);
}

void HitPoint::SpawnFoam()
{
    // A blob the level has taken back into its pool (inactive) is no longer on this spot.
    Sudsfire::FoamBehaviour* current = foamBehaviour.Get();
    if (current && current->gameObject()->activeInHierarchy()) {
        current->Resize(FOAM_RESIZE);
        return;
    }
    // One transform gives both position and parent, so the blob moves with its anchor; without an
    // authored anchor the spot itself serves.
    Transform* at = foamSpawnTransform ? foamSpawnTransform.Get() : transform();
    foamBehaviour = LevelController::SpawnFoam(at->position(), FOAM_MIN_SIZE, FOAM_MAX_SIZE, at);
}

void FluidHitPoint::Fields(FieldVisitor& v)
{
    HitPoint::Fields(v);
    v("streamParticleSystem", streamParticleSystem);
}

void FluidHitPoint::Init(BaseEnemy* owner)
{
    HitPoint::Init(owner);
    isHittableObjectActive = true;
    if (ParticleSystem* stream = streamParticleSystem.Get()) stream->Play();
}

void FluidHitPoint::OnObjectHitted(Vector3 direction, Vector3 hitPosition, const BulletData& bulletData)
{
    if (!isHittableObjectActive) return;
    // Cleared before any effect, so a hit that arrives during the calls below returns at the check
    // above. Init sets it again.
    isHittableObjectActive = false;

    // The plug has no parent and is not kept in foamBehaviour, so the SpawnFoam call below neither
    // finds nor resizes it.
    LevelController::SpawnFoam(transform()->position(), PLUG_MIN_SIZE, PLUG_MAX_SIZE, nullptr);

    if (ParticleSystem* stream = streamParticleSystem.Get()) {
        // The callback runs a second later, when the stream may already be destroyed, so it holds
        // a Ref and checks it instead of using the raw pointer.
        Ref<ParticleSystem> streamRef(stream);
        DOScale(stream, STREAM_END_SCALE, STREAM_FADE_TIME)
            ->SetEasing(Ease::Type::QuadOut)
            ->OnComplete([streamRef] {
                ParticleSystem* s = streamRef.Get();
                if (!s) return;
                s->Stop();
                s->gameObject()->SetActive(false);
            });
    }

    SpawnFoam();
    if (BaseEnemy* owner = enemy.Get()) owner->OnHitPointTriggered(direction, hitPosition, bulletData);
}

} // namespace Lumora::Sudsfire
