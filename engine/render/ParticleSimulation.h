#pragma once

#include "engine/base/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Material;

/// A value drawn uniformly between min and max for each particle (min == max: a constant).
struct MinMaxFloat
{
    float min = 0;
    float max = 0;
    float Sample() const;
};

/// A piecewise linear curve over 0..1; empty means the constant 1.
struct ParticleCurve
{
    struct Key
    {
        float time = 0;
        float value = 1;
    };
    std::vector<Key> keys;
    float Evaluate(float t) const;
};

/// A piecewise linear colour ramp over 0..1; empty means white.
struct ParticleGradient
{
    struct Key
    {
        float time = 0;
        Color color = Color::white();
    };
    std::vector<Key> keys;
    Color Evaluate(float t) const;
};

/// A group of particles emitted at once, `time` seconds into each cycle.
struct ParticleBurst
{
    float time = 0;
    int minCount = 10;
    int maxCount = 10;
    int cycles = 1;               // how many times the burst fires per cycle
    float repeatInterval = 0.01f; // seconds between those firings
    float probability = 1;        // chance that a firing emits at all
};

enum class ParticleShapeType
{
    None,   // from the emitter's centre, along its forward axis
    Sphere, // from inside a sphere, outwards
    Cone    // from a disc, along the emitter's forward axis spread by `angle`
};
enum class ParticleSimulationSpace
{
    Local, // particles move with the emitter
    World  // particles stay where they were emitted
};
enum class ParticleSystemStopAction
{
    None,
    Disable, // the emitter's object deactivates itself (pooled effects return to their pool)
    Destroy  // the emitter's object is destroyed
};

/// Everything that describes an effect. Times in seconds, speeds in metres per second, sizes in metres,
/// angles in degrees.
struct ParticleSystemSettings
{
    std::string name; // the effect file it came from ("foam_splash"), empty when built in code
    float duration = 5;
    bool looping = true;
    float startDelay = 0;
    bool playOnAwake = true;
    MinMaxFloat startLifetime{5, 5};
    MinMaxFloat startSpeed{5, 5};
    MinMaxFloat startSize{1, 1};
    MinMaxFloat startRotation{0, 0};
    MinMaxFloat angularVelocity{0, 0}; // degrees per second about the view axis
    Color startColor = Color::white();
    /// When set, each particle's start colour is drawn between startColor and this.
    bool randomBetweenColors = false;
    Color startColor2 = Color::white();
    float gravityModifier = 0; // multiple of 9.81 m/s^2 downwards
    float drag = 0;            // fraction of speed lost per second
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    int maxParticles = 1000;
    float rateOverTime = 10; // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    ParticleShapeType shape = ParticleShapeType::Cone;
    float shapeRadius = 1;
    float shapeAngle = 25;
    ParticleCurve sizeOverLifetime;
    ParticleGradient colorOverLifetime; // multiplies the start colour (alpha too)
    ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
    std::shared_ptr<Material> material; // none: a soft white dot, alpha blended

    /// Reads an effect from content. The material comes from `materials` by the name in "material", or from
    /// an inline material object. False and a message naming the bad field when the description is wrong.
    bool FromDescription(const nlohmann::json& description, const std::string& contentRoot,
                         std::string& error);
};

/// One live particle. Positions and velocities are in the simulation space.
struct Particle
{
    Vector3 position;
    Vector3 velocity;
    float startSize = 1;
    float size = 1;
    Color startColor = Color::white();
    Color color = Color::white();
    float rotation = 0;        // degrees
    float angularVelocity = 0; // degrees per second
    float lifetime = 1;
    float age = 0;
};

/// The CPU simulation behind a particle system, independent of the scene: emission (rate and bursts, cycles,
/// delay, looping), motion (gravity, drag), size and colour over lifetime.
///
/// States: stopped -> Play -> playing (emitting while within its cycles) -> Stop or the end of a non-looping
/// duration -> playing false, particles live out -> stopped. `Simulate` reports the moment the system came to
/// a stop with no particle left, which is when the owner carries out the stop action.
class ParticleSimulation
{
public:
    ParticleSystemSettings settings;

    /// Starts emitting from the beginning of the first cycle; resumes emission when already playing.
    void Play();
    /// Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    /// Removes every live particle.
    void Clear() { particles_.clear(); }
    /// Stops and clears without a stop action (the emitter's object was deactivated).
    void Halt();
    /// Advances by dt seconds; `emitter` is the emitter's world matrix. Returns true exactly once when the
    /// system has stopped and its last particle has died (the stop action's moment).
    bool Simulate(float dt, const Matrix4x4& emitter);
    /// Emits count particles now, as a burst would.
    void Emit(int count, const Matrix4x4& emitter);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    /// True while it emits or has a live particle.
    bool IsAlive() const { return isEmitting() || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    /// Seconds into the current cycle.
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }

private:
    void EmitOne(const Matrix4x4& emitter);
    void RunEmission(float from, float to, const Matrix4x4& emitter);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool stopReported_ = true;
    float delayLeft_ = 0;
    float time_ = 0;
    float rateAccumulator_ = 0;
    // A world-space emitter that moves emits its frame's particles along the way it came, not in one clump.
    Vector3 lastEmitterPosition_;
    bool emittedBefore_ = false; // lastEmitterPosition_ holds this play's last emitting frame
    Vector3 frameMove_;          // back along this frame's move
    Vector3 spreadAt_;           // where along it the particle being emitted goes
};

} // namespace Engine
