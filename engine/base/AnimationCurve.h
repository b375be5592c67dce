#pragma once

#include <initializer_list>
#include <vector>

namespace Engine {

/// One key of an AnimationCurve. Tangents are slopes (value units per time unit); an infinite tangent
/// makes the segment a step that holds the left key's value.
struct Keyframe
{
    float time = 0;
    float value = 0;
    float inTangent = 0;  // slope arriving at the key
    float outTangent = 0; // slope leaving the key

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_)
    {}

    /// Authored fields (any field visitor).
    template <class Visitor> void Fields(Visitor& v)
    {
        v("time", time);
        v("value", value);
        v("inTangent", inTangent);
        v("outTangent", outTangent);
    }
};

/// A function of one float made of cubic Hermite segments between keys, clamped outside the keys
/// (before the first key it is the first key's value, after the last the last key's value).
/// An empty curve evaluates to 0, a curve with one key to that key's value.
class AnimationCurve
{
public:
    /// The keys, sorted by time. Edit through AddKey/MoveKey/RemoveKey to keep them sorted; after filling
    /// `keys` directly (content), call SortKeys.
    std::vector<Keyframe> keys;

    /// Authored fields: {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 1}, ...]}.
    template <class Visitor> void Fields(Visitor& v) { v("keys", keys); }

    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keyList);
    explicit AnimationCurve(std::vector<Keyframe> keyList);

    /// The curve's value at time t.
    float Evaluate(float t) const;

    /// Inserts a key in time order and returns its index; a key at an existing time is refused (-1).
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    /// Replaces key index with key (re-sorted); returns the key's new index, or -1 for a bad index.
    int MoveKey(int index, Keyframe key);
    void RemoveKey(int index);
    int length() const { return static_cast<int>(keys.size()); }
    /// Time of the first and of the last key (0 for an empty curve).
    float FirstTime() const { return keys.empty() ? 0.0f : keys.front().time; }
    float LastTime() const { return keys.empty() ? 0.0f : keys.back().time; }

    /// Sets the tangents of key index to the slope between its neighbours (flat at the ends).
    void SmoothTangents(int index);

    /// A straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    /// An S-curve with flat tangents at both ends.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    /// Puts the keys in time order (keys at equal times keep their order).
    void SortKeys();
};

} // namespace Engine
