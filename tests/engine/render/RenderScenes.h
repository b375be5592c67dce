/*
 * Builds ready-made scene content in code, from a single material or camera up to a full room of
 * characters, foam and particles. The small makers create a game object, place it, attach a
 * component and return that component, while the scene keeps the object. MakeHumanoid lays out
 * bones first and then derives one mesh from where they stand, so bone order ties skeleton and
 * mesh together. BuildShowcaseScene combines these makers, sharing meshes and materials between
 * repeated objects and putting per-character differences in property blocks. It returns nothing,
 * and its result is the objects now present in the scene.
 */
#pragma once

// Scene pieces shared by the render tests and the render benchmark.
#include "engine/base/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::Testing {

inline std::shared_ptr<Material> MakeMaterial(Color color, ShaderType shader = ShaderType::Lit)
{
    auto m = std::make_shared<Material>(shader);
    m->color = color;
    return m;
}

/// A camera at `position` looking at `target`.
inline Camera* MakeCamera(Vector3 position, Vector3 target, float fov = 60.0f)
{
    // The position has to be set before LookAt, because the rotation is worked out from where the
    // camera stands at that moment.
    GameObject* go = GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    go->transform()->SetPosition(position);
    go->transform()->LookAt(target);
    Camera* camera = go->AddComponent<Camera>();
    camera->fieldOfView = fov;
    return camera;
}

// Mesh and material are shared pointers, so one pair can serve many objects. The position goes
// through SetPosition, not SetLocalPosition as for the bones below, so it is a world position even
// when a parent is given.
inline MeshRenderer* MakeMeshObject(const std::string& name, std::shared_ptr<Mesh> mesh,
                                    std::shared_ptr<Material> material, Vector3 position,
                                    Transform* parent = nullptr)
{
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetPosition(position);
    MeshRenderer* r = go->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->SetSharedMaterial(std::move(material));
    return r;
}

/// A simple humanoid: 12 bone transforms and one skinned mesh of rounded parts, each part bound to its bone.
/// The skeleton root is the returned renderer's object; bones are its descendants.
inline SkinnedMeshRenderer* MakeHumanoid(const std::string& name, Vector3 position,
                                         std::shared_ptr<Material> material)
{
    struct BoneDef
    {
        const char* name;
        int parent;
        Vector3 local; // position relative to the parent bone
    };
    // A parent index must be smaller than the entry's own index, because the loop below reads
    // bones[b.parent] while it is still filling the list. Offsets add up along the chain: the head
    // stands 1.0 + 0.18 + 0.22 + 0.32 = 1.72 above the root. The part list below and the arm pose
    // in BuildShowcaseScene use these indices as plain numbers, so reordering the table means
    // changing them too.
    static const BoneDef BONES[] = {
        {"Hips", -1, {0, 1.0f, 0}},
        {"Spine", 0, {0, 0.18f, 0}},
        {"Chest", 1, {0, 0.22f, 0}},
        {"Head", 2, {0, 0.32f, 0}},
        {"LeftUpperArm", 2, {-0.24f, 0.16f, 0}},
        {"LeftLowerArm", 4, {0, -0.3f, 0}},
        {"RightUpperArm", 2, {0.24f, 0.16f, 0}},
        {"RightLowerArm", 6, {0, -0.3f, 0}},
        {"LeftUpperLeg", 0, {-0.11f, -0.06f, 0}},
        {"LeftLowerLeg", 8, {0, -0.44f, 0}},
        {"RightUpperLeg", 0, {0.11f, -0.06f, 0}},
        {"RightLowerLeg", 10, {0, -0.44f, 0}},
    };
    GameObject* root = GameObject::Create(name);
    root->transform()->SetPosition(position);
    std::vector<Transform*> bones;
    for (const BoneDef& b : BONES) {
        Transform* parent = b.parent < 0 ? root->transform() : bones[b.parent];
        GameObject* bone = GameObject::Create(b.name, parent);
        bone->transform()->SetLocalPosition(b.local);
        bones.push_back(bone->transform());
    }
    // Parts in the root's space, at the bind pose.
    auto at = [&](int bone, Vector3 offset) {
        // Going back through the root's inverse takes the requested world position out again, so
        // the mesh is the same wherever the humanoid is placed. The bones have no rotation yet, so
        // the offset can be added along the root's axes.
        return root->transform()->InverseTransformPoint(bones[bone]->position()) + offset;
    };
    MeshBuilder builder;
    // One index both places the part and binds it. For bone 9, the left lower leg, the bone is at
    // height 1.0 - 0.06 - 0.44 = 0.5, and the offset of -0.2 puts the part's origin at 0.3.
    auto add = [&](const Mesh& part, int bone, Vector3 offset, Color tint = Color::white()) {
        builder.AddMesh(part, Matrix4x4::Translate(at(bone, offset)), tint, bone);
    };
    Mesh limb = MeshBuilder::Capsule(0.065f, 0.36f, 12, 3);
    Mesh leg = MeshBuilder::Capsule(0.085f, 0.5f, 12, 3);
    add(MeshBuilder::RoundedBox({0.34f, 0.26f, 0.2f}, 0.07f, 2), 0, {0, 0.06f, 0});
    add(MeshBuilder::RoundedBox({0.36f, 0.3f, 0.21f}, 0.08f, 2), 1, {0, 0.12f, 0});
    add(MeshBuilder::RoundedBox({0.44f, 0.24f, 0.23f}, 0.09f, 2), 2, {0, 0.06f, 0});
    add(MeshBuilder::Sphere(0.15f, 16, 10), 3, {0, 0.08f, 0}, Color(1.0f, 0.85f, 0.7f));
    add(limb, 4, {0, -0.14f, 0});
    add(limb, 5, {0, -0.14f, 0}, Color(1.0f, 0.85f, 0.7f));
    add(limb, 6, {0, -0.14f, 0});
    add(limb, 7, {0, -0.14f, 0}, Color(1.0f, 0.85f, 0.7f));
    add(leg, 8, {0, -0.2f, 0}, Color(0.35f, 0.4f, 0.55f));
    add(leg, 9, {0, -0.2f, 0}, Color(0.35f, 0.4f, 0.55f));
    add(leg, 10, {0, -0.2f, 0}, Color(0.35f, 0.4f, 0.55f));
    add(leg, 11, {0, -0.2f, 0}, Color(0.35f, 0.4f, 0.55f));
    auto mesh = std::make_shared<Mesh>(builder.Build("Humanoid"));

    SkinnedMeshRenderer* r = root->AddComponent<SkinnedMeshRenderer>();
    r->sharedMesh = mesh;
    // Filled in table order, so position n here is the bone that AddMesh was given as n.
    for (Transform* b : bones)
        r->bones.push_back(b);
    r->rootBone = bones[0];
    r->SetSharedMaterial(std::move(material));
    return r;
}

} // namespace Engine::Testing

namespace Engine::Testing {

/// Counts of the showcase scene (also the render benchmark's frame).
struct ShowcaseCounts
{
    // Placed five to a row, so ten make two rows.
    int humanoids = 10;
    // Spread over blobs of about 30 parts, so 300 make ten blobs.
    int foamParts = 300;
    int particles = 50;
};

/// A level-like scene: floor and walls, a row of humanoid enemies, blobs of foam parts, a splash of
/// particles, a camera looking down the room.
inline void BuildShowcaseScene(const ShowcaseCounts& counts = {})
{
    Camera* camera = MakeCamera({0, 3.2f, -7.5f}, {0, 1.0f, 3.0f}, 60.0f);
    camera->backgroundColor = Color(0.74f, 0.82f, 0.9f);
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(50, -35, 0));
    sun->AddComponent<Light>();

    auto floor = MakeMaterial(Color(0.79f, 0.72f, 0.6f));
    auto wall = MakeMaterial(Color(0.9f, 0.86f, 0.8f));
    MakeMeshObject("Floor", std::make_shared<Mesh>(MeshBuilder::Plane(40, 120, 1)), floor, {0, 0, 40});
    auto wallMesh = std::make_shared<Mesh>(MeshBuilder::Box({0.5f, 4, 120}));
    MakeMeshObject("Left Wall", wallMesh, wall, {-5.5f, 2, 40});
    MakeMeshObject("Right Wall", wallMesh, wall, {5.5f, 2, 40});
    auto crate = std::make_shared<Mesh>(MeshBuilder::RoundedBox({1, 1, 1}, 0.08f, 3));
    MakeMeshObject("Crate", crate, MakeMaterial(Color(0.62f, 0.42f, 0.25f)), {-3.2f, 0.5f, 4});
    MakeMeshObject("Crate", crate, MakeMaterial(Color(0.62f, 0.42f, 0.25f)), {3.4f, 0.5f, 9});

    const Color shirts[] = {
        {0.9f, 0.35f, 0.2f}, {0.25f, 0.6f, 0.9f}, {0.3f, 0.75f, 0.35f}, {0.85f, 0.7f, 0.2f}};
    // All humanoids share this one white material. Their shirt colours go into property blocks, so
    // changing one character does not recolour the others.
    auto body = MakeMaterial(Color::white());
    for (int i = 0; i < counts.humanoids; ++i) {
        // Columns run from -3.2 to 3.2 in steps of 1.6, and rows are 4 apart. For i = 7 this gives
        // x = 2 * 1.6 - 3.2 = 0 and z = 2.5 + 4 = 6.5.
        float x = (i % 5) * 1.6f - 3.2f;
        float z = 2.5f + (i / 5) * 4.0f;
        SkinnedMeshRenderer* h = MakeHumanoid("Enemy", {x, 0, z}, body);
        // Turned to face the camera, which looks towards positive z.
        h->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
        MaterialPropertyBlock block;
        block.SetColor(ShaderProperty::Color, shirts[i % 4]);
        if (i == 2) block.SetFloat(ShaderProperty::Grayscale, 1); // a dead one
        h->SetPropertyBlock(block);
        // Raise the right arm of some so the skinning shows.
        if (i % 3 == 0) h->bones[6]->SetLocalRotation(Quaternion::Euler(0, 0, 120));
    }

    auto foam = std::make_shared<Mesh>(MeshBuilder::Sphere(0.5f, 12, 8));
    auto foamMaterial = MakeMaterial(Color(0.96f, 0.97f, 1.0f));
    foamMaterial->glossiness = 0.65f;
    // The lower limit of 1 matters for fewer than 30 parts, where the division gives 0 and the
    // modulo below would divide by zero.
    int blobs = std::max(1, counts.foamParts / 30);
    for (int i = 0; i < counts.foamParts; ++i) {
        int blob = i % blobs;
        // Uses the same grid as the humanoids, shifted a little towards the camera, so a blob
        // hangs at the chest of the humanoid with the same index. Blob 7 is centred at (0, 1.4,
        // 6.15), in front of humanoid 7 at z = 6.5.
        Vector3 centre((blob % 5) * 1.6f - 3.2f, 1.1f + (blob % 2) * 0.3f, 2.4f + (blob / 5) * 4.0f - 0.25f);
        // Every part draws from Random for its offset and again for its scale, so the exact layout
        // depends on the generator's state when this function is called.
        Vector3 offset = Random::insideUnitSphere() * 0.28f;
        MeshRenderer* part = MakeMeshObject("Foam Part", foam, foamMaterial, centre + offset);
        part->transform()->SetLocalScale(Vector3::one() * Random::Range(0.09f, 0.16f));
    }

    GameObject* splash = GameObject::Create("FoamSplash");
    splash->transform()->SetPosition({0.8f, 1.6f, 1.5f});
    ParticleSystem* ps = splash->AddComponent<ParticleSystem>();
    ParticleSystemSettings& s = ps->settings();
    s.looping = false;
    s.duration = 2;
    // With no steady emission, the burst below is the only source of particles.
    s.rateOverTime = 0;
    s.startLifetime = {5, 5};
    s.startSpeed = {0.6f, 1.6f};
    s.startSize = {0.08f, 0.2f};
    s.shape = ParticleShapeType::Sphere;
    s.shapeRadius = 0.2f;
    s.simulationSpace = ParticleSimulationSpace::World;
    s.bursts = {{0, counts.particles, counts.particles, 1, 0.01f, 1}};
    ps->Play();
    // Moves the effect on so that a first frame shows it already spread out. At speeds of 0.6 to
    // 1.6, 0.2 s carries a particle about 0.12 to 0.32, and the lifetime of 5 s keeps the whole
    // burst alive.
    ps->Simulate(0.2f);
}

} // namespace Engine::Testing
