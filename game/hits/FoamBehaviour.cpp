/*
 * Animates a cluster of foam parts from a private pool. Spawn resets the parts, records one
 * FoamCase for each and starts a burst; Resize retargets the same cases and animates scale alone.
 * Both stop the running routine first, because Animate walks foamCases again after every frame.
 * Each case holds its start and target, so any progress value can be applied directly, and an
 * inactive blob jumps to the end.
 */
#include "game/hits/FoamBehaviour.h"

#include "core/pool/Pool.h"
#include "engine/base/Log.h"
#include "engine/base/Mathf.h"
#include "engine/base/Random.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

#include <algorithm>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(FoamBehaviour);

namespace {
constexpr const char* PARTS_POOL_NAME = "Foam";
} // namespace

// ---- FoamCase ----

FoamBehaviour::FoamCase::FoamCase(Transform* target, Vector3 restPosition, float scale, float fullSizeTime)
    : targetTransform(target), targetPosition(restPosition), targetScale(scale, scale, scale),
      targetTime(fullSizeTime)
{
    if (target) {
        startLocalPosition = target->localPosition();
        startLocalScale = target->localScale();
    }
}

float FoamBehaviour::FoamCase::ScaleProgress(float progress) const
{
    // Scale runs on its own shorter clock: with targetTime 0.4, progress 0.2 gives 0.5 and
    // anything from 0.4 on gives 1. The zero test avoids a division by zero.
    return targetTime == 0.0f ? 0.0f : std::clamp(progress / targetTime, 0.0f, 1.0f);
}

void FoamBehaviour::FoamCase::Invoke(float progress)
{
    Transform* t = targetTransform.Get();
    if (!t) return;
    float p = std::clamp(progress, 0.0f, 1.0f);
    t->SetLocalPosition(startLocalPosition + (targetPosition - startLocalPosition) * p);
    t->SetLocalScale(startLocalScale + (targetScale - startLocalScale) * ScaleProgress(progress));
}

void FoamBehaviour::FoamCase::InvokeScale(float progress)
{
    Transform* t = targetTransform.Get();
    if (!t) return;
    t->SetLocalScale(startLocalScale + (targetScale - startLocalScale) * ScaleProgress(progress));
}

void FoamBehaviour::FoamCase::MultiplyScale(float multiplier)
{
    // The old target becomes the start, so resizes build on each other: size 1 resized twice by
    // 1.5 goes 1 to 1.5, then 1.5 to 2.25.
    startLocalScale = targetScale;
    targetScale = targetScale * multiplier;
}

// ---- FoamBehaviour ----

FoamBehaviour::FoamBehaviour() = default;
// Defined here because the header only forward-declares Pool, and destroying the unique_ptr needs
// the full type.
FoamBehaviour::~FoamBehaviour() = default;

void FoamBehaviour::Fields(FieldVisitor& v)
{
    v("foamTemplate", foamTemplate, {.help = "one foam part"});
    v("radius", radius, {.help = "the sphere the parts rest in, blob-local units"});
    v("elementsAmount", elementsAmount, {.help = "parts per blob"});
}

void FoamBehaviour::Awake()
{
    foamPartsPool = std::make_unique<Pool>(
        PoolSettings(PARTS_POOL_NAME, Ref<GameObject>(foamTemplate), elementsAmount, false, transform()));
}

void FoamBehaviour::Spawn(float size)
{
    // A blob can be spawned before its Awake has run; the pool is then made here.
    if (!foamPartsPool) Awake();
    if (!foamTemplate) {
        Log::Error("[FoamBehaviour]: '" + gameObject()->name + "' has no foam part template");
        return;
    }
    StopAnimation();
    foamPartsPool->Initialize();
    // Parts from the last spawn are switched off so that the pool can hand them out again.
    for (const Ref<GameObject>& part : foamPartsPool->PooledObjects())
        if (part) part->SetActive(false);

    foamCases.clear();
    foamCases.reserve(elementsAmount);
    for (int i = 0; i < elementsAmount; ++i) {
        GameObject* part = foamPartsPool->GetPooledObject(true);
        // If the pool runs out, the blob goes on with the parts it has.
        if (!part) break;
        Transform* t = part->transform();
        // Scale and position are reset before the FoamCase is made, because its constructor reads
        // them as the animation's start.
        t->SetLocalScale(Vector3::zero());
        t->SetLocalPosition(Vector3::zero());
        t->SetLocalRotation(Random::rotationUniform());
        part->SetActive(true);
        // A random point in the unit sphere times radius: with 0.1, no part rests farther than 0.1
        // from the centre.
        Vector3 rest = Random::insideUnitSphere() * radius;
        float fullSizeTime = Random::Range(MIN_TARGET_TIME, MAX_TARGET_TIME);
        foamCases.emplace_back(t, rest, size, fullSizeTime);
    }
    StartAnimation(Animation::Burst);
}

void FoamBehaviour::Resize(float multiplier)
{
    StopAnimation();
    for (FoamCase& c : foamCases)
        c.MultiplyScale(multiplier);
    StartAnimation(Animation::Scale);
}

void FoamBehaviour::StartAnimation(Animation kind)
{
    if (!isActiveAndEnabled()) {
        // An inactive blob cannot run its animation: it shows its end state straight away.
        for (FoamCase& c : foamCases)
            kind == Animation::Burst ? c.Invoke(1.0f) : c.InvokeScale(1.0f);
        return;
    }
    animationRoutine = StartRoutine(Animate(kind));
}

void FoamBehaviour::StopAnimation()
{
    if (animationRoutine.IsRunning()) StopRoutine(animationRoutine);
    // Clearing the handle leaves no reference to a finished or stopped routine.
    animationRoutine = {};
}

Routine FoamBehaviour::Animate(Animation kind)
{
    float progress = 0.0f;
    while (progress < 1.0f) {
        for (FoamCase& c : foamCases)
            kind == Animation::Burst ? c.Invoke(progress) : c.InvokeScale(progress);
        // The first pass shows progress 0 before any time is added. At 60 frames a second each
        // step then adds (1/60) / 0.5 = 1/30, so the animation takes about 30 frames.
        co_await NextFrame{};
        progress += Time::deltaTime / SCALE_TIME;
    }
    // The last frame's step overshoots 1: the parts rest exactly at their targets, not a step short.
    for (FoamCase& c : foamCases)
        kind == Animation::Burst ? c.Invoke(1.0f) : c.InvokeScale(1.0f);
}

} // namespace Lumora::Sudsfire
