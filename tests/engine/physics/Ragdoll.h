#pragma once

// A humanoid ragdoll of eleven boxes linked by character joints, built from components (tests and the
// physics benchmark).

#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

#include <array>
#include <string>
#include <vector>

namespace Engine::Testing {

struct RagdollBone
{
    const char* name;
    int parent;     // index of the parent bone, -1 for the hips
    Vector3 joint;  // world position of the bone's origin (its joint) for a ragdoll standing at the origin
    Vector3 size;   // box size
    Vector3 centre; // box centre from the joint
    float mass;
};

inline const std::array<RagdollBone, 11>& RagdollBones()
{
    static const std::array<RagdollBone, 11> bones = {{
        {"Hips", -1, {0, 1.0f, 0}, {0.3f, 0.2f, 0.2f}, {0, 0, 0}, 3.0f},
        {"Spine", 0, {0, 1.1f, 0}, {0.3f, 0.4f, 0.2f}, {0, 0.2f, 0}, 3.0f},
        {"Head", 1, {0, 1.5f, 0}, {0.2f, 0.25f, 0.2f}, {0, 0.125f, 0}, 1.0f},
        {"LeftArm", 1, {-0.24f, 1.45f, 0}, {0.1f, 0.3f, 0.1f}, {0, -0.15f, 0}, 1.0f},
        {"LeftForeArm", 3, {-0.24f, 1.15f, 0}, {0.09f, 0.3f, 0.09f}, {0, -0.15f, 0}, 0.8f},
        {"RightArm", 1, {0.24f, 1.45f, 0}, {0.1f, 0.3f, 0.1f}, {0, -0.15f, 0}, 1.0f},
        {"RightForeArm", 5, {0.24f, 1.15f, 0}, {0.09f, 0.3f, 0.09f}, {0, -0.15f, 0}, 0.8f},
        {"LeftUpLeg", 0, {-0.1f, 0.9f, 0}, {0.12f, 0.4f, 0.12f}, {0, -0.2f, 0}, 2.0f},
        {"LeftLeg", 7, {-0.1f, 0.5f, 0}, {0.1f, 0.4f, 0.1f}, {0, -0.2f, 0}, 1.5f},
        {"RightUpLeg", 0, {0.1f, 0.9f, 0}, {0.12f, 0.4f, 0.12f}, {0, -0.2f, 0}, 2.0f},
        {"RightLeg", 9, {0.1f, 0.5f, 0}, {0.1f, 0.4f, 0.1f}, {0, -0.2f, 0}, 1.5f},
    }};
    return bones;
}

/// Builds a ragdoll with its hips near `position` (the feet 0.9 m below); bones are nested like a
/// skeleton. Returns the eleven bone objects, hips first.
inline std::vector<GameObject*> BuildRagdoll(Vector3 position, bool kinematic = false,
                                             Transform* parent = nullptr)
{
    const auto& bones = RagdollBones();
    std::vector<GameObject*> objects;
    Vector3 offset = position - bones[0].joint;
    for (const RagdollBone& bone : bones) {
        Transform* p = bone.parent < 0 ? parent : objects[bone.parent]->transform();
        GameObject* go = GameObject::Create(bone.name, p);
        go->transform()->SetPosition(bone.joint + offset);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize(bone.size);
        box->SetCenter(bone.centre);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetMass(bone.mass);
        rb->SetIsKinematic(kinematic);
        if (bone.parent >= 0) {
            auto* joint = go->AddComponent<CharacterJoint>();
            joint->SetAxis(Vector3::up());
            joint->SetSwingAxis(Vector3::right());
            joint->SetTwistLimits(-30.0f, 30.0f);
            joint->SetSwingLimits(40.0f, 30.0f);
            joint->SetConnectedBody(objects[bone.parent]->GetComponent<Rigidbody>());
        }
        objects.push_back(go);
    }
    return objects;
}

} // namespace Engine::Testing
