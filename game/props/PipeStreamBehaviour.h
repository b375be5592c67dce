#pragma once

#include "engine/scene/Component.h"

namespace Engine {
class ParticleSystem;
}

namespace Lumora::Sudsfire {

class ShockWaveBehaviour;

/// A pipe that level content bursts (a wall button's action list calls Activate): after BURST_DELAY it
/// plays "explostion", sprays its splash and sends its shock wave out along the splash's forward axis.
/// Activations while a burst is pending are ignored; after the burst the pipe can burst again.
class PipeStreamBehaviour : public Engine::Behaviour
{
public:
    static constexpr float BURST_DELAY = 0.6f; // seconds from Activate to the burst
    static constexpr float BURST_VOLUME = 0.2f;
    static constexpr float SPLASH_END_SCALE = 0.3f;  // the splash grows (or shrinks) to this, kept after
    static constexpr float SPLASH_SCALE_TIME = 2.0f; // seconds

    Engine::Ref<Engine::ParticleSystem> splashParticleSystem; // the burst; its transform aims the wave
    Engine::Ref<ShockWaveBehaviour> shockWaveBehaviour;       // the wave this pipe sends out
    bool isActive = false;                                    // from Activate until the burst

    void Fields(Engine::FieldVisitor& v) override;

    /// Starts a burst, unless one is pending.
    void Activate();

private:
    void Burst();
};

} // namespace Lumora::Sudsfire
