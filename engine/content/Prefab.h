#pragma once

#include "engine/content/ContentError.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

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
///       "children": [ {"name": "Trail", ...}, {"prefab": "prefabs/hat", "name": "Hat", "position": [0, 2,
///       0]} ]
///     }
///
/// Component entries name a registered type and give its fields; references inside the prefab are paths
/// from its root ("Rig/Left Hand IK"). Two children of one object never share a name, so that a path names
/// one object. No Awake runs before every field of the tree is read.
///
/// A child with "prefab" is a copy (a nested instance) of another prefab. Its name, active flag, pose,
/// layer and tag may be given, and it may change the fields of the components it brings:
///
///     {"prefab": "prefabs/enemy", "name": "Enemy 2",
///      "overrides": {"CharacterEnemy": {"hitsToKill": 3},            // a component of the instance's root
///                    "Gun Holder/GunBehaviour": {"target": "Body"},  // of the object at a path below it
///                    "Body/BoxCollider#1": {"isTrigger": true}},      // the second of a repeated type
///      "components": [ ... types the prefab does not have ... ],
///      "children": [ ... objects added below the instance's root ... ]}
///
/// References inside an override are paths from the nested instance's root ("Body" above is the instance's
/// Body); a path that starts with "/" is from the root of the file being read ("/Stage/Goal"). References in
/// "components" and "children" are from the file's root, as everywhere else. A "components" entry whose type
/// the prefab already has is an error: its fields belong under "overrides".
class Prefab
{
public:
    /// Builds the tree into a scene (the template scene for templates). `file` names the source in errors.
    static Result<GameObject*> Build(const nlohmann::json& json, Scene& scene, Transform* parent,
                                     const std::string& file);
    /// The JSON form of a live or template tree (the inverse of Build). A nested instance is written back as
    /// {"prefab": ..., "overrides": ...} with the fields that differ from its prefab, its added root
    /// components and its added children; one whose objects no longer match its prefab (an object removed,
    /// renamed, moved or given a component below its root) is written out in full instead.
    static nlohmann::json Write(const GameObject& root);
    /// A copy of a prefab template in the active scene (or under parent); null with an error log on failure.
    static GameObject* Spawn(std::string_view name, Transform* parent = nullptr);

    /// The prefab that an object is a nested instance of (null for other objects).
    static GameObject* SourceOf(const GameObject& object);
    /// The component fields of a nested instance that differ from its prefab, keyed as in "overrides".
    static nlohmann::json OverridesOf(const GameObject& instance);
    /// Rewrites numbers that hold a single-precision value in their shortest form (0.3 rather than
    /// 0.30000001192092896, 60 rather than 60.0), so that written content reads as it was authored.
    static void TidyNumbers(nlohmann::json& json);
};

/// Marks the root of a nested prefab instance with the prefab it copies. The loader adds it; content does not
/// name it.
class PrefabInstance : public Component
{
public:
    Ref<GameObject> prefab; // the template this object is a copy of; none once templates are unloaded
    void Fields(FieldVisitor& v) override;
};

} // namespace Engine
