#pragma once

#include "engine/animation/Avatar.h"
#include "engine/base/Math.h"
#include "engine/content/ContentError.h"
#include "engine/content/FieldVisitor.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject;
class Transform;

/// One rigid piece of the body, carried by its bone.
struct MannequinShape
{
    std::string generator = "capsule"; // box, roundedBox, sphere, capsule, cylinder
    Vector3 size{0.1f, 0.1f, 0.1f};    // metres (box, roundedBox)
    float radius = 0.05f;              // metres (sphere, capsule, cylinder; corner radius of roundedBox)
    float height = 0.2f;               // metres, caps included (capsule, cylinder)
    Vector3 position;                  // centre in the bone's space
    Quaternion rotation;               // in the bone's space (content: Euler degrees)
    Color color = Color::white();

    void Fields(FieldVisitor& v)
    {
        v("generator", generator);
        v("size", size, FieldMeta::Range(0));
        v("radius", radius, FieldMeta::Range(0));
        v("height", height, FieldMeta::Range(0));
        v("position", position);
        v("rotation", rotation);
        v("color", color);
    }
};

/// A bone of the mannequin's skeleton at rest.
struct MannequinBone
{
    std::string name;
    std::string parent;  // an earlier bone; empty: the model's root
    std::string human;   // its humanoid role (a HumanBodyBones name), empty for none
    Vector3 position;    // rest position in the parent's space, metres
    Quaternion rotation; // rest rotation in the parent's space (content: Euler degrees)
    std::vector<MannequinShape> shapes;

    void Fields(FieldVisitor& v)
    {
        v("name", name);
        v("parent", parent);
        v("human", human);
        v("position", position);
        v("rotation", rotation);
        v("shapes", shapes);
    }
};

/// The humanoid model as content ("models/mannequin"): bone names, rest pose and segment shapes. The same
/// file is the model's avatar (`Assets::Get<Avatar>("models/mannequin")`).
struct MannequinDescription
{
    std::string name = "Mannequin"; // name of the built root object
    std::vector<MannequinBone> bones;
    /// The bones that start each arm of the first-person view (their chains are copied), e.g. the shoulders.
    std::vector<std::string> firstPersonArms;
    /// Where the arms' roots sit relative to the object they are built under (the camera), metres.
    Vector3 firstPersonOffset{0, -0.3f, 0};

    void Fields(FieldVisitor& v)
    {
        v("name", name);
        v("bones", bones);
        v("firstPersonArms", firstPersonArms);
        v("firstPersonOffset", firstPersonOffset);
    }

    /// Empty message when the bones form one tree with unique names, parents before children and known roles.
    ContentError Validate() const;
    int FindBone(std::string_view boneName) const;
};

/// Builds the humanoid model from its description: a root object with an `Animator` (and the avatar), the
/// bone transforms below it in the rest pose, and a "Body" child whose `SkinnedMeshRenderer` draws the
/// segment shapes rigidly bound to their bones (one mesh and material shared by every model of a description;
/// grey-out and tints go through the renderer's property block).
class Mannequin
{
public:
    /// Builds the model from a content description ("models/mannequin") under parent (null: scene root).
    static Result<GameObject*> Build(std::string_view contentName = "models/mannequin",
                                     Transform* parent = nullptr);
    /// Builds from a description already loaded. avatar: the bone map to give the animator (may be null).
    static Result<GameObject*> Build(const MannequinDescription& description, Avatar* avatar,
                                     Transform* parent = nullptr);
    /// The player's arms for the first-person view: copies of the arm chains named in `firstPersonArms`, with
    /// their shapes, under a root "First Person Arms" at `firstPersonOffset` below parent (the camera), with
    /// an `Animator` so arm clips of the same bone names play on them.
    static Result<GameObject*> BuildFirstPersonArms(const MannequinDescription& description,
                                                    Transform* parent);

    /// The body's mesh as a generated-mesh description ({"generator": "merge", "parts": [...]}) in the model
    /// root's space at rest. Each part's "bone" indexes `bones` in the order given (rigid skinning).
    static nlohmann::json MeshDescription(const MannequinDescription& description,
                                          const std::vector<std::string>& bones);
};

} // namespace Engine
