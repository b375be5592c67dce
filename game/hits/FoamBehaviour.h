#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace Lumora {
class Pool;
}

namespace Lumora::Sudsfire {

/// A foam blob (a pooled object of the level's "Foam" pool). Spawned, it bursts out of its centre: its
/// parts fly from the centre to random points inside a sphere of `radius` while growing from nothing to
/// the blob's size, all within SCALE_TIME; foamed again, it grows by a factor over SCALE_TIME. The blob owns
/// exactly `elementsAmount` parts, created on its first Spawn and re-used by every later one.
class FoamBehaviour : public Engine::Behaviour
{
public:
    /// Seconds of the burst and of a resize.
    static constexpr float SCALE_TIME = 0.5f;
    /// Earliest and latest progress (0..1) at which a part reaches its full size.
    static constexpr float MIN_TARGET_TIME = 0.4f;
    static constexpr float MAX_TARGET_TIME = 1.0f;

    /// One part's animation: from where the part starts to where it rests and how big it gets.
    class FoamCase
    {
    public:
        Engine::Ref<Engine::Transform> targetTransform; // the part
        Engine::Vector3 targetPosition;                 // local position it comes to rest at
        Engine::Vector3 targetScale;                    // local scale it grows to (uniform)
        float targetTime = 1;                           // progress at which it reaches targetScale
        Engine::Vector3 startLocalPosition;             // local position at the animation's start
        Engine::Vector3 startLocalScale;                // local scale at the animation's start

        /// Reads the start from the part's current local position and scale.
        FoamCase(Engine::Transform* target, Engine::Vector3 restPosition, float scale, float fullSizeTime);

        /// Position and scale at a progress: the position moves linearly over the whole progress, the scale
        /// reaches its target at targetTime.
        void Invoke(float progress);
        /// The scale alone (a resize leaves the part where it is).
        void InvokeScale(float progress);
        /// The next animation grows from the current target to the target times `multiplier`.
        void MultiplyScale(float multiplier);

    private:
        float ScaleProgress(float progress) const;
    };

    Engine::GameObject* foamTemplate = nullptr; // one foam part; set in the template
    float radius = 0.1f;                        // the sphere the parts rest in, blob-local units
    int elementsAmount = 8;                     // parts per blob

    std::vector<FoamCase> foamCases;     // one per part, rebuilt by every Spawn
    std::unique_ptr<Pool> foamPartsPool; // the blob's own parts (not in the pool registry)
    Engine::RoutineHandle animationRoutine;

    FoamBehaviour();
    ~FoamBehaviour() override;

    void Fields(Engine::FieldVisitor& v) override;
    void Awake() override;

    /// Bursts the blob out to `size` (the parts' local scale): every part starts again at the centre with
    /// no size and a random turn.
    void Spawn(float size);
    /// Grows the blob by `multiplier`, starting from the current target size (a running burst jumps to it).
    void Resize(float multiplier);

private:
    enum class Animation
    {
        Burst,
        Scale
    };
    Engine::Routine Animate(Animation kind);
    void StartAnimation(Animation kind);
    void StopAnimation();
};

} // namespace Lumora::Sudsfire
