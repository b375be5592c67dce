#pragma once

#include "engine/content/ContentError.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Engine {

class GameObject;
class Scene;
class Transform;

/// Prefabs: trees of objects described in JSON.
///
///     {
///       "name": "Projectile", "active": true, "layer": "Interactable", "tag": "Untagged",
///       "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
///       "components": [ {"type": "SphereCollider", "radius": 0.1, "isTrigger": true} ],
///       "children": [ {"name": "Trail", ...}, {"prefab": "prefabs/hat", "name": "Hat", "position": [0, 2, 0]} ]
///     }
///
/// Component entries name a registered type and give its fields; references inside the prefab are paths
/// from its root ("Rig/Left Hand IK"). A child with "prefab" is a copy of another prefab (name, active flag,
/// pose, layer and tag may be overridden). No Awake runs before every field of the tree is read.
class Prefab
{
public:
    /// Builds the tree into a scene (the template scene for templates). `file` names the source in errors.
    static Result<GameObject*> Build(const nlohmann::json& json, Scene& scene, Transform* parent,
                                     const std::string& file);
    /// The JSON form of a live or template tree (the inverse of Build).
    static nlohmann::json Write(const GameObject& root);
    /// A copy of a prefab template in the active scene (or under parent); null with an error log on failure.
    static GameObject* Spawn(std::string_view name, Transform* parent = nullptr);
};

} // namespace Engine
