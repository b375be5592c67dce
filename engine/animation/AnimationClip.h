#pragma once

#include "engine/base/Math.h"
#include "engine/content/ContentError.h"
#include "engine/content/FieldVisitor.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

/// A bone's local rotation at a time.
struct RotationKey
{
    float time = 0;   // seconds from the clip's start
    Quaternion value; // content: Euler degrees [x, y, z]

    void Fields(FieldVisitor& v)
    {
        v("t", time);
        v("r", value);
    }
};

/// A bone's local position at a time.
struct PositionKey
{
    float time = 0; // seconds from the clip's start
    Vector3 value;  // metres, in the parent bone's space

    void Fields(FieldVisitor& v)
    {
        v("t", time);
        v("p", value);
    }
};

/// The keys of one bone. A bone without position keys keeps its position.
struct BoneTrack
{
    std::string bone; // the bone transform's object name
    std::vector<RotationKey> rotation;
    std::vector<PositionKey> position;

    void Fields(FieldVisitor& v)
    {
        v("bone", bone);
        v("rotation", rotation);
        v("position", position);
    }
};

/// Keyframed local poses of a skeleton's bones. Between keys rotations are slerped and positions lerped;
/// a looping clip blends from its last key back to its first over the rest of its length, a clip that does
/// not loop holds its first and last keys.
///
/// Content: "animation/clips/<name>.json" = {"length": 1.0, "loop": true, "tracks": [{"bone": "Hips",
/// "rotation": [{"t": 0, "r": [0, 0, 0]}, ...], "position": [{"t": 0, "p": [0, 0.95, 0]}]}]}.
class AnimationClip
{
public:
    std::string name;
    float length = 1;  // seconds, > 0
    bool loop = false; // the default of states that play it
    std::vector<BoneTrack> tracks;

    void Fields(FieldVisitor& v)
    {
        v("length", length);
        v("loop", loop);
        v("tracks", tracks);
    }

    /// Empty when the clip can be played; otherwise the first fault and its path ("tracks[2].rotation[1]").
    ContentError Validate() const;

    /// Clip time for a time from the start: wrapped into [0, length) when looping, else clamped to [0,
    /// length].
    float WrapTime(float time) const { return WrapTime(time, loop); }
    float WrapTime(float time, bool looping) const;
    /// The track's local rotation at a clip time (already wrapped); identity for a track without keys.
    /// `looping` says whether the span after the last key blends back to the first key.
    Quaternion SampleRotation(const BoneTrack& track, float clipTime, bool looping) const;
    Quaternion SampleRotation(const BoneTrack& track, float clipTime) const
    {
        return SampleRotation(track, clipTime, loop);
    }
    /// The track's local position at a clip time (already wrapped); false when it has no position keys.
    bool SamplePosition(const BoneTrack& track, float clipTime, bool looping, Vector3& out) const;
    bool SamplePosition(const BoneTrack& track, float clipTime, Vector3& out) const
    {
        return SamplePosition(track, clipTime, loop, out);
    }

    /// Loads "<name>.json" below the content folder and validates it (the loader behind Assets::Get).
    static Result<std::unique_ptr<AnimationClip>> Load(const std::string& name);
};

} // namespace Engine
