#pragma once

#include "engine/base/Math.h"

#include <vector>

namespace Lumora::Sudsfire {

/// Turns the few points of a stage-to-stage route into a dense, smooth sequence: all points are the control
/// points of one Bezier curve, sampled at evenly spaced parameters with de Casteljau's algorithm. The curve
/// starts exactly at the first point and ends exactly at the last; it passes near the ones between.
class PathSmoothTool
{
public:
    /// `smoothness` samples per input point: raised to 1, then rounded half to even (2.5 -> 2, 3.5 -> 4).
    static std::vector<Engine::Vector3> Smooth(const std::vector<Engine::Vector3>& arrayToSmooth,
                                               float smoothness);
};

} // namespace Lumora::Sudsfire
