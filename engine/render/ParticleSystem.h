#pragma once

#include "engine/render/ParticleSimulation.h"
#include "engine/scene/Component.h"

namespace Engine {

/// A particle effect on a game object: CPU simulated each frame (scaled time, after LateUpdate of earlier
/// components), drawn as camera-facing quads in one instanced draw.
///
/// With `playOnAwake` the effect plays whenever its object becomes active. Deactivating the object clears it.
/// When the effect has stopped and its last particle has died, the stop action runs: `Disable` deactivates
/// the object, which hands a pooled effect back to its pool.
class ParticleSystem : public Behaviour
{
public:
    ~ParticleSystem() override;

    /// Starts the effect; withChildren: particle systems on child objects too (an effect made of parts).
    void Play(bool withChildren = true);
    /// Stops emitting; live particles fade out as usual (clear: they vanish now).
    void Stop(bool clear = false, bool withChildren = true);
    void Clear(bool withChildren = true);
    /// Emits count particles at once.
    void Emit(int count);
    /// Advances the simulation by dt seconds now (tests and previews); the stop action runs if it is due.
    void Simulate(float dt);

    bool isPlaying() const { return simulation_.isPlaying(); }
    bool isEmitting() const { return simulation_.isEmitting(); }
    bool isStopped() const { return simulation_.isStopped(); }
    /// True while it (or, withChildren, a particle system below it) emits or has live particles.
    bool IsAlive(bool withChildren = true) const;
    int particleCount() const { return simulation_.particleCount(); }
    float time() const { return simulation_.time(); }

    /// The effect's description; change it freely (it applies from the next emission).
    ParticleSystemSettings& settings() { return simulation_.settings; }
    const ParticleSystemSettings& settings() const { return simulation_.settings; }
    const ParticleSimulation& simulation() const { return simulation_; }

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    /// Every enabled particle system on an active object.
    static const std::vector<ParticleSystem*>& all();

private:
    template <class F> void ForEach(bool withChildren, F&& f);
    void RunStopAction();
    ParticleSimulation simulation_;
    bool registered_ = false;
};

} // namespace Engine
