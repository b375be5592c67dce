#include "game/level/TravelClearance.h"

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/enemies/CharacterEnemy.h"
#include "game/level/LevelController.h"
#include "game/level/LevelStage.h"
#include "game/level/LevelsDatabase.h"
#include "game/player/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Lumora::Sudsfire {

using namespace Engine;

namespace {

// Poses measured per physics step of travel (the step's end and points between): at 3 m/s a step is 6 cm.
constexpr int SAMPLES_PER_STEP = 2;
// Poses measured while the avatar settles into the next start point's facing.
constexpr int ARRIVAL_SAMPLES = 4;
// A travel longer than this many steps is cut short (bad content must not hang the check).
constexpr int MAX_STEPS = 200000;
// Golden-section passes along the body's core: the nearest point to within a micrometre.
constexpr int SEARCH_PASSES = 32;

struct Obstacle
{
    const Collider* collider = nullptr;
    Bounds bounds;
    std::string name;
};

struct Pose
{
    Vector3 position;
    Quaternion rotation;
};

/// Metres from a point to a collider's surface; negative inside a box (the depth to its nearest face). Inside
/// a sphere or capsule it is 0.
float SignedDistance(const Collider& collider, Vector3 p)
{
    const auto* box = dynamic_cast<const BoxCollider*>(&collider);
    if (!box) return (collider.ClosestPoint(p) - p).magnitude();
    const Transform* t = collider.transform();
    const Matrix4x4& m = t->localToWorldMatrix();
    Vector3 local = Quaternion::Inverse(t->rotation()) * (p - m.MultiplyPoint3x4(collider.center()));
    Vector3 half = Vector3::Scale(box->size(), m.lossyScale()) * 0.5f;
    // Per axis: how far outside the slab (negative: inside it).
    Vector3 q(std::fabs(local.x) - std::fabs(half.x), std::fabs(local.y) - std::fabs(half.y),
              std::fabs(local.z) - std::fabs(half.z));
    Vector3 outside(std::max(q.x, 0.0f), std::max(q.y, 0.0f), std::max(q.z, 0.0f));
    return outside.magnitude() + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
}

/// The least signed distance from the segment a-b to the collider. Distance to a convex shape is convex along
/// a line, so a golden-section search finds it.
float SegmentDistance(const Collider& collider, Vector3 a, Vector3 b)
{
    constexpr float RATIO = 0.618034f;
    float lo = 0.0f, hi = 1.0f;
    float x1 = hi - RATIO * (hi - lo), x2 = lo + RATIO * (hi - lo);
    float f1 = SignedDistance(collider, Vector3::LerpUnclamped(a, b, x1));
    float f2 = SignedDistance(collider, Vector3::LerpUnclamped(a, b, x2));
    for (int i = 0; i < SEARCH_PASSES; ++i) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - RATIO * (hi - lo);
            f1 = SignedDistance(collider, Vector3::LerpUnclamped(a, b, x1));
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + RATIO * (hi - lo);
            f2 = SignedDistance(collider, Vector3::LerpUnclamped(a, b, x2));
        }
    }
    float ends = std::min(SignedDistance(collider, a), SignedDistance(collider, b));
    return std::min(ends, std::min(f1, f2));
}

std::string PathBelow(const Transform* t, const Transform* root)
{
    std::string path;
    for (; t && t != root; t = t->parent())
        path = path.empty() ? t->gameObject()->name : t->gameObject()->name + "/" + path;
    return path;
}

/// Active as the level would be, whatever the (inactive) root says.
bool ActiveBelow(const Transform* t, const Transform* root)
{
    for (; t && t != root; t = t->parent())
        if (!t->gameObject()->activeSelf()) return false;
    return true;
}

/// The solid colliders the avatar may meet once the first `cleared` stages are cleared: everything but
/// character enemies (they move) and the obstacles of those stages (dead by then).
std::vector<Obstacle> ObstaclesOf(const std::vector<Ref<LevelStage>>& stages, int cleared,
                                  const Transform* root)
{
    std::vector<Obstacle> result;
    for (int s = 0; s < static_cast<int>(stages.size()); ++s) {
        if (!stages[s]) continue;
        for (const Collider* c : stages[s]->gameObject()->GetComponentsInChildren<Collider>(true)) {
            if (c->isTrigger() || !c->enabled() || !ActiveBelow(c->transform(), root)) continue;
            if (c->GetComponentInParent<CharacterEnemy>()) continue;
            if (s < cleared && c->GetComponentInParent<BaseEnemy>()) continue;
            result.push_back({c, c->bounds(), PathBelow(c->transform(), root)});
        }
    }
    return result;
}

/// Measures poses of the body against a set of obstacles and keeps the closest approach.
class Sweep
{
public:
    Sweep(const TravelBody& body, const std::vector<Obstacle>& obstacles, TravelClearance& result)
        : body(body), obstacles(obstacles), result(result)
    {}

    void Measure(const Pose& pose, float travelled)
    {
        Vector3 a = pose.position + pose.rotation * body.bottom;
        Vector3 b = pose.position + pose.rotation * body.top;
        Bounds reach;
        reach.SetMinMax(Vector3::Min(a, b), Vector3::Max(a, b));
        float margin = body.radius + TravelClearanceCheck::SEARCH_RANGE;
        reach.extents = reach.extents + Vector3(margin, margin, margin);
        for (const Obstacle& o : obstacles) {
            if (!reach.Intersects(o.bounds)) continue;
            float clearance = SegmentDistance(*o.collider, a, b) - body.radius;
            if (clearance > TravelClearanceCheck::SEARCH_RANGE || clearance >= result.clearance) continue;
            result.clearance = clearance;
            result.collider = o.name;
            result.position = pose.position;
            result.travelled = travelled;
        }
    }

private:
    const TravelBody& body;
    const std::vector<Obstacle>& obstacles;
    TravelClearance& result;
};

/// Walks the avatar along a smoothed path as its physics steps do, measuring every step (and between steps),
/// then the settle into the end's facing.
void Travel(const TravelBody& body, const std::vector<Vector3>& path, Pose start, Quaternion endRotation,
            Sweep& sweep)
{
    sweep.Measure(start, 0.0f);
    std::vector<TravelPose> poses =
        TravelClearanceCheck::Walk(path, start.position, start.rotation, body.movementSpeed);
    for (size_t i = 1; i < poses.size(); ++i) {
        const TravelPose& before = poses[i - 1];
        const TravelPose& after = poses[i];
        for (int k = 1; k <= SAMPLES_PER_STEP; ++k) {
            float f = static_cast<float>(k) / SAMPLES_PER_STEP;
            Pose between{Vector3::Lerp(before.position, after.position, f),
                         Quaternion::Lerp(before.rotation, after.rotation, f)};
            sweep.Measure(between, before.travelled + (after.travelled - before.travelled) * f);
        }
    }
    if (path.empty()) return;
    Pose settled{poses.back().position, poses.back().rotation};
    for (int k = 1; k <= ARRIVAL_SAMPLES; ++k) {
        float f = static_cast<float>(k) / ARRIVAL_SAMPLES;
        Pose between{Vector3::Lerp(settled.position, path.back(), f),
                     Quaternion::Lerp(settled.rotation, endRotation, f)};
        sweep.Measure(between, poses.back().travelled);
    }
}

/// A level's stands and travels; `alone` adds a travel from the last stage to its next-stage anchor.
void MeasureLevel(const LevelData& level, int levelNumber, bool alone, const TravelBody& body,
                  std::vector<TravelClearance>& out)
{
    GameObject* root = GameObject::Create("[Travel Check]");
    root->SetActive(false);
    std::vector<Ref<LevelStage>> stages = LevelController::BuildStages(level, *root->transform());
    const int count = static_cast<int>(stages.size());
    for (int s = 0; s < count; ++s) {
        LevelStage* stage = stages[s].Get();
        Transform* start = stage ? stage->PlayerStartPosition() : nullptr;
        if (!start) continue;
        Pose pose{start->position(), start->rotation()};

        TravelClearance standing;
        standing.level = levelNumber;
        standing.fromStage = standing.toStage = s + 1;
        standing.stage = stage->gameObject()->name;
        std::vector<Obstacle> here = ObstaclesOf(stages, s, root->transform());
        Sweep(body, here, standing).Measure(pose, 0.0f);
        out.push_back(standing);

        const Transform* end = nullptr;
        if (s + 1 < count)
            end = stages[s + 1] ? stages[s + 1]->PlayerStartPosition() : nullptr;
        else if (alone)
            end = stage->NextStagePosition();
        if (!end) continue;
        TravelClearance travel = standing;
        travel.toStage = s + 2;
        std::vector<Obstacle> onTheWay = ObstaclesOf(stages, s + 1, root->transform());
        Sweep sweep(body, onTheWay, travel);
        Travel(body, LevelController::TravelPath(*stage, end), pose, end->rotation(), sweep);
        out.push_back(travel);
    }
    Object::DestroyImmediate(root);
}

} // namespace

std::optional<TravelBody> TravelBody::FromPrefab(const GameObject& player, std::string& error)
{
    TravelBody body;
    const auto* controller = player.GetComponent<PlayerController>();
    if (!controller) {
        error = "the player has no PlayerController";
        return std::nullopt;
    }
    body.movementSpeed = controller->movementSpeed;

    const CapsuleCollider* capsule = nullptr;
    for (const CapsuleCollider* c : player.GetComponents<CapsuleCollider>())
        if (!c->isTrigger()) {
            capsule = c;
            break;
        }
    if (!capsule || capsule->direction() != CapsuleCollider::Direction::Y) {
        error = "the player has no solid upright CapsuleCollider on its root";
        return std::nullopt;
    }
    float coreHalf = std::max(capsule->height() * 0.5f - capsule->radius(), 0.0f);
    body.radius = capsule->radius();
    body.bottom = capsule->center() - Vector3(0, coreHalf, 0) + Vector3(0, FOOT_ROOM, 0);

    const Camera* camera = player.GetComponentInChildren<Camera>(true);
    if (!camera) {
        error = "the player has no Camera";
        return std::nullopt;
    }
    const Transform* root = player.transform();
    body.top = root->InverseTransformPoint(camera->transform()->position());
    // The near plane's corners, for a screen no wider than it is tall.
    float halfHeight = camera->nearClipPlane * std::tan(camera->fieldOfView * 0.5f * Mathf::Deg2Rad);
    float corner = std::sqrt(camera->nearClipPlane * camera->nearClipPlane + 2.0f * halfHeight * halfHeight);
    body.radius = std::max(body.radius, corner);
    return body;
}

std::string TravelClearance::Describe() const
{
    char where[160];
    std::string stages = IsStanding()
                             ? "standing at stage " + std::to_string(fromStage)
                             : "stage " + std::to_string(fromStage) + " -> " + std::to_string(toStage);
    std::string text = level > 0 ? "level " + std::to_string(level) + ", " + stages + ": "
                                 : stage + (IsStanding() ? ", standing at its start: " : " -> its anchor: ");
    if (clearance == NOTHING_NEAR) {
        std::snprintf(where, sizeof where, "nothing within %.1f m", TravelClearanceCheck::SEARCH_RANGE);
        return text + where;
    }
    std::snprintf(where, sizeof where, "' at %.2f m, %.1f m along, feet at (%.2f, %.2f, %.2f)", clearance,
                  travelled, position.x, position.y, position.z);
    return text + "'" + collider + where;
}

std::vector<TravelClearance> TravelClearanceCheck::Measure(const LevelsDatabase& levels,
                                                           const TravelBody& body)
{
    std::vector<TravelClearance> out;
    for (size_t i = 0; i < levels.Levels().size(); ++i)
        MeasureLevel(levels.Levels()[i], static_cast<int>(i) + 1, false, body, out);
    return out;
}

std::vector<TravelPose> TravelClearanceCheck::Walk(const std::vector<Vector3>& path, Vector3 position,
                                                   Quaternion rotation, float speed)
{
    std::vector<TravelPose> poses{{position, rotation, 0.0f}};
    const float step = speed * Time::fixedDeltaTime;
    float travelled = 0.0f;
    int next = 1;
    for (int i = 0; i < MAX_STEPS && next < static_cast<int>(path.size()); ++i) {
        travelled += PlayerController::TravelStep(position, rotation, path[next], step).magnitude();
        poses.push_back({position, rotation, travelled});
        if (Vector3::Distance(position, path[next]) < PlayerController::POINT_REACHED) ++next;
    }
    return poses;
}

std::vector<TravelClearance> TravelClearanceCheck::MeasureStage(GameObject& stageTemplate,
                                                                const TravelBody& body)
{
    LevelData level;
    level.stages = {&stageTemplate};
    std::vector<TravelClearance> out;
    MeasureLevel(level, 0, true, body, out);
    return out;
}

} // namespace Lumora::Sudsfire
