/*
 * Evaluates and edits keyframed float curves. Lookup and insertion binary-search the key list, so
 * both depend on it being sorted by time: the constructors sort once, and later insertions go
 * straight to their ordered place. Evaluation clamps outside the key range and otherwise passes
 * the two keys around t to a cubic Hermite segment. The factory functions build one- or two-key
 * curves just by choosing tangents.
 */
#include "engine/base/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace Engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keyList) : keys(keyList)
{
    SortKeys();
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keyList) : keys(std::move(keyList))
{
    SortKeys();
}

void AnimationCurve::SortKeys()
{
    // Stability matters for keys at equal times: between other keys such a pair makes a jump, and
    // the later one of the pair supplies the value from that time on.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

namespace {
float EvaluateSegment(const Keyframe& k0, const Keyframe& k1, float t)
{
    float dt = k1.time - k0.time;
    if (dt <= 0.0f) return k1.value;
    // A step: hold the left value until the right key.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

    // s is the position in the segment, 0..1. Tangents are slopes per time unit, so they are
    // multiplied by dt to match it. With keys (0, 0) and (2, 4), flat tangents and t = 1, s is
    // 0.5, both value weights are 0.5 and the result is 2.
    float s = (t - k0.time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}
} // namespace

float AnimationCurve::Evaluate(float t) const
{
    if (keys.empty()) return 0.0f;
    if (t <= keys.front().time) return keys.front().value;
    // With both ends handled here, the search below finds a key that is neither the first nor past
    // the end, so it - 1 and it can both be dereferenced.
    if (t >= keys.back().time) return keys.back().value;
    // First key strictly after t; t lies in [it-1, it).
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float time, const Keyframe& k) { return time < k.time; });
    return EvaluateSegment(*(it - 1), *it, t);
}

int AnimationCurve::AddKey(Keyframe key)
{
    auto it = std::lower_bound(keys.begin(), keys.end(), key.time,
                               [](const Keyframe& k, float time) { return k.time < time; });
    if (it != keys.end() && it->time == key.time) return -1;
    it = keys.insert(it, key);
    return static_cast<int>(it - keys.begin());
}

int AnimationCurve::MoveKey(int index, Keyframe key)
{
    if (index < 0 || index >= length()) return -1;
    // Erasing first lets a key keep its own time without AddKey taking it for a duplicate.
    keys.erase(keys.begin() + index);
    int placed = AddKey(key);
    return placed;
}

void AnimationCurve::RemoveKey(int index)
{
    if (index < 0 || index >= length()) return;
    keys.erase(keys.begin() + index);
}

void AnimationCurve::SmoothTangents(int index)
{
    if (index < 0 || index >= length()) return;
    float slope = 0.0f;
    if (index > 0 && index < length() - 1) {
        const Keyframe& a = keys[index - 1];
        const Keyframe& b = keys[index + 1];
        // Neighbours at (0, 0) and (2, 4) give slope 2, whatever the key's own value is.
        if (b.time > a.time) slope = (b.value - a.value) / (b.time - a.time);
    }
    keys[index].inTangent = slope;
    keys[index].outTangent = slope;
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, valueStart)};
    float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    // Both inner tangents equal the line's slope, which reduces the cubic to a straight line. The
    // outer tangents are not read, since Evaluate clamps there.
    return AnimationCurve{Keyframe(timeStart, valueStart, 0.0f, slope),
                          Keyframe(timeEnd, valueEnd, slope, 0.0f)};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, valueStart)};
    return AnimationCurve{Keyframe(timeStart, valueStart, 0.0f, 0.0f),
                          Keyframe(timeEnd, valueEnd, 0.0f, 0.0f)};
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value)
{
    return Linear(timeStart, value, timeEnd, value);
}

} // namespace Engine
