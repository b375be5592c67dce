// sudsfire-content check: the gameplay faults of stages and levels that the files cannot show.
#include "app/StageCheck.h"

#include "app/LevelHarness.h"
#include "app/TapReach.h"
#include "engine/base/Random.h"
#include "engine/content/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/enemies/BodyHitPoint.h"
#include "game/enemies/CharacterEnemy.h"
#include "game/level/LevelController.h"
#include "game/level/LevelStage.h"
#include "game/level/LevelsDatabase.h"
#include "game/level/TravelClearance.h"
#include "game/player/PlayerController.h"
#include "game/props/FluidObstacle.h"
#include "game/session/PhysicsHelper.h"
#include "game/shooting/ShootingController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace Lumora::Sudsfire {

using namespace Engine;

namespace {

// Fixed, so that two runs over the same content draw the same random numbers.
constexpr uint64_t CHECK_SEED = 1;
constexpr int SETTLE_FRAMES = 10; // after arriving at a stage: enemies in their first pose
/// A runner must be open to a tap for this long (seconds) on its way in: a player sees it start, reacts
/// (about a quarter of a second) and taps, and a shot that misses needs another go.
constexpr float RUNNER_WINDOW = 1.0f;
// At 60 frames a second this is a look each 0.1 s, which is also the resolution of the times
// reported for a runner.
constexpr int RUN_SAMPLE_FRAMES = 6;         // frames between looks at a running enemy
constexpr int RUN_MAX_FRAMES = 1800;         // a runner that has not arrived in 30 s is not coming
constexpr int RUN_TAPS = 8;                  // taps tried on a runner per look
constexpr float RUNNER_PROBE_RADIUS = 0.25f; // about the torso's half width
constexpr float RUNNER_PROBE_HEIGHTS[] = {0.4f, 1.0f, 1.5f}; // knees, waist, chest: metres above its feet
constexpr float INSIDE_DEPTH = 0.01f; // a body part's middle this deep (metres) in a collider is inside it

// One fault, worded for the person who edits the level: where it is, the object at fault, a short
// tag for the sort of fault and the advice.
struct Finding
{
    std::string where; // "level 4, stage 1 (prefabs/stages/office_armed)"
    std::string object;
    std::string kind;
    std::string text;
};

// Runs the checks level by level and gathers their results. The checks work on the one live game,
// so each must put back the colliders it switches, and the one that lets time pass comes last.
class Checker
{
public:
    std::vector<Finding> findings;
    int stagesChecked = 0, targetsChecked = 0;
    bool verbose = false; // also what passed: each runner's time open to a tap

    void Add(const std::string& where, const std::string& object, const char* kind, const std::string& text)
    {
        // Kept as well as printed, because the number of findings decides the exit code at the
        // end.
        findings.push_back({where, object, kind, text});
        const Finding& f = findings.back();
        std::printf("%s, '%s': [%s] %s\n", f.where.c_str(), f.object.c_str(), f.kind.c_str(), f.text.c_str());
        // Flushed at once, so a finding shows while later stages still run and is not lost if the
        // run dies.
        std::fflush(stdout);
    }

    void CheckLevel(int level, const LevelData& data, const TravelBody* body);

private:
    void CheckSettings(const std::string& where, LevelStage& stage);
    void CheckTargets(const std::string& where, LevelStage& stage, const Camera& camera,
                      const ShootingController::Muzzle& muzzle);
    void CheckNextStage(const std::string& where, LevelStage& next, const Camera& camera,
                        const ShootingController::Muzzle& muzzle);
    void CheckRunners(const std::string& where, LevelStage& stage, const Camera& camera,
                      const ShootingController::Muzzle& muzzle);
};

// `stage` counts from 1 and must not be lower: only the upper end is tested. A stage past the
// list, or an empty entry in it, is named "?".
std::string Where(int level, int stage, const LevelData& data)
{
    const auto& stages = data.Stages();
    std::string prefab = stage - 1 < static_cast<int>(stages.size()) && stages[stage - 1]
                             ? Assets::NameOf(stages[stage - 1])
                             : std::string("?");
    return "level " + std::to_string(level) + ", stage " + std::to_string(stage) + " (" + prefab + ")";
}

std::string Metres(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f m", v);
    return text;
}

std::string Seconds(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", v);
    return text;
}

/// "a view 36 degrees wide and 60 high": what a portrait phone screen shows from the start point.
std::string FieldOfView(const Camera& camera)
{
    float aspect = static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
    // The camera's field of view is the vertical one, so the width goes through the tangent of its
    // half: 60 degrees at an aspect of 0.5625 gives tan 30 * 0.5625 = 0.325, an angle of 18, so 36
    // degrees wide.
    float wide =
        2.0f * std::atan(std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad) * aspect) * Mathf::Rad2Deg;
    char text[80];
    std::snprintf(text, sizeof text, "a view %.0f degrees wide and %.0f high", wide, camera.fieldOfView);
    return text;
}

/// The solid colliders of the level that are not part of an enemy or the player.
std::vector<Collider*> SceneryOf(GameObject& levelRoot)
{
    std::vector<Collider*> out;
    for (Collider* c : levelRoot.GetComponentsInChildren<Collider>(false)) {
        // Triggers and disabled colliders are left out: they are not something a body can be stuck
        // in.
        if (c->isTrigger() || !c->enabled()) continue;
        // Looks up through the parents, so the separate body parts of an enemy are left out along
        // with its root.
        if (c->GetComponentInParent<BaseEnemy>()) continue;
        out.push_back(c);
    }
    return out;
}

/// How deep a point lies in a collider: >0 inside (a box's distance to its nearest face), 0 outside.
float DepthIn(const Collider& c, Vector3 p)
{
    // For a point inside, the closest point is the point itself; the small tolerance absorbs
    // rounding.
    if ((c.ClosestPoint(p) - p).magnitude() > 1e-5f) return 0.0f;
    const auto* box = dynamic_cast<const BoxCollider*>(&c);
    // For other shapes no depth is worked out. The threshold itself is returned, so being inside
    // at all passes the caller's test.
    if (!box) return INSIDE_DEPTH;
    const Transform* t = c.transform();
    const Matrix4x4& m = t->localToWorldMatrix();
    // Only the position and rotation are undone, not the scale, so `local` stays in world metres
    // and is compared with a half size that has the scale applied.
    Vector3 local = Quaternion::Inverse(t->rotation()) * (p - m.MultiplyPoint3x4(c.center()));
    Vector3 half = Vector3::Scale(box->size(), m.lossyScale()) * 0.5f;
    // The nearest face decides. With half sizes 1, 1.5 and 0.1 and a local point of 0.2, 0 and
    // 0.03 the gaps are 0.8, 1.5 and 0.07, so the depth is 0.07 m. The absolute values also cover
    // a mirrored scale.
    return std::min({std::fabs(half.x) - std::fabs(local.x), std::fabs(half.y) - std::fabs(local.y),
                     std::fabs(half.z) - std::fabs(local.z)});
}

// Judges the enemies by their settings and by where they stand after settling. No taps are tried
// and no frames run, so it leaves the stage as it found it for CheckTargets.
void Checker::CheckSettings(const std::string& where, LevelStage& stage)
{
    const Transform* start = stage.PlayerStartPosition();
    GameObject* root = LevelController::instance ? LevelController::instance->levelRoot.Get() : nullptr;
    // Gathered once for the whole stage. Without a level root the list is empty and the
    // inside-wall test finds nothing.
    std::vector<Collider*> scenery = root ? SceneryOf(*root) : std::vector<Collider*>{};
    for (const Ref<BaseEnemy>& e : stage.Enemies()) {
        BaseEnemy* owner = e.Get();
        if (!owner) continue;
        const std::string name = owner->gameObject()->name;
        // Without a start point there is no front or back to judge, but the settings are still
        // checked.
        if (start) {
            Vector3 local = start->InverseTransformPoint(owner->transform()->position());
            // Exactly level with the start point counts as behind too. A local z of -1.5 is
            // reported as 1.50 m.
            if (local.z <= 0.0f)
                Add(where, name, "behind",
                    "stands " + Metres(-local.z) +
                        " behind the start point, which faces +z: the player cannot turn round; move it in "
                        "front "
                        "of 'Player Start' (positive z in the start point's frame)");
        }
        auto* enemy = dynamic_cast<CharacterEnemy*>(owner);
        // Other kinds of enemy have none of the settings below; for them only the position is
        // checked.
        if (!enemy) continue;
        if (enemy->IsRunning() && enemy->EnableAimingValue())
            Add(where, name, "armed-runner",
                "isRunning and enableAiming are both on: a running enemy never aims; turn one of them off");
        if (enemy->IsRunning() && enemy->RunningSpeed() <= 0.0f) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "isRunning with runningSpeed %.2f: it never arrives; give it a speed above 0 (2 is a "
                          "jog, metres a second) or turn isRunning off",
                          enemy->RunningSpeed());
            Add(where, name, "range", text);
        }
        const DuoFloat& delay = enemy->MinMaxAimDelay();
        // Equal values pass, so 0 to 0 is a valid delay; 1 to 0.5 is reported.
        if (enemy->EnableAimingValue() && (delay.firstValue < 0.0f || delay.secondValue < delay.firstValue)) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "minMaxAimDelay is %.2f to %.2f s: it wants firstValue >= 0 and secondValue >= "
                          "firstValue (seconds before it raises its gun)",
                          delay.firstValue, delay.secondValue);
            Add(where, name, "range", text);
        }
        // A body part's middle inside a wall, prop or floor: it shows through it and shots at it end there.
        for (const Ref<BodyHitPoint>& part : enemy->BodyParts()) {
            const Collider* own = part ? part->ObjectCollider() : nullptr;
            if (!own) continue;
            // The middle of the world bounds is tested, not the whole part, so a hand or foot that
            // merely touches a wall is not reported.
            Vector3 middle = own->bounds().center;
            const Collider* in = nullptr;
            // The bounds test is cheap and rules out most colliders before DepthIn does the exact
            // work. When several contain the point, the last one is named.
            for (const Collider* c : scenery)
                if (c->bounds().Contains(middle) && DepthIn(*c, middle) >= INSIDE_DEPTH) in = c;
            if (!in) continue;
            Add(where, name, "inside-wall",
                "its " + part->gameObject()->name + " is inside '" + LevelPathOf(in) +
                    "': move the enemy out of it (or the collider away from the enemy)");
            // One finding for an enemy is enough: moving it out usually frees its other parts as
            // well.
            break;
        }
    }
}

// Measures with the real colliders, switching off what has been shot, so its result rests on the
// scene being as ArriveAt left it.
void Checker::CheckTargets(const std::string& where, LevelStage& stage, const Camera& camera,
                           const ShootingController::Muzzle& muzzle)
{
    // The player may shoot them in any order: what one target hides or draws the taps from (a finger's
    // reach beside an enemy aims at that enemy) is open once that one is down. Targets are taken down in
    // rounds, each round the ones some tap reaches; what is left when a round takes none is at fault.
    std::vector<TapTarget> targets = TapTargetsOf(stage);
    // Holds the latest measurement of each target. For one never taken this comes from the last
    // round, with everything reachable already down, and the findings are worded from it.
    std::vector<TapReach> reaches(targets.size());
    std::vector<bool> down(targets.size(), false);
    std::vector<Collider*> switchedOff;
    // Records only colliders it turned off itself, so restoring them does not enable one that was
    // already disabled before the check.
    auto switchOff = [&](Collider* c) {
        if (c && c->enabled()) {
            c->SetEnabled(false);
            switchedOff.push_back(c);
        }
    };
    targetsChecked += static_cast<int>(targets.size());
    // Stops after a round that takes nothing, so there is at most one round more than there are
    // targets. Example: A hides B and B is listed first. Round one fails on B and takes A, round
    // two takes B, round three finds nothing left.
    for (bool progress = true; progress;) {
        progress = false;
        for (size_t i = 0; i < targets.size(); ++i) {
            if (down[i]) continue;
            const TapTarget& target = targets[i];
            // A barrier's spots are lit one at a time, in a shuffled order: each must be open when lit.
            Collider* spot =
                target.barrierSpot && !target.colliders.empty() ? target.colliders.front() : nullptr;
            const bool wasOn = spot && spot->enabled();
            // On for its own measurement only, then back to its former state, so that it does not
            // draw or stop the taps tried on other targets.
            if (spot) spot->SetEnabled(true);
            reaches[i] = MeasureTapReach(camera, muzzle, target, ReachOptions{});
            if (spot) spot->SetEnabled(wasOn);
            if (reaches[i].hits == 0) continue;
            // Marked before the barrier test below, which counts this spot among those that are
            // down. The change applies at once, so targets later in the same round already profit
            // from it.
            down[i] = progress = true;
            // A dead enemy's body no longer draws taps; a plugged spout still stops shots.
            if (target.enemy)
                for (Collider* c : target.enemy->gameObject()->GetComponentsInChildren<Collider>(false))
                    switchOff(c);
            if (target.barrierSpot) {
                bool all = true;
                // Spots of one barrier are found by their shared owner; a single one still
                // standing keeps the whole barrier in the way.
                for (size_t k = 0; k < targets.size(); ++k)
                    if (targets[k].owner == target.owner && !down[k]) all = false;
                // The last spot blows the barrier apart.
                if (all)
                    for (Collider* c : target.owner->gameObject()->GetComponentsInChildren<Collider>(false))
                        switchOff(c);
            }
        }
    }
    // Has to happen before the function ends, as the checks that follow in CheckLevel use the same
    // colliders.
    for (Collider* c : switchedOff)
        c->SetEnabled(true);

    for (size_t i = 0; i < targets.size(); ++i) {
        if (down[i]) continue;
        const TapTarget& target = targets[i];
        const TapReach& reach = reaches[i];
        // The cases go from the most basic to the most specific: not in view, in view but covered,
        // visible but with its taps drawn to another target, and last, aimed at but with the shot
        // stopped on the way. Each message relies on the earlier cases being ruled out.
        if (!reach.inFront) {
            Add(where, target.name, "off-screen",
                "does not show on the screen from the start point (" + FieldOfView(camera) +
                    "); move it into view or turn 'Player Start' to it");
        } else if (reach.shown == 0) {
            // With nothing named as hiding it, the screen's edge is given as the reason.
            Add(where, target.name, "hidden",
                "is behind '" + (reach.hiddenBy.empty() ? std::string("the screen's edge") : reach.hiddenBy) +
                    "' from the start point, even once everything else is down: no pixel shows it; move it "
                    "or "
                    "what hides it");
        } else if (reach.takenBy.empty()) {
            Add(where, target.name, "unhittable",
                "shows on screen but every tap on it aims at '" + reach.drawnBy +
                    "' (within a finger's reach of the tap, which a tap prefers), and that one cannot be "
                    "taken down first; move them apart on screen");
        } else {
            Add(where, target.name, "unhittable",
                "shows on screen but no tap's shot reaches it: the shots from the gun (below and right of "
                "the "
                "eye) meet '" +
                    reach.takenBy +
                    "' first; move that collider off the line from the gun, or move the enemy");
        }
    }
}

// The reverse of CheckTargets: here being reachable is the fault. It switches nothing itself; the
// caller has already taken the present stage's enemies out of the way.
void Checker::CheckNextStage(const std::string& where, LevelStage& next, const Camera& camera,
                             const ShootingController::Muzzle& muzzle)
{
    ReachOptions options;
    options.step = 6;
    for (const TapTarget& target : TapTargetsOf(next)) {
        if (target.barrierSpot) continue; // dark until its stage: nothing to hit
        TapReach reach = MeasureTapReach(camera, muzzle, target, options);
        // A single tap that gets through is enough.
        if (reach.hits > 0)
            Add(where, target.name, "next-stage-hittable",
                "of the next stage (" + next.gameObject()->name +
                    ") can be shot from this stage's start point: a shot there kills it before its stage; "
                    "hide "
                    "it behind a wall or door, or move it out of view");
    }
}

// Two checks in one: a probe of the straight line each runner takes, made before anything moves,
// then the run itself, played frame by frame to time how long a tap could hit it. The run changes
// the stage for good, so nothing that needs the arrival poses may come after it.
void Checker::CheckRunners(const std::string& where, LevelStage& stage, const Camera& camera,
                           const ShootingController::Muzzle& muzzle)
{
    struct Runner
    {
        TapTarget target;
        int open = 0; // looks at which a tap could shoot it
        bool arrived = false;
        float runTime = 0; // seconds until it got within the kill distance
    };
    std::vector<Runner> runners;
    const Transform* player = PlayerController::PlayerTransform();
    if (!player) return;
    // Other enemies, shots in flight and the floor are taken out of the mask, as none of them is
    // scenery standing in a runner's way.
    int mask = Physics::DEFAULT_RAYCAST_LAYERS & ~(1 << PhysicsHelper::LAYER_ENEMY);
    const int projectile = LayerMask::NameToLayer(ShootingController::PROJECTILE_LAYER_NAME);
    // The sign is tested first, because shifting by a negative layer number is undefined.
    if (projectile >= 0) mask &= ~(1 << projectile);
    if (PhysicsHelper::LAYER_FLOOR >= 0) mask &= ~(1 << PhysicsHelper::LAYER_FLOOR);
    for (TapTarget& target : TapTargetsOf(stage)) {
        // A runner without speed is left to CheckSettings, which reports it; here it would only
        // use up the whole frame limit.
        if (!target.enemy || !target.enemy->IsRunning() || target.enemy->RunningSpeed() <= 0.0f) continue;
        // It runs straight at the player, through whatever stands between.
        Vector3 from = target.enemy->transform()->position();
        Vector3 to = player->position();
        // The line is kept at the height of the runner's feet, so the probes travel level.
        to.y = from.y;
        // The run ends at the kill distance, not at the player. Zero or less means it starts
        // within that distance, and there is no line to probe.
        float length = (to - from).magnitude() - CharacterEnemy::TOO_CLOSE_DISTANCE;
        if (length > 0.0f) {
            Vector3 dir = (to - from).normalized();
            for (float h : RUNNER_PROBE_HEIGHTS) {
                // A sphere 0.25 m in radius at 0.4 m sweeps from 0.15 to 0.65 m above the feet,
                // clear of low bumps in the ground.
                Vector3 origin = from + Vector3::up() * h;
                const Collider* met = nullptr;
                for (const RaycastHit& hit :
                     Physics::SphereCastAll(Ray(origin, dir), RUNNER_PROBE_RADIUS, length, mask,
                                            QueryTriggerInteraction::Ignore)) {
                    const Collider* c = hit.collider.Get();
                    // The player and the gun stand at the far end of the line and are no obstacle,
                    // so the search goes on past them.
                    if (!c || c->CompareTag(PhysicsHelper::TAG_PLAYER) ||
                        c->CompareTag(PhysicsHelper::TAG_GUN))
                        continue;
                    met = c;
                    break;
                }
                if (met) {
                    Add(where, target.name, "runner-blocked",
                        "runs straight at the player and through '" + LevelPathOf(met) +
                            "' (it does not steer round anything): clear the line from it to 'Player Start', "
                            "or move it");
                    // One blocked height is enough; the others would mostly name the same object
                    // again.
                    break;
                }
            }
        }
        // Moved only now, since the probe above still uses the target's name. A blocked runner is
        // timed all the same, so it can get both findings.
        runners.push_back({std::move(target)});
    }
    if (runners.empty()) return;
    ReachOptions options;
    // A look is repeated many times during a run, so the number of taps is held down to keep the
    // check quick.
    options.maxTaps = RUN_TAPS;
    // Ends as soon as no runner is left on its way, or at the frame limit if one never gets there.
    for (int frame = 0, left = static_cast<int>(runners.size()); frame < RUN_MAX_FRAMES && left > 0;
         ++frame) {
        if (frame % RUN_SAMPLE_FRAMES == 0)
            for (Runner& r : runners) {
                if (r.arrived) continue;
                Vector3 gap = player->position() - r.target.enemy->transform()->position();
                // A runner that has died counts as arrived, so the loop does not wait for it. The
                // test comes before the measurement, so the look at which it arrives adds nothing
                // to its open time.
                if (gap.magnitude() < CharacterEnemy::TOO_CLOSE_DISTANCE || r.target.enemy->IsDead()) {
                    r.arrived = true;
                    r.runTime = static_cast<float>(frame) * LevelHarness::FRAME;
                    --left;
                    continue;
                }
                // Counts looks, not hits: one tap that gets through makes the whole look count as
                // open.
                if (MeasureTapReach(camera, muzzle, r.target, options).hits > 0) ++r.open;
            }
        // After the look, so frame 0 is measured with the runners still where they settled.
        Application::Step(LevelHarness::FRAME);
    }
    const float look = RUN_SAMPLE_FRAMES * LevelHarness::FRAME;
    for (const Runner& r : runners) {
        // Each open look stands for the 0.1 s up to the next: 7 looks make 0.7 s. They need not
        // follow one another, as the times are added up.
        float open = static_cast<float>(r.open) * look;
        if (verbose)
            std::printf("%s, '%s': runner open to a tap for %s of its %s run\n", where.c_str(),
                        r.target.name.c_str(), Seconds(open).c_str(), Seconds(r.runTime).c_str());
        // The margin absorbs rounding, so that ten looks of 0.1 s pass as a full second. Nine
        // looks make 0.9 s and are reported.
        if (open + 1e-3f >= RUNNER_WINDOW) continue;
        Add(where, r.target.name, "runner-late",
            "can be shot for only " + Seconds(open) + " of its " + Seconds(r.runTime) +
                " run before it gets within " + Metres(CharacterEnemy::TOO_CLOSE_DISTANCE) +
                " and kills the player (wants " + Seconds(RUNNER_WINDOW) +
                "): start it farther away or in the open, or slow it (runningSpeed)");
    }
}

// Builds each stage afresh and runs the checks in a fixed order, from those that only look to the
// one that plays the stage on. The travel between stages is measured once at the end, from the
// level's data.
void Checker::CheckLevel(int level, const LevelData& data, const TravelBody* body)
{
    const int stages = static_cast<int>(data.Stages().size());
    for (int s = 0; s < stages; ++s) {
        const std::string where = Where(level, s + 1, data);
        // Each stage meets the same idle poses and aim delays however many levels the run checks.
        Random::InitState(CHECK_SEED + static_cast<uint64_t>(level) * 100 + static_cast<uint64_t>(s));
        // Follows the seeding directly, so that building and settling draw from this stage's own
        // numbers. Level 3 with stage index 2 uses seed 1 + 300 + 2 = 303.
        LevelStage* stage = LevelHarness::ArriveAt(level, s, SETTLE_FRAMES);
        ShootingController* shooting = ShootingController::shootingController.Get();
        Camera* camera = shooting ? shooting->fpsCamera.Get() : nullptr;
        ShootingController::Muzzle muzzle;
        // The camera is tested before the muzzle: it is null whenever the shooting controller is,
        // so the call is not made on a null pointer.
        if (!stage || !camera || !shooting->GunMuzzle(muzzle)) {
            Add(where, "-", "no-stage", "the stage did not build, or the player has no camera or gun");
            // The stage is not counted as checked, and the next one still gets its turn.
            continue;
        }
        ++stagesChecked;
        CheckSettings(where, *stage);
        CheckTargets(where, *stage, *camera, muzzle);
        LevelController* controller = LevelController::instance.Get();
        // The last stage of a level has no stage after it to shoot into.
        if (s + 1 < static_cast<int>(controller->levelStages.size()))
            if (LevelStage* next = controller->levelStages[s + 1].Get()) {
                // Once this stage's enemies are down (ragdolls on the floor, barriers blown) the player still
                // stands here: what shows past them then counts too.
                std::vector<Collider*> down;
                for (const Ref<BaseEnemy>& e : stage->Enemies())
                    if (e && !dynamic_cast<FluidObstacle*>(e.Get()))
                        for (Collider* c : e->gameObject()->GetComponentsInChildren<Collider>(false))
                            if (c->enabled()) {
                                // Only colliders that were on are switched and noted, so the
                                // restore below gives back exactly the former state.
                                c->SetEnabled(false);
                                down.push_back(c);
                            }
                CheckNextStage(where, *next, *camera, muzzle);
                // Must be done before CheckRunners, whose taps have to meet the runners' own
                // colliders.
                for (Collider* c : down)
                    c->SetEnabled(true);
            }
        // Last for this stage, because it steps the game and the enemies leave the places the
        // other checks rely on.
        CheckRunners(where, *stage, *camera, muzzle);
    }
    // Without the player's body there is no radius to measure with. The stages are checked all the
    // same, and RunStageCheck reports the gap through its exit code.
    if (!body) return;
    // A database with just this level keeps the measurement to it. The level number in the results
    // then refers to this small list, so the real one is written over it below.
    LevelsDatabase one;
    one.levels.push_back(data);
    for (TravelClearance c : TravelClearanceCheck::Measure(one, *body)) {
        // Exactly the minimum clearance passes.
        if (c.clearance >= TravelClearanceCheck::MINIMUM_CLEARANCE) continue;
        c.level = level;
        const std::string where = Where(level, c.fromStage, data);
        // A standing result concerns the start point itself and has no travel or target stage to
        // name, so it gets its own wording.
        if (c.IsStanding())
            Add(where, c.collider, "travel",
                "the player's body (radius " + Metres(body->radius) + ") standing at the start point is " +
                    Metres(c.clearance) + " from it (wants at least " +
                    Metres(TravelClearanceCheck::MINIMUM_CLEARANCE) +
                    "): move 'Player Start' or the collider");
        else
            Add(where, c.collider, "travel",
                "the travel to stage " + std::to_string(c.toStage) + " brings the player's body (radius " +
                    Metres(body->radius) + ") to " + Metres(c.clearance) + " of it, " + Metres(c.travelled) +
                    " along: the path is one curve over the Path points and passes near them, not through "
                    "them; "
                    "move the points (see `shot LEVEL STAGE OUT.png --view path`) or the collider");
    }
}

} // namespace

// Returns 0 when all checks ran and found nothing, 1 for findings or a game that would not start,
// and 2 for level arguments that could not be read.
int RunStageCheck(const std::vector<std::string>& args)
{
    auto database = Assets::Load<LevelsDatabase>(LevelsDatabase::ASSET_NAME);
    if (!database) {
        std::fprintf(stderr, "sudsfire-content check: %s\n", database.error().ToString().c_str());
        return 1;
    }
    const LevelsDatabase& levelsData = *database.value();
    const int count = static_cast<int>(levelsData.Levels().size());
    std::vector<int> levels;
    std::string error;
    std::vector<std::string> numbers;
    bool verbose = false;
    // The switch may stand anywhere among the arguments; the rest goes to ParseLevelList, which
    // takes an empty list as every level.
    for (const std::string& arg : args)
        if (arg == "-v")
            verbose = true;
        else
            numbers.push_back(arg);
    if (!LevelHarness::ParseLevelList(numbers, count, levels, error)) {
        std::fprintf(stderr, "sudsfire-content check: %s\n", error.c_str());
        return 2;
    }
    if (levels.empty()) {
        std::fprintf(stderr, "sudsfire-content check: the game has no levels\n");
        return 1;
    }
    // Started before the game is, so the time printed includes loading it.
    auto started = std::chrono::steady_clock::now();
    // Set before the harness starts the game, so that the check needs no window.
    Application::headless = true;
    // Lives until the function returns; its destructor then quits the game and removes the scratch
    // folder, on the early returns below too.
    LevelHarness harness("sudsfire-check", levels.front());
    if (!harness.Start()) {
        std::fprintf(stderr, "sudsfire-content check: the game did not reach its menu\n");
        return 1;
    }
    std::optional<TravelBody> body;
    if (GameObject* player = Assets::GetPrefab("prefabs/player"))
        body = TravelBody::FromPrefab(*player, error);
    // Not fatal: the other checks are still worth running without the travel measurement.
    if (!body) std::fprintf(stderr, "sudsfire-content check: no travel check: %s\n", error.c_str());

    Checker checker;
    checker.verbose = verbose;
    // Level numbers count from 1 and the list from 0. ParseLevelList was given the count as its
    // upper limit, which keeps the index within the list.
    for (int level : levels)
        checker.CheckLevel(level, levelsData.Levels()[level - 1], body ? &*body : nullptr);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("check: %zu levels, %d stages, %d enemies and spots, in %.1f s: %zu findings\n",
                levels.size(), checker.stagesChecked, checker.targetsChecked, seconds,
                checker.findings.size());
    // Without a body the travel was never measured, so the result is 1 even when there are no
    // findings: an incomplete check must not pass.
    return checker.findings.empty() && body ? 0 : 1;
}

} // namespace Lumora::Sudsfire
