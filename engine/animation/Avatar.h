#pragma once

#include "engine/content/ContentError.h"
#include "engine/content/FieldVisitor.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// The roles of a humanoid skeleton's bones, as `Animator::GetBoneTransform` looks them up.
enum class HumanBodyBones
{
    Hips,
    LeftUpperLeg,
    RightUpperLeg,
    LeftLowerLeg,
    RightLowerLeg,
    LeftFoot,
    RightFoot,
    Spine,
    Chest,
    Neck,
    Head,
    LeftShoulder,
    RightShoulder,
    LeftUpperArm,
    RightUpperArm,
    LeftLowerArm,
    RightLowerArm,
    LeftHand,
    RightHand,
    LastBone // the number of roles, not a bone
};

/// The role's name as content writes it ("LeftUpperArm").
const char* HumanBodyBoneName(HumanBodyBones bone);
/// The role with this name, or LastBone when there is none.
HumanBodyBones HumanBodyBoneFromName(std::string_view name);
/// True for the roles every humanoid must map (chest, neck and shoulders are optional).
bool IsRequiredHumanBone(HumanBodyBones bone);

/// One entry of a humanoid bone map: a role and the name of the skeleton's transform that plays it.
struct HumanBone
{
    std::string humanName; // a HumanBodyBones name, e.g. "LeftUpperArm"
    std::string boneName;  // the bone transform's object name, e.g. "Left Upper Arm"

    void Fields(FieldVisitor& v)
    {
        v("humanName", humanName);
        v("boneName", boneName);
    }
};

/// How a skeleton's bones map to humanoid roles. Shared by every animator on a model of the same kind
/// (an asset); the animator finds the named transforms below its own object.
///
/// Content: "models/mannequin" (the mannequin description, whose bones carry their "human" role) or any
/// JSON file {"human": [{"humanName": "Hips", "boneName": "Hips"}, ...]}.
class Avatar
{
public:
    /// A humanoid avatar from a bone map. Unknown role names or a role given twice are an error.
    static Result<std::unique_ptr<Avatar>> CreateHuman(const std::vector<HumanBone>& human);
    /// An avatar without humanoid roles (props, generic rigs).
    static std::unique_ptr<Avatar> CreateGeneric();

    std::string name;

    /// Made from a humanoid bone map.
    bool isHuman() const { return isHuman_; }
    /// Humanoid with every required role mapped to a bone, no bone named twice.
    bool isValid() const { return isValid_; }
    /// The bone's object name for a role, "" when the role is not mapped.
    const std::string& GetBoneName(HumanBodyBones bone) const;
    /// The bone map as given.
    const std::vector<HumanBone>& human() const { return human_; }

private:
    bool isHuman_ = false;
    bool isValid_ = false;
    std::array<std::string, static_cast<size_t>(HumanBodyBones::LastBone)> boneNames_{};
    std::vector<HumanBone> human_;
};

} // namespace Engine
