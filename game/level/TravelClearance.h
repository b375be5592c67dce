#pragma once

#include "engine/base/Math.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Lumora::Sudsfire {

struct LevelsDatabase;

/// The player's body as the travel check sweeps it, in the avatar's own space: a capsule whose core runs from
/// just above the feet up to the camera, so that neither the body nor the camera's near plane may pass
/// through level geometry. The soles are left out so that the floor under the avatar does not count.
struct TravelBody
{
    static constexpr float FOOT_ROOM =
        0.1f; // metres of the solid capsule's foot left out (floors, low steps)

    float radius = 0.35f;                   // metres
    Engine::Vector3 bottom = {0, 0.45f, 0}; // lower end of the core segment
    Engine::Vector3 top = {0, 1.6f, 0};     // upper end of the core segment: the camera
    float movementSpeed = 3;                // world units per second

    /// From the player prefab: the radius of its solid capsule (raised to reach the corners of the camera's
    /// near plane), the capsule's lower core end plus FOOT_ROOM, the camera's position and the
    /// PlayerController's speed. Nothing, with the reason in `error`, when one of them is missing.
    static std::optional<TravelBody> FromPrefab(const Engine::GameObject& player, std::string& error);
};

/// The closest approach of the player's body to level geometry on one travel between two stages, or while
/// it stands at a stage's start point.
struct TravelClearance
{
    static constexpr float NOTHING_NEAR = std::numeric_limits<float>::infinity();

    int level = 0;     // from 1, as the game page shows it; 0 for a stage template measured alone
    int fromStage = 0; // from 1
    int toStage = 0;   // from 1; equal to fromStage for the avatar standing at the stage's start point
    std::string stage; // the name of the stage left (or stood at): "Office Sleepers"
    /// Metres between the body's surface and the nearest collider; negative: the body is that deep inside it.
    /// NOTHING_NEAR when no collider came within SEARCH_RANGE.
    float clearance = NOTHING_NEAR;
    std::string collider;     // the nearest collider's object, by path below the level: "Office Armed/Shelf"
    Engine::Vector3 position; // where the avatar's feet were at the closest approach
    float travelled = 0;      // metres along the travel at that point

    bool IsStanding() const { return fromStage == toStage; }
    /// One line: "level 5, stage 1 -> 2: 'Office Sleepers/Far Wall Left' at -0.31 m, 13.9 m along, feet at
    /// (0.93, 0.00, 13.62)"; a stage alone is named instead of the level: "Office Sleepers -> its anchor:
    /// ...".
    std::string Describe() const;
};

/// The avatar's pose after a physics step of its travel, and how far it had come.
struct TravelPose
{
    Engine::Vector3 position;
    Engine::Quaternion rotation;
    float travelled = 0; // metres
};

/// Sweeps the body along every travel of every level as the game moves the avatar (the smoothed path from
/// each stage to the next, in physics steps of the body's speed, turning into its way, then settling to the
/// next start point's facing), and stands it at every stage's start point, against the level's solid
/// colliders placed as the game places its stages. Character enemies move and are left out; obstacles of a
/// stage count until the player leaves it (they are dead by then).
class TravelClearanceCheck
{
public:
    /// A body that keeps this much room (metres) to every collider is clear.
    static constexpr float MINIMUM_CLEARANCE = 0.05f;
    /// Colliders farther than this (metres) from the body are not measured.
    static constexpr float SEARCH_RANGE = 1.0f;

    /// One entry per level and stage (standing) and per travel between consecutive stages, in play order.
    /// Builds each level in the active scene under an inactive root (nothing wakes) and destroys it again.
    static std::vector<TravelClearance> Measure(const LevelsDatabase& levels, const TravelBody& body);
    /// The poses of the avatar along a smoothed path as its physics steps move it at `speed` (metres a
    /// second), from a start pose: the start, then one per step until the path's last point is reached.
    static std::vector<TravelPose> Walk(const std::vector<Engine::Vector3>& path, Engine::Vector3 position,
                                        Engine::Quaternion rotation, float speed);
    /// A stage template alone: standing at its start point, then the travel along its path to its next-stage
    /// anchor (where a next stage would start). Two entries, level 0.
    static std::vector<TravelClearance> MeasureStage(Engine::GameObject& stageTemplate,
                                                     const TravelBody& body);
};

} // namespace Lumora::Sudsfire
