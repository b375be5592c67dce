#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
struct MannequinDescription;
} // namespace Engine

namespace Lumora::Sudsfire {

/// The `enemy` commands of the content tool:
///
///     enemy build MODEL OUT   builds the humanoid model (a mannequin description, "models/mannequin"), gives
///                             it its ragdoll (a body, a box of the bone's own shape and a limited joint on
///                             every body-part bone), adds a CharacterEnemy, runs its builder and writes the
///                             enemy prefab to OUT (a path, or a content name such as
///                             "prefabs/enemies/enemy")
///     enemy bones MODEL       prints the names of the bones the builder maps
///
/// `args` are the words after "enemy". Returns the process exit code (2 for a usage error).
int RunEnemyTool(const std::vector<std::string>& args, std::FILE* out = stdout, std::FILE* err = stderr);

/// The ragdoll of a built model: on each of the eleven body-part bones a kinematic rigid body, a solid box
/// around the bone's shapes (and those of the plain bones below it up to the next body-part bone) and a
/// character joint to the nearest body-part bone above it. A second run changes nothing.
void AddRagdoll(Engine::GameObject& model, const Engine::MannequinDescription& description);

} // namespace Lumora::Sudsfire
