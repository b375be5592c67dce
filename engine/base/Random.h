#pragma once

#include "engine/base/Quaternion.h"
#include "engine/base/Vector.h"

#include <cstdint>

namespace Engine {

/// The one engine-wide random source, seedable so that a run is reproducible.
class Random
{
public:
    static void InitState(uint64_t seed);
    /// Integer in [min, max); returns min when max <= min.
    static int Range(int min, int max);
    /// Float in [min, max], both ends included.
    static float Range(float min, float max);
    /// Float in [0, 1].
    static float value();
    static Vector3 insideUnitSphere();
    static Vector2 insideUnitCircle();
    static Vector3 onUnitSphere();
    static Quaternion rotationUniform();

private:
    static uint64_t Next();
};

} // namespace Engine
