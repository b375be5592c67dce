#pragma once

#include "engine/base/Vector.h"

#include <optional>
#include <vector>

namespace Engine {
class Camera;
class GameObject;
} // namespace Engine

namespace Lumora::Sudsfire {

/// What a player sees on the screen that is worth a tap, read from what is drawn, never from game state
/// a player cannot see (health, stage counters).
///
/// It finds the game's own tappable types in the active scene, so new subclasses of HitPoint and
/// InteractableButtonBehaviour are seen without a hook:
/// - a **head**: the head part of a character enemy whose body is drawn in colour (not greyed as a ragdoll);
///   when the head is hidden, the first part of its body in view (trunk, then limbs);
/// - a **spot**: a plain hit point (a barrier's spot, a prop) with a target marker drawn on it;
/// - a **spout**: a fluid hit point whose stream is pouring;
/// - a **button**: a wall button whose cap still stands out.
/// A target counts only when its point lies on the screen in front of the camera and a ray from the camera
/// meets it (or nothing) before anything else.
class BotVision
{
public:
    enum class Kind
    {
        Head,
        Body, // an enemy whose head is hidden, by the first part of it in view
        Spot,
        Spout,
        Button
    };

    struct Target
    {
        Kind kind = Kind::Head;
        int id = 0;                          // instance id of the tappable component; stable while it lives
        Engine::Vector3 world;               // the point looked at
        Engine::Vector2 screen;              // where it is drawn, pixels, origin bottom left
        float distance = 0;                  // from the camera, metres
        Engine::GameObject* owner = nullptr; // the object a ray may meet for it (enemy root, spot, button)
    };

    /// Every target visible through `camera` now.
    static std::vector<Target> Look(const Engine::Camera& camera);
    /// Whether a ray from the camera through `world` meets something other than `owner` (or its children)
    /// first.
    static bool Occluded(const Engine::Camera& camera, Engine::Vector3 world,
                         const Engine::GameObject* owner);

    /// Where to tap so that the shot lands on `target`, as a player learns to aim: the tap's thick ray
    /// (the shooting cast) must meet the target first, and the straight flight from the gun's muzzle to
    /// the point it met must not end on anything else. Tries the target's point, then points beside and
    /// above it; nothing when no tap reaches it.
    static std::optional<Engine::Vector2> AimFor(const Engine::Camera& camera, const Target& target,
                                                 Engine::Vector3 muzzle);

    static const char* KindName(Kind kind);
};

} // namespace Lumora::Sudsfire
