/*
 * Builds skinned humanoid models, whole or arms only, from a description of bones and shapes. Both
 * builders validate first, choose an order of bones, find each bone's parent within that order,
 * create the transforms, and attach a body whose mesh merges the bones' shapes. Bone order, parent
 * indices, rest matrices, transforms and bind poses are parallel lists sharing one index, so a
 * change to one must be made to all, and parents have to precede children. Mesh and material are
 * shared between models, while the transforms belong to one model.
 */
#include "engine/animation/Mannequin.h"

#include "engine/animation/Animator.h"
#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/Registry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"

#include <memory>

namespace Engine {

REGISTER_DATA_ASSET(MannequinDescription);

namespace {

// Descriptions are checked when they load, so a bad model never gets as far as building.
Result<std::unique_ptr<MannequinDescription>> LoadDescription(const std::string& name)
{
    std::string file = name + ".json";
    auto json = Assets::ReadJson(file);
    if (!json) return json.error();
    std::string filePath = Assets::PathOf(file).string();
    auto description = ReadDataAsset<MannequinDescription>(json.value(), filePath);
    if (!description) return description.error();
    // `Validate` knows no file, so its error is rebuilt with the path of the JSON it came from.
    if (ContentError e = description.value()->Validate(); !e.message.empty())
        return ContentError{filePath, e.path, e.message};
    return std::move(description.value());
}

struct DescriptionLoaderRegistrar
{
    DescriptionLoaderRegistrar() { Assets::RegisterLoader<MannequinDescription>(&LoadDescription); }
};
const DescriptionLoaderRegistrar descriptionLoader;

nlohmann::json Vec(Vector3 v)
{
    return {v.x, v.y, v.z};
}

// Rest matrices of the listed bones in the space their chain is built in (root space for the whole body).
std::vector<Matrix4x4> RestMatrices(const MannequinDescription& d, const std::vector<int>& order,
                                    const std::vector<int>& builtParent)
{
    std::vector<Matrix4x4> m(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const MannequinBone& b = d.bones[static_cast<size_t>(order[i])];
        // Chaining needs the parent's matrix finished already, hence parents first. Without
        // rotations, a parent at (0, 1, 0) and a child at (0, 0.5, 0) put the child at (0, 1.5,
        // 0). A bone with no built parent keeps just its local matrix, as if its omitted parent
        // sat at the origin.
        Matrix4x4 local = Matrix4x4::TRS(b.position, b.rotation, Vector3::one());
        m[i] = builtParent[i] >= 0 ? m[static_cast<size_t>(builtParent[i])] * local : local;
    }
    return m;
}

// Follows the same chain as `RestMatrices`, kept as quaternions so that a shape's own rotation can
// be multiplied on directly. Bones have unit scale, so the two results describe the same pose.
std::vector<Quaternion> RestRotations(const MannequinDescription& d, const std::vector<int>& order,
                                      const std::vector<int>& builtParent)
{
    std::vector<Quaternion> r(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const MannequinBone& b = d.bones[static_cast<size_t>(order[i])];
        r[i] = builtParent[i] >= 0 ? r[static_cast<size_t>(builtParent[i])] * b.rotation : b.rotation;
    }
    return r;
}

nlohmann::json ShapePart(const MannequinShape& s, Vector3 position, Quaternion rotation, int bone)
{
    nlohmann::json part = {{"generator", s.generator}};
    if (s.generator == "box") {
        part["size"] = Vec(s.size);
    } else if (s.generator == "roundedBox") {
        part["size"] = Vec(s.size);
        part["radius"] = s.radius;
    } else if (s.generator == "sphere") {
        part["radius"] = s.radius;
    } else {
        // Capsule and cylinder end up here, the two remaining generators that `Validate` accepts.
        part["radius"] = s.radius;
        part["height"] = s.height;
    }
    part["position"] = Vec(position);
    part["rotation"] = Vec(rotation.eulerAngles());
    part["color"] = {s.color.r, s.color.g, s.color.b, s.color.a};
    // A position in the built order, not in the description: with order {4, 5, 6}, shapes of
    // description bone 5 carry 1.
    part["bone"] = bone;
    return part;
}

// Builds bones (description indices in `order`, parents earlier) under `root`; returns their transforms.
std::vector<Transform*> BuildBones(const MannequinDescription& d, const std::vector<int>& order,
                                   const std::vector<int>& builtParent, Transform* root)
{
    std::vector<Transform*> built(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const MannequinBone& b = d.bones[static_cast<size_t>(order[i])];
        // A bone whose parent is not part of the build hangs directly under the root, matching the
        // rest matrices.
        Transform* parent = builtParent[i] >= 0 ? built[static_cast<size_t>(builtParent[i])] : root;
        GameObject* bone = GameObject::Create(b.name, parent);
        bone->transform()->SetLocalPositionAndRotation(b.position, b.rotation);
        built[i] = bone->transform();
    }
    return built;
}

nlohmann::json MeshFor(const MannequinDescription& d, const std::vector<int>& order,
                       const std::vector<int>& builtParent)
{
    std::vector<Matrix4x4> m = RestMatrices(d, order, builtParent);
    std::vector<Quaternion> r = RestRotations(d, order, builtParent);
    nlohmann::json parts = nlohmann::json::array();
    for (size_t i = 0; i < order.size(); ++i) {
        // Shapes are given in bone space; the rest matrix and rotation move them into root space,
        // where the merged mesh is laid out.
        for (const MannequinShape& s : d.bones[static_cast<size_t>(order[i])].shapes)
            parts.push_back(
                ShapePart(s, m[i].MultiplyPoint3x4(s.position), r[i] * s.rotation, static_cast<int>(i)));
    }
    return {{"generator", "merge"}, {"parts", parts}};
}

// Every model of the same description draws the same mesh (the renderer's shared generated mesh, which also
// keeps the description for saving) with the same material; enemies differ by their per-renderer overrides.
std::shared_ptr<Mesh> SharedBodyMesh(const nlohmann::json& description, const std::vector<Matrix4x4>& rest)
{
    std::string error;
    std::shared_ptr<Mesh> mesh = RenderAssets::GetMesh(description, error);
    if (!mesh) {
        // The failure is logged, not returned, so the caller still gets its skeleton, with a null
        // mesh on the renderer.
        Log::Error("[Mannequin]: body mesh: " + error);
        return nullptr;
    }
    // Baked bind poses: the mesh is laid out in the model root's space around the rest pose, so copies made
    // after the bones have moved still bind correctly.
    if (mesh->bindposes.size() != rest.size()) {
        // Reached when the counts differ; a mesh that already has one bind pose per bone is left
        // alone, since other models may be drawing it.
        mesh->bindposes.clear();
        // The inverse takes a vertex from root space into its bone's space. For an unrotated bone
        // resting at y = 1.5, a vertex at y = 1.6 becomes 0.1, which then follows the bone
        // wherever it moves.
        for (const Matrix4x4& m : rest)
            mesh->bindposes.push_back(m.inverse());
        mesh->MarkModified();
    }
    return mesh;
}

std::shared_ptr<Material> SharedBodyMaterial()
{
    // Created on the first call and kept from then on, so a change to this material shows on every
    // model that uses it.
    static std::shared_ptr<Material> material = [] {
        auto m = std::make_shared<Material>(ShaderType::Lit);
        m->name = "Mannequin";
        m->glossiness = 0.25f;
        return m;
    }();
    return material;
}

// Adds the "Body" child whose skinned mesh draws the shapes, each part bound rigidly to its bone.
void AttachBody(GameObject* root, const nlohmann::json& mesh, const std::vector<Matrix4x4>& rest,
                const std::vector<Transform*>& bones)
{
    GameObject* body = GameObject::Create("Body", root->transform());
    auto* renderer = body->AddComponent<SkinnedMeshRenderer>();
    renderer->sharedMesh = SharedBodyMesh(mesh, rest);
    renderer->SetSharedMaterial(SharedBodyMaterial());
    // Must keep the build order, because each mesh part names its bone by position in this list.
    for (Transform* bone : bones)
        renderer->bones.emplace_back(bone);
    if (!bones.empty()) renderer->rootBone = bones[0];
}

// Finds each bone's parent as a position in `order`, looking at earlier entries only. If bone 3
// hangs on bone 2, and bones 2 and 5 on bone 1, order {2, 3, 5} gives {-1, 0, -1}: bone 1 is not
// listed, so 2 and 5 start chains of their own.
void ParentIndices(const MannequinDescription& d, const std::vector<int>& order,
                   std::vector<int>& builtParent)
{
    builtParent.assign(order.size(), -1);
    for (size_t i = 0; i < order.size(); ++i) {
        int parent = d.FindBone(d.bones[static_cast<size_t>(order[i])].parent);
        for (size_t j = 0; j < i; ++j)
            if (order[j] == parent) builtParent[i] = static_cast<int>(j);
    }
}

} // namespace

int MannequinDescription::FindBone(std::string_view boneName) const
{
    // Returns the first match, which `Validate` relies on to detect duplicates.
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == boneName) return static_cast<int>(i);
    return -1;
}

ContentError MannequinDescription::Validate() const
{
    if (bones.empty()) return {"", "bones", "a model needs at least one bone"};
    if (bones.size() > 64) return {"", "bones", "at most 64 bones"};
    for (size_t i = 0; i < bones.size(); ++i) {
        const MannequinBone& b = bones[i];
        std::string path = "bones[" + std::to_string(i) + "]";
        if (b.name.empty()) return {"", path + ".name", "empty bone name"};
        int first = FindBone(b.name);
        // An earlier index means another bone already has this name; with names unique, lookups by
        // name are unambiguous.
        if (first != static_cast<int>(i))
            return {"", path + ".name", "bone '" + b.name + "' is declared twice"};
        if (!b.parent.empty()) {
            int parent = FindBone(b.parent);
            // Rules out cycles and a bone being its own parent, and lets the builders finish in
            // one forward pass. The first bone can therefore have no parent.
            if (parent < 0 || parent >= static_cast<int>(i))
                return {"", path + ".parent",
                        "parent '" + b.parent + "' must be a bone declared before this one"};
        }
        if (!b.human.empty() && HumanBodyBoneFromName(b.human) == HumanBodyBones::LastBone)
            return {"", path + ".human", "unknown humanoid bone '" + b.human + "'"};
        for (size_t s = 0; s < b.shapes.size(); ++s) {
            const std::string& g = b.shapes[s].generator;
            if (g != "box" && g != "roundedBox" && g != "sphere" && g != "capsule" && g != "cylinder")
                return {"", path + ".shapes[" + std::to_string(s) + "].generator",
                        "unknown shape '" + g + "' (box, roundedBox, sphere, capsule, cylinder)"};
        }
    }
    // An empty list passes here, as a model may have no arm view; `BuildFirstPersonArms` rejects
    // it itself.
    for (size_t a = 0; a < firstPersonArms.size(); ++a)
        if (FindBone(firstPersonArms[a]) < 0)
            return {"", "firstPersonArms[" + std::to_string(a) + "]",
                    "no bone named '" + firstPersonArms[a] + "'"};
    return {};
}

nlohmann::json Mannequin::MeshDescription(const MannequinDescription& description,
                                          const std::vector<std::string>& bones)
{
    // Names must exist in the description and be listed parents first. A bone whose parent is left
    // out is placed by its own rest position alone.
    std::vector<int> order;
    for (const std::string& name : bones)
        order.push_back(description.FindBone(name));
    std::vector<int> builtParent;
    ParentIndices(description, order, builtParent);
    return MeshFor(description, order, builtParent);
}

Result<GameObject*> Mannequin::Build(std::string_view contentName, Transform* parent)
{
    auto description = Assets::Load<MannequinDescription>(contentName);
    if (!description) return description.error();
    // The same content name is loaded again as another asset type, this time reading the bones'
    // roles. A model without any roles still gets an avatar, though not a valid one.
    auto avatar = Assets::Load<Avatar>(contentName);
    if (!avatar) return avatar.error();
    return Build(*description.value(), avatar.value(), parent);
}

Result<GameObject*> Mannequin::Build(const MannequinDescription& description, Avatar* avatar,
                                     Transform* parent)
{
    // Checked again because a description may come from code instead of the loader, and before any
    // object is created, so an error leaves nothing behind in the scene.
    if (ContentError e = description.Validate(); !e.message.empty()) return e;
    std::vector<int> order(description.bones.size());
    // Every bone in declared order, which validation has shown to put parents first.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::vector<int> builtParent;
    ParentIndices(description, order, builtParent);

    GameObject* root = GameObject::Create(description.name, parent);
    std::vector<Transform*> bones = BuildBones(description, order, builtParent, root->transform());
    Animator* animator = root->AddComponent<Animator>();
    animator->SetAvatar(avatar);
    AttachBody(root, MeshFor(description, order, builtParent), RestMatrices(description, order, builtParent),
               bones);
    return root;
}

Result<GameObject*> Mannequin::BuildFirstPersonArms(const MannequinDescription& description,
                                                    Transform* parent)
{
    if (ContentError e = description.Validate(); !e.message.empty()) return e;
    if (description.firstPersonArms.empty())
        return ContentError{"", "firstPersonArms", "no arm bones are named"};
    // Each named bone with all its descendants, in description order.
    std::vector<int> order;
    std::vector<bool> taken(description.bones.size(), false);
    for (size_t i = 0; i < description.bones.size(); ++i) {
        const MannequinBone& b = description.bones[i];
        bool isArmRoot = false;
        for (const std::string& a : description.firstPersonArms)
            isArmRoot = isArmRoot || a == b.name;
        int parent = description.FindBone(b.parent);
        // One pass is enough because a parent's `taken` flag is settled before its children are
        // reached. With Hips, LeftShoulder, LeftUpperArm and Spine at 0 to 3 and LeftShoulder
        // named, 1 and 2 are taken and Spine is not. A named bone below another named one is added
        // once and stays attached to its parent.
        if (isArmRoot || (parent >= 0 && taken[static_cast<size_t>(parent)])) {
            taken[i] = true;
            order.push_back(static_cast<int>(i));
        }
    }
    std::vector<int> builtParent;
    ParentIndices(description, order, builtParent);

    GameObject* root = GameObject::Create("First Person Arms", parent);
    // The offset sits on the root, outside the rest matrices, so it moves the arms without
    // affecting their bind poses.
    root->transform()->SetLocalPosition(description.firstPersonOffset);
    std::vector<Transform*> bones = BuildBones(description, order, builtParent, root->transform());
    // Unlike in `Build`, no avatar is set on this animator.
    root->AddComponent<Animator>();
    // Mesh, bind poses and transforms all use the same `order` and `builtParent`, so they agree on
    // where an arm starts even though the bones above it are left out.
    AttachBody(root, MeshFor(description, order, builtParent), RestMatrices(description, order, builtParent),
               bones);
    return root;
}

} // namespace Engine
