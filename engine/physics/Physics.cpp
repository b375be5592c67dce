/*
 * Static front end of the one physics world: queries, settings and collision filters all end in
 * PhysicsWorld::Get(). The query overloads funnel into one form per kind of cast, where the
 * trigger option is resolved to a plain bool. Settings from content or code pass through
 * ApplySettings, which checks them completely before it changes layer names, the collision matrix
 * and the world's values. Validate runs the same check while an asset is being read, so both
 * routes refuse the same mistakes.
 */
#include "engine/physics/Physics.h"

#include "engine/content/Assets.h"
#include "engine/content/Registry.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

namespace Engine {

using Internal::PhysicsWorld;

REGISTER_DATA_ASSET(PhysicsSettings);
// The world reads its layers and collision matrix from here when it starts.
REQUIRE_ASSET(PhysicsSettings, "physics");

namespace {
bool UseTriggers(QueryTriggerInteraction q)
{
    // Read at the time of the query, so a change of the global flag counts from the next cast on.
    if (q == QueryTriggerInteraction::UseGlobal) return PhysicsWorld::Get().queriesHitTriggers;
    return q == QueryTriggerInteraction::Collide;
}
} // namespace

Transform* RaycastHit::transform() const
{
    return collider ? collider->transform() : nullptr;
}
Rigidbody* RaycastHit::rigidbody() const
{
    // Null for a hit without a collider and also for static geometry, so callers must check it
    // even after a successful query.
    return collider ? collider->attachedRigidbody() : nullptr;
}

void PhysicsSettings::Fields(FieldVisitor& v)
{
    v("layers", layers, {"Layers", nullptr, "names of layers 0..31"});
    v("ignoredCollisions", ignoredCollisions, {"Layers", nullptr, "pairs of layer names that never meet"});
    v("gravity", gravity, {"World", nullptr, "metres per second squared"});
    v("queriesHitTriggers", queriesHitTriggers, {"World", nullptr, nullptr});
    v("sleepLinearThreshold", sleepLinearThreshold,
      {.group = "Sleeping", .help = "metres per second", .min = 0});
    v("sleepAngularThreshold", sleepAngularThreshold,
      {.group = "Sleeping", .help = "radians per second", .min = 0});
    v("sleepTime", sleepTime, {.group = "Sleeping", .help = "seconds below both thresholds", .min = 0});
    v("freezeTime", freezeTime,
      {.group = "Sleeping", .help = "seconds at rest before a group of bodies is frozen; 0 never", .min = 0});
    v("solverIterations", solverIterations, {.group = "World", .min = 1});
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers)
{
    return PhysicsWorld::Get().Raycast(ray, hit, maxDistance, layerMask, UseTriggers(triggers));
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers)
{
    // The hit is thrown away; the cast itself is the same as in the full overload.
    RaycastHit hit;
    return Raycast(ray, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers)
{
    return Raycast(Ray(origin, direction), hit, maxDistance, layerMask, triggers);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                         QueryTriggerInteraction triggers)
{
    return PhysicsWorld::Get().SphereCast(ray, radius, hit, maxDistance, layerMask, UseTriggers(triggers));
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         int layerMask, QueryTriggerInteraction triggers)
{
    return SphereCast(Ray(origin, direction), radius, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Ray& ray, float radius, float maxDistance, int layerMask,
                                               QueryTriggerInteraction triggers)
{
    return PhysicsWorld::Get().SphereCastAll(ray, radius, maxDistance, layerMask, UseTriggers(triggers));
}

std::optional<ContentError> Physics::LoadSettings(const std::string& assetName)
{
    auto loaded = Assets::Load<PhysicsSettings>(assetName);
    if (!loaded) return loaded.error();
    // CheckSettings fills in a path and a message but knows no file, so the file is added here.
    // For "physics" that is the path of "physics.json". Errors from the load itself are returned
    // unchanged.
    if (auto error = ApplySettings(*loaded.value())) {
        error->file = Assets::PathOf(assetName + ".json").string();
        return error;
    }
    return std::nullopt;
}

namespace {
// Declared ahead because Validate and ApplySettings use it before its definition further down.
std::optional<ContentError> CheckSettings(const PhysicsSettings& s);
} // namespace

void PhysicsSettings::Validate(ReadContext& ctx) const
{
    if (auto error = CheckSettings(*this)) {
        // Replaces the reader's path with that of the offending entry, for example
        // "ignoredCollisions[2][0]". CheckSettings stops at the first problem, so one error is
        // reported at a time.
        ctx.path = {error->path};
        ctx.Fail(error->message);
    }
}

std::optional<ContentError> Physics::ApplySettings(const PhysicsSettings& s)
{
    // Must stay first. A refusal here leaves names, matrix and world untouched, and the code below
    // relies on what was checked: at most 32 layers, and pairs of exactly two names that both
    // exist.
    if (auto error = CheckSettings(s)) return error;
    std::vector<std::pair<int, int>> ignored;
    for (const auto& pair : s.ignoredCollisions) {
        int a = -1, b = -1;
        for (size_t i = 0; i < s.layers.size(); ++i) {
            // The a < 0 test keeps the first match, as indexOf does in CheckSettings. With layers
            // "Ground", "Player", "Debris", the pair "Debris", "Player" becomes (2, 1). Neither
            // index can still be -1 after the check.
            if (a < 0 && s.layers[i] == pair[0]) a = static_cast<int>(i);
            if (b < 0 && s.layers[i] == pair[1]) b = static_cast<int>(i);
        }
        ignored.emplace_back(a, b);
    }
    // Writes all 32 names, so none survive from earlier settings: with three layers given, 3 to 31
    // become unnamed.
    for (int i = 0; i < 32; ++i)
        LayerMask::SetLayerName(i, i < static_cast<int>(s.layers.size()) ? s.layers[i] : "");
    PhysicsWorld& w = PhysicsWorld::Get();
    // Everything collides again before the ignored pairs are switched off; the other way round
    // this loop would undo them. It also drops whatever IgnoreLayerCollision set earlier. The loop
    // passes a <= b while an ignored pair may be (2, 1), so SetLayerCollision has to treat both
    // orders alike.
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b)
            w.SetLayerCollision(a, b, true);
    for (auto [a, b] : ignored)
        w.SetLayerCollision(a, b, false);
    w.SetGravity(s.gravity);
    w.queriesHitTriggers = s.queriesHitTriggers;
    w.SetSleeping(s.sleepLinearThreshold, s.sleepAngularThreshold, s.sleepTime);
    w.SetSolverIterations(s.solverIterations);
    w.SetFreezeTime(s.freezeTime);
    return std::nullopt;
}

namespace {
std::optional<ContentError> CheckSettings(const PhysicsSettings& s)
{
    auto fail = [](std::string path, std::string message) {
        ContentError e;
        e.path = std::move(path);
        e.message = std::move(message);
        return e;
    };
    if (s.layers.size() > 32)
        return fail("layers", "at most 32 layers, got " + std::to_string(s.layers.size()));
    // Compares each name with those before it, so the later use is the one reported: "A", "B", "A"
    // fails at layers[2]. Empty names may repeat, since they mark unnamed layers.
    for (size_t i = 0; i < s.layers.size(); ++i)
        for (size_t k = 0; k < i; ++k)
            if (!s.layers[i].empty() && s.layers[i] == s.layers[k])
                return fail("layers[" + std::to_string(i) + "]",
                            "layer name '" + s.layers[i] + "' is used twice");
    auto indexOf = [&](const std::string& name) -> int {
        for (size_t i = 0; i < s.layers.size(); ++i)
            if (s.layers[i] == name) return static_cast<int>(i);
        return -1;
    };
    for (size_t i = 0; i < s.ignoredCollisions.size(); ++i) {
        const auto& pair = s.ignoredCollisions[i];
        std::string path = "ignoredCollisions[" + std::to_string(i) + "]";
        // Has to come before pair[0] and pair[1] are read, as content can hold a list of any
        // length here.
        if (pair.size() != 2) return fail(path, "expected two layer names");
        if (indexOf(pair[0]) < 0) return fail(path + "[0]", "no layer named '" + pair[0] + "'");
        if (indexOf(pair[1]) < 0) return fail(path + "[1]", "no layer named '" + pair[1] + "'");
    }
    // Written as !(x >= 0) rather than x < 0 so that NaN is refused too: every ordered comparison
    // with NaN is false.
    if (!(s.sleepLinearThreshold >= 0.0f) || !(s.sleepAngularThreshold >= 0.0f) || !(s.sleepTime >= 0.0f) ||
        !(s.freezeTime >= 0.0f))
        return fail("sleepLinearThreshold", "sleeping thresholds and time must not be negative");
    return std::nullopt;
}
} // namespace

Vector3 Physics::gravity()
{
    return PhysicsWorld::Get().gravity();
}
void Physics::SetGravity(Vector3 g)
{
    // Goes to the world and not into a PhysicsSettings, so the next ApplySettings overwrites it.
    PhysicsWorld::Get().SetGravity(g);
}
bool Physics::queriesHitTriggers()
{
    return PhysicsWorld::Get().queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool value)
{
    // Changes what UseGlobal means; queries that pass Ignore or Collide are not affected.
    PhysicsWorld::Get().queriesHitTriggers = value;
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore)
{
    // Inverted because the world's matrix records which layers do collide.
    PhysicsWorld::Get().SetLayerCollision(layerA, layerB, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB)
{
    // A layer outside 0..31, such as -1 or 32, counts as not ignored, and the world is not asked.
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
    return !PhysicsWorld::Get().LayersCollide(layerA, layerB);
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore)
{
    // Here ignore is passed on as it is, unlike in the layer version above, which inverts it.
    Internal::PhysicsWorld::Get().IgnoreCollision(a, b, ignore);
}

bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b)
{
    return Internal::PhysicsWorld::Get().IgnoresCollision(a, b);
}

uint64_t Physics::QueryCount()
{
    return Internal::PhysicsWorld::Get().QueryCount();
}

} // namespace Engine
