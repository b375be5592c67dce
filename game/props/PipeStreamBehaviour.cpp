/*
 * Delays a burst behind a flag, then fires its sound, splash and shock wave together. Activate
 * sets isActive and schedules Burst, which clears the flag as its last step and so allows the next
 * activation.
 */
#include "game/props/PipeStreamBehaviour.h"

#include "core/audio/AudioController.h"
#include "core/tween/TransformTweens.h"
#include "core/tween/Tween.h"
#include "engine/content/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "game/props/ShockWaveBehaviour.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(PipeStreamBehaviour);
REGISTER_ACTION(PipeStreamBehaviour, Activate);

void PipeStreamBehaviour::Fields(FieldVisitor& v)
{
    v("splashParticleSystem", splashParticleSystem, {.help = "the burst; its forward axis aims the wave"});
    v("shockWaveBehaviour", shockWaveBehaviour);
}

void PipeStreamBehaviour::Activate()
{
    if (isActive) return;
    isActive = true;
    // The delayed call keeps a Ref and resolves it when the delay ends, so a pipe gone by then is
    // skipped.
    Ref<PipeStreamBehaviour> self(this);
    Tween::DelayedCall(BURST_DELAY, [self] {
        if (PipeStreamBehaviour* pipe = self.Get()) pipe->Burst();
    });
}

void PipeStreamBehaviour::Burst()
{
    AudioController::PlaySound(AudioController::Sounds().explostion, BURST_VOLUME, 1.0f);
    if (ParticleSystem* splash = splashParticleSystem.Get()) {
        splash->Play();
        DOScale(splash, SPLASH_END_SCALE, SPLASH_SCALE_TIME)->SetEasing(Ease::Type::QuadOut);
        // The wave starts from the splash's transform, so without a splash no wave is sent.
        if (ShockWaveBehaviour* wave = shockWaveBehaviour.Get()) wave->Explode(splash->transform());
    }
    isActive = false;
}

} // namespace Lumora::Sudsfire
