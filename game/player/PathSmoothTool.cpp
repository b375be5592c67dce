/*
 * Computes each sample by blending neighbouring points in a scratch copy until one is left. The
 * work per sample grows with the square of the number of points, which suits short routes.
 */
#include "game/player/PathSmoothTool.h"

#include <algorithm>
#include <cmath>

namespace Lumora::Sudsfire {

using Engine::Vector3;

std::vector<Vector3> PathSmoothTool::Smooth(const std::vector<Vector3>& arrayToSmooth, float smoothness)
{
    const int n = static_cast<int>(arrayToSmooth.size());
    float s = smoothness < 1.0f ? 1.0f : smoothness;
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    const int samplesPerPoint = static_cast<int>(std::nearbyint(s));
    // Three points at smoothness 2.5 make 6 samples, at t = 0, 0.2 and so on up to 1.
    const int count = n * samplesPerPoint;

    std::vector<Vector3> output;
    if (count <= 0) return output;
    output.reserve(static_cast<size_t>(count - 1));
    std::vector<Vector3> p;
    for (int i = 0; i < count; ++i) {
        float t =
            count == 1 ? 0.0f : std::clamp(static_cast<float>(i) / static_cast<float>(count - 1), 0.0f, 1.0f);
        // Blending overwrites the points, so each sample starts from a new copy.
        p = arrayToSmooth;
        const float u = 1.0f - t;
        for (int j = n - 1; j >= 1; --j) {
            // k must ascend: p[k + 1] has to hold the previous round's value when p[k] is blended
            // with it.
            for (int k = 0; k < j; ++k) {
                p[k].x = u * p[k].x + t * p[k + 1].x;
                p[k].y = u * p[k].y + t * p[k + 1].y;
                p[k].z = u * p[k].z + t * p[k + 1].z;
            }
        }
        output.push_back(p[0]);
    }
    return output;
}

} // namespace Lumora::Sudsfire
