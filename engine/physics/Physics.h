#pragma once

#include "engine/base/Math.h"
#include "engine/content/ContentError.h"
#include "engine/content/FieldVisitor.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class Collider;
class Rigidbody;
class Transform;

/// Whether a query meets trigger colliders.
enum class QueryTriggerInteraction
{
    UseGlobal, // as Physics::queriesHitTriggers says (default true)
    Ignore,
    Collide,
};

/// The first thing a query met.
struct RaycastHit
{
    Vector3 point;         // world point on the collider's surface
    Vector3 normal;        // world surface normal there, unit length
    float distance = 0.0f; // metres along the ray (for a sphere cast: how far the sphere travelled)
    Ref<Collider> collider;

    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

/// The physics settings in content ("physics.json"): layer names, the collision matrix and the world.
struct PhysicsSettings
{
    /// Names of layers 0..31 in order; "" leaves a layer unnamed. Layer 2 is the ignore-raycast layer.
    std::vector<std::string> layers;
    /// Pairs of layer names that do not collide (and do not trigger each other).
    std::vector<std::vector<std::string>> ignoredCollisions;
    Vector3 gravity{0.0f, -9.81f, 0.0f}; // metres per second squared
    bool queriesHitTriggers = true;
    /// A body goes to sleep once its speed stays below these for sleepTime seconds (its whole group of
    /// touching or jointed bodies must agree). Metres per second, radians per second, seconds.
    float sleepLinearThreshold = 0.12f;
    float sleepAngularThreshold = 0.25f;
    float sleepTime = 1.0f;
    /// Seconds a group of jointed bodies (a dead ragdoll) stays at rest, or asleep, before it is frozen: out
    /// of the simulation, where it is, until something moving meets it, a trigger enters it or code pushes
    /// it. 0 never freezes.
    float freezeTime = 0.0f;
    /// Solver passes per step (more: stiffer joints and stacks).
    int solverIterations = 10;

    void Fields(FieldVisitor& v);
    /// The rules across fields (names used twice, pairs naming no layer), so that loading the file fails on
    /// them and names it, before any prefab is read against its layers.
    void Validate(ReadContext& ctx) const;
};

/// Queries and settings of the physics world. Main thread only.
class Physics
{
public:
    /// Every layer except the ignore-raycast layer.
    static constexpr int DEFAULT_RAYCAST_LAYERS = ~(1 << LayerMask::IGNORE_RAYCAST_LAYER);
    static constexpr float INFINITY_DISTANCE = std::numeric_limits<float>::infinity();

    /// The first collider along the ray within maxDistance, on a layer in layerMask. A ray that starts
    /// inside a collider does not meet it.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = INFINITY_DISTANCE,
                        int layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = INFINITY_DISTANCE,
                        int layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = INFINITY_DISTANCE, int layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Sweeps a sphere of `radius` along the ray: the first collider it touches within maxDistance, so a
    /// collider whose surface passes within `radius` of the ray is met. Colliders the sphere already
    /// overlaps at the ray's origin are not reported.
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit,
                           float maxDistance = INFINITY_DISTANCE, int layerMask = DEFAULT_RAYCAST_LAYERS,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = INFINITY_DISTANCE, int layerMask = DEFAULT_RAYCAST_LAYERS,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every collider the swept sphere touches within maxDistance, nearest first (equal distances in the
    /// colliders' creation order), each once where the sphere first touches it. As SphereCast, colliders
    /// the sphere already overlaps at the origin are not reported.
    static std::vector<RaycastHit>
    SphereCastAll(const Ray& ray, float radius, float maxDistance = INFINITY_DISTANCE,
                  int layerMask = DEFAULT_RAYCAST_LAYERS,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// Loads layer names, the collision matrix and the world settings from content ("physics" is
    /// content/physics.json). Bad content leaves the current settings and returns the reason (nothing on
    /// success). Done once automatically when the physics world starts; call it early when layer names are
    /// needed before any physics component exists.
    static std::optional<ContentError> LoadSettings(const std::string& assetName = "physics");
    /// Lets lookups of layers by name (LayerMask::NameToLayer, prefab "layer" names) load the layer names
    /// of the physics settings first. Whoever starts the engine calls it once, before loading content.
    static void RegisterLayerNames();
    /// Applies settings made by code. Unknown layer names in ignoredCollisions are an error.
    static std::optional<ContentError> ApplySettings(const PhysicsSettings& settings);

    static Vector3 gravity();
    static void SetGravity(Vector3 metresPerSecondSquared);
    /// Whether queries with UseGlobal meet triggers. Default true.
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);

    /// The collision matrix: colliders on layers a and b neither collide nor trigger each other.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    /// Two colliders stop meeting each other (no contacts, no trigger calls), or meet again. It holds for as
    /// long as both exist, disabled or not.
    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider& a, const Collider& b);

    /// Ray and sphere casts made so far in the process (diagnostics: who looks how often).
    static uint64_t QueryCount();
};

} // namespace Engine

REGISTER_ENUM_NAMES(Engine::QueryTriggerInteraction, "UseGlobal", "Ignore", "Collide")
