// sudsfire-content census: does a tap on an enemy hit that enemy, and a tap beside it what the finger saw?
#include "app/TapCensus.h"

#include "app/LevelHarness.h"
#include "core/pool/Pool.h"
#include "engine/base/Random.h"
#include "engine/content/Assets.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/enemies/BodyHitPoint.h"
#include "game/enemies/CharacterEnemy.h"
#include "game/hits/HitPoint.h"
#include "game/hits/InteractableButtonBehaviour.h"
#include "game/hits/StickBehaviour.h"
#include "game/level/LevelController.h"
#include "game/level/LevelStage.h"
#include "game/level/LevelsDatabase.h"
#include "game/player/PlayerController.h"
#include "game/session/GameController.h"
#include "game/session/PhysicsHelper.h"
#include "game/shooting/GunBehaviour.h"
#include "game/shooting/GunData.h"
#include "game/shooting/ProjectileBehaviour.h"
#include "game/shooting/ShootingController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Lumora::Sudsfire {

using namespace Engine;

namespace {

constexpr float FRAME = 1.0f / 60.0f;
constexpr uint64_t CENSUS_SEED = 1;
constexpr int SETTLE_FRAMES = 10;      // after arriving at a stage, before the first tap
constexpr int MASK_STEP = 2;           // pixels between the rays that map what the camera shows
constexpr int TAPS_ON_ENEMY = 70;      // grid taps aimed at an enemy's own pixels
constexpr int TAPS_BESIDE = 45;        // grid taps aimed at what shows round it
constexpr size_t TAPS_PER_BATCH = 90;  // taps on one copy of the level, one a frame
constexpr float BESIDE_REACHES = 2.5f; // how far round an enemy the scenery is tapped, in finger reaches
constexpr float NEAR_SHARE = 0.8f;     // a tap this share of the reach from an enemy's pixels is a near miss
constexpr float FAR_SHARE = 1.25f;     // and one beyond this share is a tap on the scenery alone
constexpr int FLIGHT_FRAMES = 400;     // longer than a shot's lifetime
constexpr float END_BACK = 0.5f;       // metres back along the flight to find what a shot ended on
constexpr float END_SLACK = 0.15f;     // metres a shot may stop short of what it met
constexpr int MAX_LOOKED_THROUGH = 6;
// A fingertip on the glass, as a player's near miss is measured.
constexpr float FINGER_MM = 8.0f;
constexpr float FINGER_MAX_SHARE = 0.15f; // of the screen's shorter side

float FingerPixels()
{
    float dpi = Screen::dpi() > 0.0f ? Screen::dpi() : 160.0f;
    float shorter = static_cast<float>(std::min(Screen::width(), Screen::height()));
    return std::min(FINGER_MM / 25.4f * dpi, shorter * FINGER_MAX_SHARE);
}

bool LookedThrough(const Collider& c)
{
    const GameObject* o = c.gameObject();
    return o->GetComponent<StickBehaviour>() || o->CompareTag(PhysicsHelper::TAG_PLAYER) ||
           o->CompareTag(PhysicsHelper::TAG_GUN);
}

int ProjectileLayer()
{
    return LayerMask::NameToLayer(ShootingController::PROJECTILE_LAYER_NAME);
}

int SightMask()
{
    int mask = Physics::DEFAULT_RAYCAST_LAYERS;
    if (ProjectileLayer() >= 0) mask &= ~(1 << ProjectileLayer());
    return mask;
}

int ShotMask()
{
    if (ProjectileLayer() < 0) return Physics::DEFAULT_RAYCAST_LAYERS;
    unsigned mask = 0;
    for (int layer = 0; layer < 32; ++layer)
        if (!Physics::GetIgnoreLayerCollision(ProjectileLayer(), layer)) mask |= 1u << layer;
    return static_cast<int>(mask);
}

CharacterEnemy* EnemyOf(const Collider* c)
{
    if (!c || c->gameObject()->layer() != PhysicsHelper::LAYER_ENEMY) return nullptr;
    const BodyHitPoint* part = c->GetComponent<BodyHitPoint>();
    return part ? part->CharacterEnemy() : nullptr;
}

/// What a pixel shows: the first collider a thin ray from the camera meets (none: open sky).
Collider* Shown(const Camera& camera, Vector2 pixel, float* distance = nullptr)
{
    float travelled = 0.0f;
    Ray ray = camera.ScreenPointToRay(Vector3(pixel, 0.0f));
    Vector3 origin = ray.origin;
    float left = ShootingController::CAST_DISTANCE;
    for (int i = 0; i <= MAX_LOOKED_THROUGH; ++i) {
        RaycastHit hit;
        if (!Physics::Raycast(Ray(origin, ray.direction), hit, left, SightMask())) return nullptr;
        Collider* c = hit.collider.Get();
        if (c && !LookedThrough(*c)) {
            if (distance) *distance = travelled + hit.distance;
            return c;
        }
        float step = hit.distance + 0.01f;
        travelled += step;
        origin = origin + ray.direction * step;
        left -= step;
        if (left <= 0.0f) return nullptr;
    }
    return nullptr;
}

/// A living enemy that shows within `radius` pixels of a pixel (rings of rays a sixth of FingerPixels apart).
CharacterEnemy* EnemyWithin(const Camera& camera, Vector2 pixel, float radius)
{
    const float spacing = FingerPixels() / 6.0f;
    for (float r = spacing; r <= radius + 1e-3f; r += spacing) {
        int count = static_cast<int>(std::ceil(2.0f * 3.14159265f * r / spacing));
        for (int k = 0; k < count; ++k) {
            float angle = 2.0f * 3.14159265f * static_cast<float>(k) / static_cast<float>(count);
            CharacterEnemy* who =
                EnemyOf(Shown(camera, pixel + Vector2(std::cos(angle), std::sin(angle)) * r));
            if (who && !who->IsDead()) return who;
        }
    }
    return nullptr;
}

/// Where a shot ended, as the shot reported it on its way back to the pool.
struct ShotEnd
{
    int tap = -1;
    Ref<Collider> collider; // none: it flew its lifetime out without touching anything
};

/// Rides on every projectile of the player's gun: counts launches and, when the shot goes back to its pool,
/// finds what it is touching where it stopped (a shot is put back where it touched what ended it).
class CensusProbe : public Behaviour
{
public:
    int enables = 0; // launches seen by OnEnable
    int counted = 0; // launches the census has assigned to a tap
    int tap = -1;    // the tap of the flight under way
    int launchFrame = 0;
    std::vector<ShotEnd>* sink = nullptr;

    void OnEnable() override { ++enables; }
    void OnDisable() override
    {
        if (tap < 0 || !sink) return;
        ShotEnd end{tap, {}};
        float flown = static_cast<float>(Time::frameCount - launchFrame) * FRAME;
        if (flown < ProjectileBehaviour::LIFETIME - 2.0f * FRAME) end.collider = Touched();
        sink->push_back(end);
        tap = -1;
    }

private:
    Collider* Touched() const
    {
        const ProjectileBehaviour* shot = GetComponent<ProjectileBehaviour>();
        const SphereCollider* sphere = GetComponent<SphereCollider>();
        if (!shot || !sphere || shot->direction.sqrMagnitude() < 1e-8f) return nullptr;
        Vector3 scale = transform()->lossyScale();
        float radius = sphere->radius() * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        Vector3 dir = shot->direction.normalized();
        Vector3 end = transform()->position();
        const Rigidbody* own = GetComponent<Rigidbody>();
        // A step's contacts count from a little before touching, so the shot may stop short of what it met:
        // of what lies round where it stopped, the nearest. Sweeps back along the flight and in from the
        // six sides find it (a sweep does not report what its sphere starts in).
        Collider* best = nullptr;
        float bestGap = radius + END_SLACK;
        auto consider = [&](const Ray& sweep, float sweepRadius, float length) {
            for (const RaycastHit& hit : Physics::SphereCastAll(sweep, sweepRadius, length, ShotMask(),
                                                                QueryTriggerInteraction::Collide)) {
                Collider* c = hit.collider.Get();
                if (!c || c->attachedRigidbody() == own || LookedThrough(*c)) continue;
                float gap = (c->ClosestPoint(end) - end).magnitude();
                if (gap < bestGap) {
                    best = c;
                    bestGap = gap;
                }
            }
        };
        consider(Ray(end - dir * END_BACK, dir), radius, END_BACK + END_SLACK);
        const Vector3 sides[] = {Vector3::up(),    Vector3::down(),    Vector3::left(),
                                 Vector3::right(), Vector3::forward(), Vector3::back()};
        for (Vector3 side : sides)
            consider(Ray(end + side * END_BACK, -side), radius + END_SLACK, END_BACK);
        return best;
    }
};

enum class TapKind
{
    OnEnemy, // on the enemy's own pixels
    Near,    // beside it, within a fingertip
    Scenery, // beside it, farther than a fingertip
    Sky,     // open sky beside it, or scenery farther than a shot flies
};

struct PlannedTap
{
    Vector2 pixel;
    TapKind kind = TapKind::OnEnemy;
    int enemyIndex = -1;   // for OnEnemy and Near: the enemy's place in the stage's list
    std::string shownPath; // for Scenery: the object the pixel shows; for the others the enemy's
    bool prop = false;     // Scenery on a prop
    // Filled in as the census taps: each batch of taps plays on a freshly built copy of the level.
    Ref<CharacterEnemy> enemy;
    Ref<Collider> shown;
    bool fired = false;
    bool ended = false;
    bool good = false;
    bool skipped = false; // the pixel showed something else by the time of the tap
    std::string endedOn;  // what the shot ended on, for the list of misses
};

struct Tally
{
    int level = 0, stage = 0, enemies = 0;
    int onEnemy = 0, onEnemyHit = 0, near = 0, nearHit = 0, scenery = 0, sceneryHit = 0, sky = 0, skyShot = 0;
    int propTaps = 0, propHit = 0; // scenery taps on Interactable props and Environment pieces that are not
                                   // walls or floors (under PROP_SIZE across)
    void Add(const Tally& o)
    {
        enemies += o.enemies;
        onEnemy += o.onEnemy, onEnemyHit += o.onEnemyHit, near += o.near, nearHit += o.nearHit;
        scenery += o.scenery, sceneryHit += o.sceneryHit, sky += o.sky, skyShot += o.skyShot;
        propTaps += o.propTaps, propHit += o.propHit;
    }
};

constexpr float PROP_SIZE = 3.0f; // metres: a collider larger than this across is a wall or a floor

double Percent(int hits, int taps)
{
    return taps > 0 ? 100.0 * hits / taps : 100.0;
}

bool IsProp(const Collider& c)
{
    if (c.gameObject()->layer() == PhysicsHelper::LAYER_FLOOR) return false;
    Vector3 size = c.bounds().size();
    return std::max({size.x, size.y, size.z}) < PROP_SIZE;
}

bool SameThing(const Collider* a, const Collider* b)
{
    if (!a || !b) return false;
    if (a == b || a->gameObject() == b->gameObject()) return true;
    return a->attachedRigidbody() && a->attachedRigidbody() == b->attachedRigidbody();
}

/// The screen rectangle (pixels, clipped) that an enemy's body parts cover, or false when none shows.
bool ScreenRect(const Camera& camera, const CharacterEnemy& enemy, Rect& out)
{
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Ref<BodyHitPoint>& part : enemy.BodyParts()) {
        const Collider* c = part ? part->ObjectCollider() : nullptr;
        if (!c || !c->enabled()) continue;
        Bounds b = c->bounds();
        for (int k = 0; k < 8; ++k) {
            Vector3 corner =
                b.center + Vector3((k & 1) ? b.extents.x : -b.extents.x, (k & 2) ? b.extents.y : -b.extents.y,
                                   (k & 4) ? b.extents.z : -b.extents.z);
            Vector3 s = camera.WorldToScreenPoint(corner);
            if (s.z <= camera.nearClipPlane) continue;
            x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
        }
    }
    if (x1 < x0) return false;
    out = Rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

/// Grid taps round one enemy: on its pixels, and on what shows round it out to BESIDE_REACHES fingertips.
void PlanAround(const Camera& camera, const LevelStage& stage, CharacterEnemy& enemy, float reach,
                float range, std::set<std::pair<int, int>>& taken, std::vector<PlannedTap>& taps)
{
    Rect body;
    if (!ScreenRect(camera, enemy, body)) return;
    const float margin = reach * BESIDE_REACHES;
    const int width = Screen::width(), height = Screen::height();
    int x0 = std::max(0, static_cast<int>(body.x - margin)),
        y0 = std::max(0, static_cast<int>(body.y - margin));
    int x1 = std::min(width - 1, static_cast<int>(body.x + body.width + margin));
    int y1 = std::min(height - 1, static_cast<int>(body.y + body.height + margin));
    if (x1 <= x0 || y1 <= y0) return;
    const int columns = (x1 - x0) / MASK_STEP + 1, rows = (y1 - y0) / MASK_STEP + 1;

    struct Cell
    {
        Collider* shown;
        CharacterEnemy* enemy;
        float distance;
    };
    std::vector<Cell> cells(static_cast<size_t>(columns) * rows);
    std::vector<std::pair<int, int>> enemyCells; // any living enemy's, for the distances
    int own = 0, other = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            Vector2 pixel(static_cast<float>(x0 + c * MASK_STEP) + 0.5f,
                          static_cast<float>(y0 + r * MASK_STEP) + 0.5f);
            float distance = 0.0f;
            Collider* shown = Shown(camera, pixel, &distance);
            CharacterEnemy* who = EnemyOf(shown);
            if (who && who->IsDead()) who = nullptr;
            // Beyond the shot's reach the scenery is as good as sky: the shot flies off and is gone.
            if (!who && distance > range) shown = nullptr;
            cells[static_cast<size_t>(r) * columns + c] = {shown, who, distance};
            if (who) enemyCells.push_back({c, r});
            if (who == &enemy)
                ++own;
            else if (!who)
                ++other;
        }
    if (own == 0) return;
    const int ownStride = std::max(1, static_cast<int>(std::lround(std::sqrt(own / double(TAPS_ON_ENEMY)))));
    const int besideStride =
        std::max(1, static_cast<int>(std::lround(std::sqrt(other / double(TAPS_BESIDE * 3)))));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const Cell& cell = cells[static_cast<size_t>(r) * columns + c];
            int px = x0 + c * MASK_STEP, py = y0 + r * MASK_STEP;
            Vector2 pixel(static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f);
            PlannedTap tap;
            tap.pixel = pixel;
            if (cell.enemy == &enemy) {
                if (c % ownStride || r % ownStride) continue;
                tap.kind = TapKind::OnEnemy;
            } else if (!cell.enemy) {
                if (c % besideStride || r % besideStride) continue;
                // The nearest enemy pixel decides whether a finger there covers an enemy.
                float best = 1e9f;
                CharacterEnemy* nearest = nullptr;
                for (const auto& [ec, er] : enemyCells) {
                    float d = std::hypot(static_cast<float>((ec - c) * MASK_STEP),
                                         static_cast<float>((er - r) * MASK_STEP));
                    if (d < best) {
                        best = d;
                        nearest = cells[static_cast<size_t>(er) * columns + ec].enemy;
                    }
                }
                if (best <= reach * NEAR_SHARE) {
                    if (nearest != &enemy) continue; // its own census takes it
                    tap.kind = TapKind::Near;
                } else if (best >= reach * FAR_SHARE + MASK_STEP) {
                    tap.kind = cell.shown ? TapKind::Scenery : TapKind::Sky;
                    if (cell.shown) {
                        tap.shownPath = cell.shown->transform()->GetPath();
                        tap.prop = IsProp(*cell.shown);
                    }
                } else {
                    continue;
                }
            } else {
                continue;
            }
            if (!taken.insert({px, py}).second) continue;
            for (size_t i = 0; i < stage.Enemies().size(); ++i)
                if (stage.Enemies()[i].Get() == &enemy) tap.enemyIndex = static_cast<int>(i);
            if (tap.kind == TapKind::OnEnemy || tap.kind == TapKind::Near)
                tap.shownPath = enemy.gameObject()->name;
            taps.push_back(tap);
        }
}

bool SamePath(const Collider* ended, const PlannedTap& tap)
{
    if (!ended) return false;
    if (ended->transform()->GetPath() == tap.shownPath) return true;
    const Collider* shown = tap.shown.Get();
    return SameThing(ended, shown);
}

/// Whether a shot that ended on `ended` (none: on nothing) went where the tap should send it.
bool Good(const PlannedTap& tap, const Collider* ended)
{
    switch (tap.kind) {
    case TapKind::OnEnemy:
    case TapKind::Near:
        return ended && tap.enemy && EnemyOf(ended) == tap.enemy.Get();
    case TapKind::Scenery:
        return SamePath(ended, tap);
    case TapKind::Sky:
        return tap.fired;
    }
    return false;
}

const char* KindName(TapKind kind)
{
    switch (kind) {
    case TapKind::OnEnemy:
        return "enemy";
    case TapKind::Near:
        return "near";
    case TapKind::Scenery:
        return "scenery";
    case TapKind::Sky:
        return "sky";
    }
    return "?";
}

std::string Describe(const Collider* c)
{
    if (!c) return "nothing";
    if (CharacterEnemy* e = EnemyOf(c))
        return "enemy '" + e->gameObject()->name + "' " + c->gameObject()->name;
    return "'" + c->gameObject()->name + "' (" + LayerMask::LayerToName(c->gameObject()->layer()) + ")";
}

/// The stage (from 0) in play, with hits refused; once settled.
LevelStage* ArriveAt(int level, int stageIndex)
{
    LevelStage* stage = LevelHarness::ArriveAt(level, stageIndex, 0);
    if (LevelController* controller = LevelController::instance.Get())
        if (GameObject* root = controller->levelRoot.Get()) LevelHarness::RefuseHits(*root);
    for (int i = 0; i < SETTLE_FRAMES; ++i)
        Application::Step(FRAME);
    return stage;
}

/// Taps a stage of a level and tallies where the shots went. The taps go in batches of TAPS_PER_BATCH, each
/// on a fresh copy of the level, so that they all meet the stage as the player arriving there does.
Tally CensusStage(int level, int stageIndex, bool verbose)
{
    Tally tally;
    LevelStage* stage = ArriveAt(level, stageIndex);
    ShootingController* shooting = ShootingController::shootingController.Get();
    Camera* camera = shooting ? shooting->fpsCamera.Get() : nullptr;
    GunBehaviour* gun = shooting ? shooting->gunBehaviour.Get() : nullptr;
    Pool* pool = gun && gun->data ? gun->data->BulletsPool() : nullptr;
    if (!stage || !camera || !pool) {
        std::fprintf(stderr, "census: level %d, stage %d: no stage, or the player has no camera or gun\n",
                     level, stageIndex + 1);
        return tally;
    }

    const float reach = FingerPixels();
    std::set<std::pair<int, int>> taken;
    std::vector<PlannedTap> taps;
    for (const Ref<BaseEnemy>& e : stage->Enemies()) {
        auto* enemy = dynamic_cast<CharacterEnemy*>(e.Get());
        if (!enemy || enemy->IsDead() || !enemy->gameObject()->activeInHierarchy()) continue;
        ++tally.enemies;
        PlanAround(*camera, *stage, *enemy, reach, gun->data->bulletSpeed * ProjectileBehaviour::LIFETIME,
                   taken, taps);
    }

    std::vector<ShotEnd> ends;
    auto attachProbes = [&] {
        for (const auto& o : pool->PooledObjects()) {
            GameObject* object = o.Get();
            if (!object) continue;
            CensusProbe* probe = object->GetComponent<CensusProbe>();
            if (!probe) {
                probe = object->AddComponent<CensusProbe>();
                // Added to a shot already launched: OnEnable just counted that launch.
                if (!object->activeInHierarchy()) probe->enables = 0;
            }
            probe->sink = &ends;
        }
    };
    auto forgetFlights = [&] {
        for (const auto& o : pool->PooledObjects())
            if (CensusProbe* probe = o ? o->GetComponent<CensusProbe>() : nullptr) {
                probe->tap = -1;
                probe->counted = probe->enables;
            }
        ends.clear();
    };

    for (size_t first = 0; first < taps.size(); first += TAPS_PER_BATCH) {
        const size_t last = std::min(taps.size(), first + TAPS_PER_BATCH);
        if (first > 0) stage = ArriveAt(level, stageIndex);
        GameObject* root = LevelController::instance ? LevelController::instance->levelRoot.Get() : nullptr;
        if (!stage || !root) break;
        // This copy's enemies and scenery.
        std::map<std::string, Collider*> byPath;
        for (Collider* c : root->GetComponentsInChildren<Collider>(true))
            byPath.emplace(c->transform()->GetPath(), c);
        for (size_t i = first; i < last; ++i) {
            PlannedTap& tap = taps[i];
            if (tap.enemyIndex >= 0 && tap.enemyIndex < static_cast<int>(stage->Enemies().size()))
                tap.enemy = dynamic_cast<CharacterEnemy*>(stage->Enemies()[tap.enemyIndex].Get());
            auto found = byPath.find(tap.shownPath);
            if (found != byPath.end()) tap.shown = found->second;
        }
        attachProbes();
        forgetFlights();

        size_t next = first;
        int waited = 0;
        while (waited < FLIGHT_FRAMES) {
            LevelHarness::RefuseHits(*root);
            int pending = -1;
            while (next < last && pending < 0) {
                PlannedTap& tap = taps[next];
                // What the pixel shows now: enemies breathe and aim.
                Collider* shown = Shown(*camera, tap.pixel);
                CharacterEnemy* who = EnemyOf(shown);
                bool still = tap.kind == TapKind::OnEnemy   ? who && who == tap.enemy.Get()
                             : tap.kind == TapKind::Scenery ? SamePath(shown, tap)
                                                            : who == nullptr;
                // And the enemies still as near, or as far.
                if (still && tap.kind == TapKind::Near)
                    still = EnemyWithin(*camera, tap.pixel, reach * NEAR_SHARE) == tap.enemy.Get();
                if (still && (tap.kind == TapKind::Scenery || tap.kind == TapKind::Sky))
                    still = !EnemyWithin(*camera, tap.pixel, reach * FAR_SHARE);
                if (still)
                    pending = static_cast<int>(next);
                else
                    tap.skipped = true;
                ++next;
            }
            if (pending >= 0) Input::InjectTap(taps[pending].pixel);
            Application::Step(FRAME);

            attachProbes();
            bool inFlight = false;
            for (const auto& o : pool->PooledObjects()) {
                CensusProbe* probe = o ? o->GetComponent<CensusProbe>() : nullptr;
                if (!probe) continue;
                if (probe->enables > probe->counted) {
                    probe->counted = probe->enables;
                    probe->launchFrame = Time::frameCount;
                    probe->tap = -1;
                    if (pending >= 0) {
                        taps[pending].fired = true;
                        // A shot at the sky answers the tap by being fired.
                        if (taps[pending].kind != TapKind::Sky) probe->tap = pending;
                    }
                }
                if (probe->tap >= 0) inFlight = true;
            }
            for (const ShotEnd& end : ends) {
                if (end.tap < 0 || taps[end.tap].ended) continue;
                PlannedTap& tap = taps[end.tap];
                tap.ended = true;
                tap.good = Good(tap, end.collider.Get());
                if (verbose && !tap.good) tap.endedOn = Describe(end.collider.Get());
            }
            ends.clear();
            if (next >= last && !inFlight) break;
            if (next >= last) ++waited;
        }
        forgetFlights();
    }

    for (PlannedTap& tap : taps) {
        if (tap.skipped) continue;
        if (tap.kind == TapKind::Sky) tap.good = tap.fired;
        if (!tap.ended && tap.kind != TapKind::Sky && verbose) tap.endedOn = "nothing (still flying)";
        const int good = tap.good ? 1 : 0;
        switch (tap.kind) {
        case TapKind::OnEnemy:
            ++tally.onEnemy, tally.onEnemyHit += good;
            break;
        case TapKind::Near:
            ++tally.near, tally.nearHit += good;
            break;
        case TapKind::Scenery:
            ++tally.scenery, tally.sceneryHit += good;
            if (tap.prop) ++tally.propTaps, tally.propHit += good;
            break;
        case TapKind::Sky:
            ++tally.sky, tally.skyShot += good;
            break;
        }
        if (verbose && !tap.good)
            std::printf("  miss: %s tap at (%.0f, %.0f) on %s ended on %s%s\n", KindName(tap.kind),
                        tap.pixel.x, tap.pixel.y, tap.kind == TapKind::Sky ? "sky" : tap.shownPath.c_str(),
                        tap.endedOn.c_str(), tap.fired ? "" : " (no shot fired)");
    }
    return tally;
}

bool ParseLevels(const std::vector<std::string>& args, int count, std::vector<int>& levels, bool& verbose,
                 std::string& error)
{
    std::vector<std::string> numbers;
    for (const std::string& arg : args) {
        if (arg == "-v" || arg == "--misses") {
            verbose = true;
            continue;
        }
        // --screen WxH@DPI: the taps on another screen.
        if (arg.rfind("--screen=", 0) == 0) {
            int w = 0, h = 0;
            float dpi = 0;
            if (std::sscanf(arg.c_str() + 9, "%dx%d@%f", &w, &h, &dpi) != 3 || w < 16 || h < 16 ||
                w > 16384 || h > 16384 || dpi < 10 || dpi > 2000) {
                error = "'" + arg + "': wants --screen=WIDTHxHEIGHT@DPI, as --screen=1080x1920@420";
                return false;
            }
            Screen::Override(w, h, dpi);
            continue;
        }
        numbers.push_back(arg);
    }
    return LevelHarness::ParseLevelList(numbers, count, levels, error);
}

void PrintRow(const char* label, const Tally& t)
{
    std::printf("%-11s %7d | %5d %5d %6.1f%% | %5d %5d | %5d %5d %6.1f%% | %5d %5d | %5d %5d\n", label,
                t.enemies, t.onEnemy, t.onEnemyHit, Percent(t.onEnemyHit, t.onEnemy), t.near, t.nearHit,
                t.scenery, t.sceneryHit, Percent(t.sceneryHit, t.scenery), t.propTaps, t.propHit, t.sky,
                t.skyShot);
}

} // namespace

int RunTapCensus(const std::vector<std::string>& args)
{
    auto database = Assets::Load<LevelsDatabase>("databases/levels");
    if (!database) {
        std::fprintf(stderr, "sudsfire-content census: %s\n", database.error().ToString().c_str());
        return 1;
    }
    const int count = static_cast<int>(database.value()->Levels().size());
    std::vector<int> levels;
    bool verbose = false;
    std::string error;
    if (!ParseLevels(args, count, levels, verbose, error)) {
        std::fprintf(stderr, "sudsfire-content census: %s\n", error.c_str());
        return 2;
    }
    auto started = std::chrono::steady_clock::now();

    Application::headless = true;
    LevelHarness harness("sudsfire-census", levels.front());
    // The same taps meet the same enemies on every run.
    Random::InitState(CENSUS_SEED);
    const bool ready = harness.Start();
    int code = 0;
    if (!ready) {
        std::fprintf(stderr, "sudsfire-content census: the game did not reach its menu\n");
        code = 1;
    }
    std::printf("census: %d x %d px at %.0f dpi, a fingertip %.0f px; taps that end where they should:\n",
                Screen::width(), Screen::height(), Screen::dpi(), FingerPixels());
    std::printf("%-11s %7s | %-19s | %-11s | %-19s | %-11s | %-11s\n", "", "enemies", "on enemy", "near miss",
                "scenery", "props", "sky");
    std::printf("%-11s %7s | %5s %5s %7s | %5s %5s | %5s %5s %7s | %5s %5s | %5s %5s\n", "level.stage", "",
                "taps", "hit", "%", "taps", "hit", "taps", "hit", "%", "taps", "hit", "taps", "shot");
    Tally total;
    bool below = false;
    for (int level : levels) {
        if (code) break;
        LevelController* controller = LevelController::instance.Get();
        const LevelData* data = controller && controller->levelsDatabase
                                    ? controller->levelsDatabase->GetLevel(level - 1)
                                    : nullptr;
        const int stages = data ? static_cast<int>(data->Stages().size()) : 0;
        for (int s = 0; s < stages; ++s) {
            Tally t = CensusStage(level, s, verbose);
            t.level = level;
            t.stage = s + 1;
            char label[32];
            std::snprintf(label, sizeof(label), "%d.%d", level, s + 1);
            PrintRow(label, t);
            std::fflush(stdout);
            total.Add(t);
        }
    }
    if (code == 0) {
        PrintRow("total", total);
        below = Percent(total.onEnemyHit, total.onEnemy) < CENSUS_PASS * 100.0 ||
                Percent(total.sceneryHit, total.scenery) < CENSUS_PASS * 100.0;
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("census: %zu levels, %d frames, in %.1f s: %s\n", levels.size(), Time::frameCount,
                    seconds, below ? "below the mark" : "passed");
        if (below) code = 1;
    }
    return code;
}

} // namespace Lumora::Sudsfire
