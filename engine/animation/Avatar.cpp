/*
 * Turns content JSON into humanoid avatars and translates between bone roles and their names. A
 * registrar gives `LoadAvatar` to Assets during static initialization; a load gathers pairs of
 * role and bone name from either JSON form and hands them to `CreateHuman`, which fills a table
 * with one slot per role. Unknown or repeated roles come back as errors, while a missing required
 * role or a reused bone name still yields an avatar, marked not valid. Enum, name array and table
 * share one index.
 */
#include "engine/animation/Avatar.h"

#include "engine/content/Assets.h"
#include "engine/content/Registry.h"

namespace Engine {

namespace {
// Indexed by the enum's value, so the order must follow `HumanBodyBones`; the assert below checks
// the count, not the order.
constexpr const char* BONE_NAMES[] = {"Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg",
                                      "RightLowerLeg", "LeftFoot",     "RightFoot",     "Spine",
                                      "Chest",         "Neck",         "Head",          "LeftShoulder",
                                      "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
                                      "RightLowerArm", "LeftHand",     "RightHand"};
static_assert(std::size(BONE_NAMES) == static_cast<size_t>(HumanBodyBones::LastBone));

// `GetBoneName` returns a reference, so its fallback has to outlive the call.
const std::string EMPTY;

// Reads "<name>.json" as a bone map, or as a model description whose bones name their roles.
Result<std::unique_ptr<Avatar>> LoadAvatar(const std::string& name)
{
    std::string file = name + ".json";
    auto json = Assets::ReadJson(file);
    if (!json) return json.error();
    const nlohmann::json& j = json.value();
    std::string filePath = Assets::PathOf(file).string();
    std::vector<HumanBone> human;
    // Tested first, so a file with both keys is read as a bone map and its "bones" are ignored.
    if (j.is_object() && j.contains("human")) {
        ReadContext ctx;
        ctx.file = filePath;
        try {
            ctx.path.push_back("human");
            FieldTraits<std::vector<HumanBone>>::Read(j["human"], human, ctx);
        } catch (const ContentException& e) {
            return e.error;
        }
    } else if (j.is_object() && j.contains("bones") && j["bones"].is_array()) {
        const auto& bones = j["bones"];
        for (size_t i = 0; i < bones.size(); ++i) {
            const auto& b = bones[i];
            if (!b.is_object() || !b.contains("human")) continue;
            if (!b["human"].is_string() || !b.contains("name") || !b["name"].is_string())
                return ContentError{filePath, "bones[" + std::to_string(i) + "]",
                                    "expected a string name and human"};
            human.push_back({b["human"].get<std::string>(), b["name"].get<std::string>()});
        }
    } else {
        return ContentError{filePath, "",
                            "expected an object with \"human\" (a bone map) or \"bones\" (a model)"};
    }
    auto avatar = Avatar::CreateHuman(human);
    // `CreateHuman` works without a file and leaves that field empty, so the path is filled in
    // here.
    if (!avatar) return ContentError{filePath, avatar.error().path, avatar.error().message};
    avatar.value()->name = name;
    return std::move(avatar.value());
}

struct AvatarLoaderRegistrar
{
    AvatarLoaderRegistrar() { Assets::RegisterLoader<Avatar>(&LoadAvatar); }
};
const AvatarLoaderRegistrar avatarLoader;
} // namespace

const char* HumanBodyBoneName(HumanBodyBones bone)
{
    auto i = static_cast<size_t>(bone);
    return i < std::size(BONE_NAMES) ? BONE_NAMES[i] : "LastBone";
}

HumanBodyBones HumanBodyBoneFromName(std::string_view name)
{
    for (size_t i = 0; i < std::size(BONE_NAMES); ++i)
        if (name == BONE_NAMES[i]) return static_cast<HumanBodyBones>(i);
    return HumanBodyBones::LastBone;
}

bool IsRequiredHumanBone(HumanBodyBones bone)
{
    // The optional roles are the ones listed; a role added to the enum counts as required until it
    // gets a case here.
    switch (bone) {
    case HumanBodyBones::Chest:
    case HumanBodyBones::Neck:
    case HumanBodyBones::LeftShoulder:
    case HumanBodyBones::RightShoulder:
    case HumanBodyBones::LastBone:
        return false;
    default:
        return true;
    }
}

Result<std::unique_ptr<Avatar>> Avatar::CreateHuman(const std::vector<HumanBone>& human)
{
    auto avatar = std::make_unique<Avatar>();
    avatar->isHuman_ = true;
    avatar->human_ = human;
    bool distinct = true;
    for (size_t i = 0; i < human.size(); ++i) {
        std::string path = "human[" + std::to_string(i) + "]";
        HumanBodyBones bone = HumanBodyBoneFromName(human[i].humanName);
        if (bone == HumanBodyBones::LastBone)
            return ContentError{"", path, "unknown humanoid bone '" + human[i].humanName + "'"};
        std::string& slot = avatar->boneNames_[static_cast<size_t>(bone)];
        if (!slot.empty())
            return ContentError{"", path, "humanoid bone '" + human[i].humanName + "' is mapped twice"};
        if (human[i].boneName.empty()) return ContentError{"", path, "empty bone name"};
        // Runs before the slot is filled, so an entry cannot match itself, and unmapped slots
        // cannot match because empty names returned above. Hips and Spine both mapped to "Root"
        // clear the flag without an error.
        for (const std::string& other : avatar->boneNames_)
            if (other == human[i].boneName) distinct = false;
        slot = human[i].boneName;
    }
    bool complete = true;
    // A map without Neck is still complete; one without Head is not.
    for (size_t i = 0; i < avatar->boneNames_.size(); ++i)
        if (IsRequiredHumanBone(static_cast<HumanBodyBones>(i)) && avatar->boneNames_[i].empty())
            complete = false;
    avatar->isValid_ = complete && distinct;
    return avatar;
}

std::unique_ptr<Avatar> Avatar::CreateGeneric()
{
    return std::make_unique<Avatar>();
}

const std::string& Avatar::GetBoneName(HumanBodyBones bone) const
{
    // `LastBone` casts to 19, the table's size, and so gets the empty string.
    auto i = static_cast<size_t>(bone);
    return i < boneNames_.size() ? boneNames_[i] : EMPTY;
}

} // namespace Engine
