#pragma once

#include <string>

namespace Lumora::Sudsfire {

/// The physics layers and tags every gameplay class uses. Layer numbers are looked up by name once, from the
/// engine's layer table (content/physics.json), by the first Init; the tags are fixed.
class PhysicsHelper
{
public:
    static inline int LAYER_INTERACTABLE =
        -1; // guns and loose props; projectiles act on it, foam sticks to it
    static inline int LAYER_ENVIRONMENT = -1; // static level geometry; sticky parts glue to it
    static inline int LAYER_FLOOR = -1;
    static inline int LAYER_ENEMY = -1; // body parts of character enemies
    static inline int LAYER_DEFAULT = -1;

    static constexpr const char* TAG_ENEMY = "Enemy";
    static constexpr const char* TAG_GUN = "Gun";
    static constexpr const char* TAG_PLAYER = "Player";

    /// Looks the layers up (once per process). A layer name the project does not define stops the game
    /// through Application::Fail, naming the layer.
    static void Init();
    /// Forgets the lookup (the engine's reset calls it).
    static void Reset();

private:
    static int Lookup(const std::string& name);
    static inline bool isInitialised = false;
};

} // namespace Lumora::Sudsfire
