/*
 * Loads keyframe clips, checks them, and samples bone tracks at a given time. Load reads the JSON,
 * validates the result and names the clip. For playback, WrapTime first maps a running time into
 * the clip, and the two samplers then use Bracket to find the neighbouring keys and the blend
 * between them. Sampling does no checks of its own on key order or length; it relies on what
 * Validate enforces.
 */
#include "engine/animation/AnimationClip.h"

#include "engine/content/Assets.h"
#include "engine/content/Registry.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Index of the last key whose time is <= t (keys sorted by time); -1 before the first.
template <class Key> int KeyBefore(const std::vector<Key>& keys, float t)
{
    // With keys at 0, 0.5 and 1, a time of 0.5 gives index 1: a time exactly on a key belongs to
    // that key.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    return static_cast<int>(it - keys.begin()) - 1;
}

// The pair of keys around t and the blend between them. For a looping clip the span after the last key
// wraps to the first key at `length` + first key time.
template <class Key>
void Bracket(const std::vector<Key>& keys, float t, float length, bool loop, int& a, int& b, float& u)
{
    // The keys must not be empty; both samplers return before calling this when they are. A single
    // key has no neighbour to blend with, so it holds for the whole clip, looping or not.
    int n = static_cast<int>(keys.size());
    int i = KeyBefore(keys, t);
    if (n == 1) {
        a = b = 0;
        u = 0;
        return;
    }
    if (i >= 0 && i < n - 1) {
        a = i;
        b = i + 1;
        float span = keys[b].time - keys[a].time;
        u = span > 0 ? (t - keys[a].time) / span : 1.0f;
        return;
    }
    if (!loop) {
        a = b = (i < 0 ? 0 : n - 1);
        u = 0;
        return;
    }
    // Looping and outside the keys: from the last key to the first one of the next cycle.
    a = n - 1;
    b = 0;
    // For length 1 and keys at 0.2 and 0.8 the wrapped span is 0.4. At time 0.9, 0.1 has passed
    // since the last key, so u is 0.25; at time 0.1 it is 0.3, so u is 0.75.
    float span = length - keys[n - 1].time + keys[0].time;
    float since = i < 0 ? t + length - keys[n - 1].time : t - keys[n - 1].time;
    u = span > 0 ? std::clamp(since / span, 0.0f, 1.0f) : 0.0f;
}

template <class Key>
ContentError CheckKeys(const std::vector<Key>& keys, float length, const std::string& path)
{
    for (size_t k = 0; k < keys.size(); ++k) {
        std::string at = path + "[" + std::to_string(k) + "]";
        // The finite test comes first because comparisons with NaN are false and would let it
        // through. The small tolerance accepts a last key that rounding has put just past the end.
        if (!std::isfinite(keys[k].time) || keys[k].time < 0 || keys[k].time > length + 1e-4f)
            return {"", at,
                    "key time " + std::to_string(keys[k].time) + " is outside 0.." + std::to_string(length)};
        // The binary search needs sorted keys, and strict increase keeps the span between two
        // neighbours above zero.
        if (k > 0 && keys[k].time <= keys[k - 1].time) return {"", at, "key times must increase"};
    }
    return {};
}

struct ClipLoaderRegistrar
{
    ClipLoaderRegistrar() { Assets::RegisterLoader<AnimationClip>(&AnimationClip::Load); }
};
// Constructing this object during static initialisation is what registers the loader.
const ClipLoaderRegistrar clipLoader;

} // namespace

REGISTER_DATA_ASSET(AnimationClip);

ContentError AnimationClip::Validate() const
{
    if (!std::isfinite(length) || length <= 0) return {"", "length", "must be more than 0 seconds"};
    for (size_t i = 0; i < tracks.size(); ++i) {
        std::string path = "tracks[" + std::to_string(i) + "]";
        const BoneTrack& track = tracks[i];
        if (track.bone.empty()) return {"", path + ".bone", "empty bone name"};
        for (size_t j = 0; j < i; ++j)
            if (tracks[j].bone == track.bone)
                return {"", path + ".bone", "bone '" + track.bone + "' has two tracks"};
        if (ContentError e = CheckKeys(track.rotation, length, path + ".rotation"); !e.message.empty())
            return e;
        if (ContentError e = CheckKeys(track.position, length, path + ".position"); !e.message.empty())
            return e;
    }
    return {};
}

float AnimationClip::WrapTime(float time, bool looping) const
{
    if (length <= 0) return 0;
    if (!looping) return std::clamp(time, 0.0f, length);
    // fmod keeps the sign of the time, so negative times are shifted up: with length 2, a time of
    // -0.5 becomes 1.5.
    float t = std::fmod(time, length);
    if (t < 0) t += length;
    // fmod can round up to length itself for values just below a multiple of it.
    return t >= length ? 0.0f : t;
}

Quaternion AnimationClip::SampleRotation(const BoneTrack& track, float clipTime, bool looping) const
{
    if (track.rotation.empty()) return Quaternion::identity();
    int a, b;
    float u;
    Bracket(track.rotation, clipTime, length, looping, a, b, u);
    if (a == b || u <= 0) return track.rotation[a].value;
    return Quaternion::Slerp(track.rotation[a].value, track.rotation[b].value, u);
}

bool AnimationClip::SamplePosition(const BoneTrack& track, float clipTime, bool looping, Vector3& out) const
{
    // The caller's value in out is left untouched here, so a bone can keep its own position.
    if (track.position.empty()) return false;
    int a, b;
    float u;
    Bracket(track.position, clipTime, length, looping, a, b, u);
    out = (a == b || u <= 0) ? track.position[a].value
                             : Vector3::LerpUnclamped(track.position[a].value, track.position[b].value, u);
    return true;
}

Result<std::unique_ptr<AnimationClip>> AnimationClip::Load(const std::string& name)
{
    std::string file = name + ".json";
    auto json = Assets::ReadJson(file);
    if (!json) return json.error();
    std::string filePath = Assets::PathOf(file).string();
    auto clip = ReadDataAsset<AnimationClip>(json.value(), filePath);
    if (!clip) return clip.error();
    ContentError fault = clip.value()->Validate();
    // Validate knows no file name, so the error is rebuilt with the path of the file that was
    // read.
    if (!fault.message.empty()) return ContentError{filePath, fault.path, fault.message};
    // The name is not one of the visited content fields, so it is set from the request.
    clip.value()->name = name;
    return std::move(clip.value());
}

} // namespace Engine
