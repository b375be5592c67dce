/*
 * Turns a mannequin model into an enemy prefab file, or prints the bone names the enemy's builder
 * maps. RunEnemyTool checks the words, sets up physics, builds the model and gives it its
 * controller, material and CharacterEnemy. For a build it then calls AddRagdoll, runs the enemy's
 * own builder and writes the object tree as JSON. AddRagdoll finds the bones through the Animator
 * but their shapes by object name in the description, so model and description must come from the
 * same asset. A usage error returns 2, other failures 1.
 */
#include "game/enemies/EnemyTool.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/Mannequin.h"
#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/Prefab.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "game/enemies/BodyHitPoint.h"
#include "game/enemies/CharacterEnemy.h"
#include "game/session/PhysicsHelper.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>

namespace Lumora::Sudsfire {

using namespace Engine;

namespace {

constexpr float BODY_DENSITY = 985.0f; // kg per cubic metre, about a person's
// Floor in kilograms. A box of the smallest size, 0.05 on each side, would weigh 0.000125 * 985 =
// 0.12 kg and is raised to 0.5.
constexpr float MIN_PART_MASS = 0.5f;
constexpr const char* BODY_MATERIAL = "enemy_body";
constexpr const char* ANIMATOR_CONTROLLER = "animation/controllers/enemy";

struct RagdollPart
{
    HumanBodyBones bone;
    float twist;  // degrees either way about the bone's length
    float swing1; // degrees about its right axis
    float swing2; // degrees about its forward axis
};

// The order matters. AddRagdoll uses the index to match bones with limits, gives entry 0 no joint,
// and needs each part's upper neighbour earlier in the list, because a joint connects to a
// Rigidbody that must already exist.
const std::array<RagdollPart, 11>& RagdollParts()
{
    static const std::array<RagdollPart, 11> parts = {{
        {HumanBodyBones::Hips, 0, 0, 0},
        {HumanBodyBones::Spine, 20, 30, 20},
        {HumanBodyBones::Head, 40, 30, 30},
        {HumanBodyBones::LeftUpperLeg, 20, 70, 30},
        {HumanBodyBones::LeftLowerLeg, 5, 80, 5},
        {HumanBodyBones::RightUpperLeg, 20, 70, 30},
        {HumanBodyBones::RightLowerLeg, 5, 80, 5},
        {HumanBodyBones::LeftUpperArm, 40, 80, 60},
        {HumanBodyBones::LeftLowerArm, 10, 80, 10},
        {HumanBodyBones::RightUpperArm, 40, 80, 60},
        {HumanBodyBones::RightLowerArm, 10, 80, 10},
    }};
    return parts;
}

// The eight corners of a shape in its own bone's space.
std::array<Vector3, 8> ShapeCorners(const MannequinShape& shape)
{
    // Half extents about the shape's centre. A capsule is never shorter than its own width: radius
    // 0.1 with height 0.1 gives a half height of 0.1, not 0.05.
    Vector3 half;
    if (shape.generator == "box" || shape.generator == "roundedBox")
        half = shape.size * 0.5f;
    else if (shape.generator == "sphere")
        half = Vector3(shape.radius, shape.radius, shape.radius);
    else // capsule, cylinder: along y
        half = Vector3(shape.radius, std::max(shape.height * 0.5f, shape.radius), shape.radius);
    std::array<Vector3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the signs: i = 5 (binary 101) gives +x, -y, +z.
        Vector3 c((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
        // Rotating before adding the position turns the shape about its own centre, not about the
        // bone.
        corners[i] = shape.position + shape.rotation * c;
    }
    return corners;
}

Vector3 Min(Vector3 a, Vector3 b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vector3 Max(Vector3 a, Vector3 b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

} // namespace

void AddRagdoll(GameObject& model, const MannequinDescription& description)
{
    Animator* animator = model.GetComponent<Animator>();
    if (!animator || !animator->isHuman()) return;

    // Bones the animator does not have stay in the list as null, so that the indices keep matching
    // RagdollParts().
    std::vector<Transform*> partBones;
    for (const RagdollPart& part : RagdollParts())
        partBones.push_back(animator->GetBoneTransform(part.bone));
    auto isPartBone = [&](const Transform* t) {
        return std::find(partBones.begin(), partBones.end(), t) != partBones.end();
    };
    // Null for a bone the description does not name; such a bone adds nothing to the box, but its
    // children are still walked.
    auto shapesOf = [&](const Transform* t) -> const std::vector<MannequinShape>* {
        int index = description.FindBone(t->gameObject()->name);
        return index < 0 ? nullptr : &description.bones[index].shapes;
    };

    for (size_t i = 0; i < partBones.size(); ++i) {
        Transform* bone = partBones[i];
        // A bone that already has a body is skipped whole, so it gets no second box or joint
        // either.
        if (!bone || bone->GetComponent<Rigidbody>()) continue;

        // The box holds the bone's shapes and those of the plain bones under it (chest and neck go with the
        // spine, hands with the forearms, feet with the shins).
        constexpr float BIG = std::numeric_limits<float>::max();
        // The bounds start inside out, so the first corner replaces both ends.
        Vector3 lo(BIG, BIG, BIG), hi(-BIG, -BIG, -BIG);
        std::vector<Transform*> stack{bone};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            if (const auto* shapes = shapesOf(t)) {
                for (const MannequinShape& shape : *shapes)
                    for (Vector3 corner : ShapeCorners(shape)) {
                        // Corners go from the shape's bone through world space into the part
                        // bone's space, so the box lies along the part bone even where a child
                        // bone is turned.
                        Vector3 p = bone->InverseTransformPoint(t->TransformPoint(corner));
                        lo = Min(lo, p);
                        hi = Max(hi, p);
                    }
            }
            // Stopping at the next part bone gives each shape to one box; otherwise the hips' box
            // would swallow the whole body.
            for (Transform* child : t->children())
                if (!isPartBone(child)) stack.push_back(child);
        }
        // Still inside out means no shape was found: the box becomes a 0.05 cube at the bone's
        // origin.
        if (lo.x > hi.x) lo = hi = Vector3::zero();
        // A flat or missing extent gets at least 0.05, so the box has volume on every axis. The
        // centre below still comes from lo and hi, which spreads the padding evenly to both sides.
        Vector3 size = Max(hi - lo, Vector3(0.05f, 0.05f, 0.05f));

        auto* box = bone->gameObject()->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetCenter((lo + hi) * 0.5f);
        auto* body = bone->gameObject()->AddComponent<Rigidbody>();
        // Mass is box volume times density: 0.3 x 0.4 x 0.2 gives 0.024 * 985 = 23.64 kg.
        body->SetMass(std::max(MIN_PART_MASS, size.x * size.y * size.z * BODY_DENSITY));
        // Kinematic bodies are not moved by forces, so the joints cannot pull the bones out of
        // their pose while this is set.
        body->SetIsKinematic(true);

        // The hips are the root of the ragdoll and hang from nothing.
        if (i == 0) continue;
        // Plain bones on the way up are passed over, because they have no body to connect to.
        Transform* above = bone->parent();
        while (above && !isPartBone(above))
            above = above->parent();
        // With no part bone above, the part keeps its box and body but gets no joint.
        if (!above) continue;
        const RagdollPart& limits = RagdollParts()[i];
        auto* joint = bone->gameObject()->AddComponent<CharacterJoint>();
        // Twist turns about the bone's y axis, which runs along its length, and the first swing
        // about its x axis.
        joint->SetAxis(Vector3::up());
        joint->SetSwingAxis(Vector3::right());
        // Twist takes a lower and an upper limit, so the head's 40 becomes -40 to 40; each swing
        // takes one angle.
        joint->SetTwistLimits(-limits.twist, limits.twist);
        joint->SetSwingLimits(limits.swing1, limits.swing2);
        joint->SetConnectedBody(above->GetComponent<Rigidbody>());
    }
}

int RunEnemyTool(const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    const bool build = args.size() == 3 && args[0] == "build";
    const bool bones = args.size() == 2 && args[0] == "bones";
    if (!build && !bones) {
        std::fprintf(err, "usage: sudsfire-content enemy build MODEL OUT | enemy bones MODEL\n");
        return 2;
    }
    if (auto error = Physics::LoadSettings()) {
        std::fprintf(err, "%s\n", error->ToString().c_str());
        return 1;
    }
    PhysicsHelper::Init();

    // Mannequin::Build gets the same name, but AddRagdoll also needs the description itself for
    // the shapes.
    auto description = Assets::Load<MannequinDescription>(args[1]);
    if (!description) {
        std::fprintf(err, "%s\n", description.error().ToString().c_str());
        return 1;
    }
    auto model = Mannequin::Build(args[1]);
    if (!model) {
        std::fprintf(err, "%s\n", model.error().ToString().c_str());
        return 1;
    }
    GameObject* root = model.value();
    root->name = "Enemy";
    if (auto* animator = root->GetComponent<Animator>()) {
        auto controller = Assets::Load<AnimatorController>(ANIMATOR_CONTROLLER);
        if (!controller) {
            std::fprintf(err, "%s\n", controller.error().ToString().c_str());
            return 1;
        }
        animator->SetRuntimeAnimatorController(controller.value());
    }
    // The body draws with the enemy material, whose "_Grayscale" greys it out on death.
    if (auto* body = root->GetComponentInChildren<SkinnedMeshRenderer>(true)) {
        std::string error;
        std::shared_ptr<Material> material = RenderAssets::GetMaterial(BODY_MATERIAL, error);
        if (!material) {
            std::fprintf(err, "enemy build: %s\n", error.c_str());
            return 1;
        }
        // Replaces the whole material list, so the body ends up with this one material.
        body->sharedMaterials = {material};
    }

    // The builder reports through the log; the tool shows it on its own streams.
    bool failed = false;
    // The sink refers to locals of this function, so each return from here on must call restore()
    // first; otherwise a later log message would reach dead variables.
    auto previous = Log::SetSink([&](LogLevel level, std::string_view message) {
        if (level == LogLevel::Error) failed = true;
        // The message is a string_view and need not end in a zero, hence the explicit length.
        std::fprintf(level == LogLevel::Info ? out : err, "%.*s\n", static_cast<int>(message.size()),
                     message.data());
    });
    auto restore = [&] { Log::SetSink(previous); };

    auto* enemy = root->GetComponent<CharacterEnemy>();
    if (!enemy) {
        // Not awake: the tool builds a template, not a live enemy.
        root->SetActive(false);
        enemy = root->AddComponent<CharacterEnemy>();
    }
    if (bones) {
        enemy->PrintBonesNames();
        restore();
        return failed ? 1 : 0;
    }

    // The ragdoll comes first, so the builder runs on a model that already has its bodies, boxes
    // and joints.
    AddRagdoll(*root, *description.value());
    if (!enemy->CreateAndInitRequiredObjects()) {
        restore();
        return 1;
    }
    restore();

    // The root stayed inactive so that nothing woke; the prefab itself is active.
    nlohmann::json json = Prefab::Write(*root);
    json.erase("active");
    Prefab::TidyNumbers(json);
    std::filesystem::path target = args[2];
    // OUT with a .json extension is taken as a path. Any other is a content name:
    // "prefabs/enemies/enemy" resolves through PathOf("prefabs/enemies/enemy.json").
    if (target.extension() != ".json") target = Assets::PathOf(args[2] + ".json");
    std::error_code ec;
    // The error code keeps this call from throwing; a folder that could not be made shows up as a
    // failed write below.
    std::filesystem::create_directories(target.parent_path(), ec);
    std::string error;
    if (!DataFolder::WriteFileAtomic(target.string(), json.dump(2) + "\n", &error)) {
        std::fprintf(err, "enemy build: cannot write %s: %s\n", target.string().c_str(), error.c_str());
        return 1;
    }
    std::fprintf(out, "wrote %s\n", target.string().c_str());
    return 0;
}

} // namespace Lumora::Sudsfire
