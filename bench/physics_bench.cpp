// Per-step cost of humanoid ragdolls (11 boxes, 10 character joints each) simulated through the engine's
// components, beside the same bodies built directly in Bullet (the limit): falling, at rest, kinematic
// bodies following moving transforms (living enemies), and a 200 m sphere cast in a level of ragdolls.
#include "engine/content/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/scene/Application.h"
#include "engine/scene/Time.h"
#include "tests/engine/physics/Ragdoll.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace Engine;
using Internal::PhysicsWorld;

namespace {

// Both simulations advance by this fixed step in seconds, so their step counts and speeds can be
// compared directly.
constexpr float STEP = 0.02f;
constexpr int FALL_STEPS = 50; // 1 s of tumbling from the drop, measured
constexpr int REST_STEPS = 50; // steps measured at rest
volatile float sink = 0.0f;

// Ragdolls stand ten to a row, 2 m apart in x and z, with three alternating drop heights. For k =
// 13 this gives x = 3 * 2 - 9 = -3, y = 2.2 + 0.1 * 1 = 2.3 and z = 2. Both levels and the sphere
// cast's aim use it, so a change here moves them together.
Vector3 RagdollPosition(int k)
{
    return {(k % 10) * 2.0f - 9.0f, 2.2f + 0.1f * (k % 3), (k / 10) * 2.0f};
}
// Impulse along z that repeats every five ragdolls: 20, 23, 26, 29, 32. It varies so that
// neighbours do not tumble identically.
Vector3 HipsPush(int k)
{
    return {0, 0, 20.0f + 3.0f * (k % 5)};
}
// The sideways part cycles through -4, 0, 4, -2, 2 for k = 0 to 4. For k = 2, 14 % 5 = 4, less 2,
// times 2 gives 4.
Vector3 HeadPush(int k)
{
    return {((k * 7) % 5 - 2) * 2.0f, 0, 5.0f};
}

// ---- the engine ----

struct EngineLevel
{
    // The inner index is the bone index: [0] takes the hips push and [2] the head push, as
    // `own[0]` and `own[2]` do in RawLevel. The two orders must stay the same or the levels
    // diverge.
    std::vector<std::vector<GameObject*>> ragdolls;
    // Parent of every ragdoll, so moving this one transform carries all the kinematic bodies
    // along.
    GameObject* mover = nullptr;

    // Works on the engine's global state (application, settings, physics world), which is reset
    // first and again in the destructor. Two of these levels must therefore not be alive at once.
    EngineLevel(int count, bool kinematic)
    {
        Application::Reset();
        Physics::LoadSettings();
        Time::fixedDeltaTime = STEP;
        GameObject* floor = GameObject::Create("Floor");
        // The floor is 1 m thick and centred at -0.5, which puts its top at y = 0.
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
        // Walls 0 and 1 stand at x = -30 and 30 and run along z; walls 2 and 3 stand at z = -30
        // and 30 and run along x.
        for (int w = 0; w < 4; ++w) {
            GameObject* wall = GameObject::Create("Wall");
            wall->transform()->SetPosition(
                {w < 2 ? (w == 0 ? -30.0f : 30.0f) : 0.0f, 2, w >= 2 ? (w == 2 ? -30.0f : 30.0f) : 0.0f});
            wall->AddComponent<BoxCollider>()->SetSize(w < 2 ? Vector3(1, 4, 60) : Vector3(60, 4, 1));
        }
        mover = GameObject::Create("Enemies");
        for (int k = 0; k < count; ++k) {
            ragdolls.push_back(Testing::BuildRagdoll(RagdollPosition(k), kinematic, mover->transform()));
            if (!kinematic) {
                ragdolls.back()[0]->GetComponent<Rigidbody>()->AddForce(HipsPush(k), ForceMode::Impulse);
                ragdolls.back()[2]->GetComponent<Rigidbody>()->AddForce(HeadPush(k), ForceMode::Impulse);
            }
        }
    }
    ~EngineLevel() { Application::Reset(); }

    // Calls the physics world directly instead of Application::Step, so that the time covers the
    // physics step and its follow-up work but no other frame work.
    void Step()
    {
        PhysicsWorld& w = PhysicsWorld::Get();
        w.OnPhysicsStep(STEP);
        w.OnAfterPhysicsStep();
    }
    float MeanHeight() const
    {
        // Averages centres of mass, not transform positions, because a Bullet body's origin is its
        // centre of mass and RawLevel averages those.
        float sum = 0;
        int n = 0;
        for (const auto& r : ragdolls)
            for (GameObject* b : r) {
                sum += b->GetComponent<Rigidbody>()->worldCenterOfMass().y;
                ++n;
            }
        return n ? sum / n : 0.0f;
    }
    float MaxSpeed() const
    {
        float m = 0;
        for (const auto& r : ragdolls)
            for (GameObject* b : r)
                m = std::max(m, b->GetComponent<Rigidbody>()->velocity().magnitude());
        return m;
    }
};

// ---- raw Bullet with the same bodies ----

struct RawLevel
{
    // Declaration order matters: the world keeps pointers to the four objects before it, so they
    // must be built first and destroyed last.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    // Bodies point to their shapes and joints refer to their bodies. Members are destroyed in
    // reverse order, so joints go first, then bodies, then shapes.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    // Non-owning, and without the floor and walls. Bodies are appended ragdoll by ragdoll, 11
    // each, so entry i belongs to ragdoll i / 11.
    std::vector<btRigidBody*> ragdollBodies;
    std::vector<btVector3> boneCentres; // per ragdoll body: COM relative to the ragdoll's origin

    // tuned: the engine's sleeping settings; otherwise Bullet's defaults.
    RawLevel(int count, bool kinematic, bool tuned)
    {
        PhysicsSettings settings;
        // Falls back to the default-constructed settings when the asset does not load.
        if (auto loaded = Assets::Load<PhysicsSettings>("physics")) settings = *loaded.value();
        world.setGravity(btVector3(0, -9.81f, 0));
        // Lets Bullet skip the bounds update of sleeping bodies, so sleeping actually saves time
        // here.
        world.setForceUpdateAllAabbs(false);
        world.getSolverInfo().m_numIterations = settings.solverIterations;
        // This is a Bullet global, not a member of this world, so it affects other Bullet worlds
        // in the process too; the destructor puts 2.0 back.
        gDeactivationTime = tuned ? settings.sleepTime : 2.0f;
        // Bullet boxes take half extents: {50, 0.5, 50} is the engine level's {100, 1, 100} floor.
        AddStatic({0, -0.5f, 0}, {50, 0.5f, 50});
        for (int w = 0; w < 4; ++w)
            AddStatic(
                {w < 2 ? (w == 0 ? -30.0f : 30.0f) : 0.0f, 2, w >= 2 ? (w == 2 ? -30.0f : 30.0f) : 0.0f},
                w < 2 ? btVector3(0.5f, 2, 30) : btVector3(30, 2, 0.5f));
        const auto& bones = Testing::RagdollBones();
        // Angular drag 0.05 per second, as the engine's default.
        float angularDamping = 1.0f - std::pow(1.0f / (1.0f + 0.05f * STEP), 1.0f / STEP);
        for (int k = 0; k < count; ++k) {
            // Subtracting the first bone's joint puts that joint, not the skeleton's own origin,
            // at RagdollPosition(k).
            btVector3 offset = Internal::ToBt(RagdollPosition(k) - bones[0].joint);
            std::vector<btRigidBody*> own;
            for (const auto& bone : bones) {
                btVector3 half = Internal::ToBt(bone.size) * 0.5f;
                auto shape = std::make_unique<btBoxShape>(half);
                // The margin shrinks with thin boxes: a smallest half extent of 0.05 gives 0.015,
                // and from about 0.133 upwards the 0.04 cap applies.
                shape->setMargin(std::min(0.04f, std::min({half.x(), half.y(), half.z()}) * 0.3f));
                btVector3 inertia(0, 0, 0);
                // Zero mass tells Bullet that forces do not move the body; its inertia then stays
                // zero as well.
                float mass = kinematic ? 0.0f : bone.mass;
                if (!kinematic) shape->calculateLocalInertia(mass, inertia);
                btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
                auto body = std::make_unique<btRigidBody>(info);
                btVector3 com = Internal::ToBt(bone.joint + bone.centre) + offset;
                body->setWorldTransform(btTransform(btQuaternion::getIdentity(), com));
                // Bullet derives a kinematic body's velocity from the change since its
                // interpolation transform. Left at the identity, that would make the first step
                // see a jump from the world origin.
                body->setInterpolationWorldTransform(body->getWorldTransform());
                // The flag has to be set before addRigidBody, which chooses the collision group
                // and filter from it.
                if (kinematic)
                    body->setCollisionFlags(body->getCollisionFlags() |
                                            btCollisionObject::CF_KINEMATIC_OBJECT);
                if (tuned)
                    body->setSleepingThresholds(settings.sleepLinearThreshold,
                                                settings.sleepAngularThreshold);
                body->setDamping(0.0f, angularDamping);
                world.addRigidBody(body.get());
                own.push_back(body.get());
                ragdollBodies.push_back(body.get());
                // Measured from the first bone's joint, so that adding RagdollPosition(k) gives
                // the body's world position directly.
                boneCentres.push_back(Internal::ToBt(bone.joint + bone.centre - bones[0].joint));
                shapes.push_back(std::move(shape));
                bodies.push_back(std::move(body));
            }
            // Starts at 1 because bone 0 is the root and has no parent to join. Kinematic ragdolls
            // get no joints, as their bodies are placed directly.
            for (size_t i = 1; i < bones.size() && !kinematic; ++i) {
                const auto& bone = bones[i];
                const auto& parent = bones[bone.parent];
                // Twist along the bone (up), first swing about right.
                btMatrix3x3 basis(0, 1, 0, 1, 0, 0, 0, 0, -1);
                // Joint frames are relative to each body's centre of mass. With both bodies
                // unrotated, the two frames meet at the bone's joint point, so the joints start
                // without any error to correct.
                btTransform frameA(basis, Internal::ToBt(-bone.centre));
                btTransform frameB(basis, Internal::ToBt(bone.joint - (parent.joint + parent.centre)));
                auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(*own[i], *own[bone.parent],
                                                                              frameA, frameB, RO_XYZ);
                constexpr float RAD = 0.0174532925f;
                // Equal lower and upper limits lock the linear axes, so the bones can turn about
                // the joint but not pull apart.
                joint->setLinearLowerLimit(btVector3(0, 0, 0));
                joint->setLinearUpperLimit(btVector3(0, 0, 0));
                // Limits are in radians about the frame's axes: 30 degrees either way for the
                // twist, 40 and 30 for the two swings.
                joint->setAngularLowerLimit(btVector3(-30 * RAD, -40 * RAD, -30 * RAD));
                joint->setAngularUpperLimit(btVector3(30 * RAD, 40 * RAD, 30 * RAD));
                // The `true` turns off collision between the two linked bodies, whose boxes meet
                // at the joint.
                world.addConstraint(joint.get(), true);
                joints.push_back(std::move(joint));
            }
            if (!kinematic) {
                own[0]->applyCentralImpulse(Internal::ToBt(HipsPush(k)));
                own[2]->applyCentralImpulse(Internal::ToBt(HeadPush(k)));
            }
        }
    }
    ~RawLevel()
    {
        // The bodies and joints are destroyed before the world, so they must be taken out of it
        // here or it would be left with dangling pointers. Joints leave before the bodies they
        // refer to.
        for (auto& j : joints)
            world.removeConstraint(j.get());
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
        gDeactivationTime = 2.0f;
    }
    void AddStatic(btVector3 position, btVector3 half)
    {
        auto shape = std::make_unique<btBoxShape>(half);
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape.get());
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), position));
        world.addRigidBody(body.get());
        shapes.push_back(std::move(shape));
        bodies.push_back(std::move(body));
    }
    // Zero substeps makes Bullet advance by exactly one step of the given length, with no time
    // accumulator or interpolation.
    void Step() { world.stepSimulation(STEP, 0, STEP); }
    float MeanHeight() const
    {
        float sum = 0;
        for (const btRigidBody* b : ragdollBodies)
            sum += b->getWorldTransform().getOrigin().y();
        return ragdollBodies.empty() ? 0.0f : sum / ragdollBodies.size();
    }
    int Awake() const
    {
        int n = 0;
        for (const btRigidBody* b : ragdollBodies)
            n += b->isActive() ? 1 : 0;
        return n;
    }
};

// Returns the total seconds for all the steps; a caller that wants the time per step divides by
// the count.
template <class F> double TimeSteps(int steps, F&& step)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i)
        step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---- falling ----

// Engine and raw Bullet step in turn within each iteration, so both see the same load on the machine.
// Reported time: the engine's step; counters: raw Bullet's step and the ratio.
struct Pair
{
    // Seconds summed over `steps` steps. Report divides by both `steps` and `raw`, so at least one
    // step must have been timed. A raw total of 0.05 s over 50 steps shows as 1000 us; a ratio
    // above 1 means that the engine is slower.
    double engine = 0, raw = 0;
    int steps = 0;
    void Report(benchmark::State& state) const
    {
        state.counters["rawUs"] = raw / steps * 1e6;
        state.counters["ratio"] = engine / raw;
    }
};

// Each iteration drops fresh ragdolls in both worlds and times 50 steps of the fall. Construction
// and the first step stay out of the result, because only the time passed to SetIterationTime is
// reported.
void BM_RagdollsFalling(benchmark::State& state)
{
    int count = static_cast<int>(state.range(0));
    Pair total;
    float engineHeight = 0, rawHeight = 0;
    for (auto _ : state) {
        EngineLevel level(count, false);
        RawLevel raw(count, false, true);
        level.Step(); // builds the bodies
        raw.Step();
        double engineTime = 0;
        for (int i = 0; i < FALL_STEPS; ++i) {
            // Alternate which goes first, so neither always finds the caches warmed by the other.
            if (i % 2) total.raw += TimeSteps(1, [&] { raw.Step(); });
            engineTime += TimeSteps(1, [&] { level.Step(); });
            if (i % 2 == 0) total.raw += TimeSteps(1, [&] { raw.Step(); });
        }
        total.engine += engineTime;
        total.steps += FALL_STEPS;
        // Divided by the step count, so the reported figure is the time of one step although an
        // iteration runs 50.
        state.SetIterationTime(engineTime / FALL_STEPS);
        engineHeight = level.MeanHeight();
        rawHeight = raw.MeanHeight();
    }
    sink = engineHeight + rawHeight;
    total.Report(state);
    // Both simulate the same bodies: their mean heights agree.
    state.counters["meanHeight"] = engineHeight;
    state.counters["rawMeanHeight"] = rawHeight;
    state.counters["bodies"] = count * 11;
}

// ---- at rest ----

// Steps until every bone is slower than 0.1 m/s (the ragdolls have come to rest), then `after` seconds more.
template <class Level, class Speed> int SettleThenWait(Level& level, Speed&& maxSpeed, float after)
{
    // The cap of 1500 steps, 30 s of simulated time, ends the wait when the ragdolls never slow
    // down; the returned count is then 1500. Callers take one step first, since bodies that have
    // not started to move would pass as at rest.
    int steps = 0;
    while (steps < 1500 && maxSpeed() > 0.1f) {
        level.Step();
        ++steps;
    }
    // For `after` = 3 this is 3 / 0.02 = 150 further steps. They are not part of the returned
    // count.
    for (int i = 0; i < static_cast<int>(after / STEP); ++i)
        level.Step();
    return steps;
}

void BM_RagdollsAtRest_Engine(benchmark::State& state)
{
    float after = static_cast<float>(state.range(0));
    int awake = 0, restStep = 0;
    for (auto _ : state) {
        EngineLevel level(10, false);
        level.Step();
        restStep = SettleThenWait(
            level, [&] { return level.MaxSpeed(); }, after);
        state.SetIterationTime(TimeSteps(REST_STEPS, [&] { level.Step(); }) / REST_STEPS);
        // Read while the level still exists, because its destructor resets the application.
        awake = PhysicsWorld::Get().AwakeBodyCount();
    }
    state.counters["awakeOf110"] = awake;
    state.counters["restAfterS"] = restStep * STEP;
}

void BM_RagdollsAtRest_RawBullet(benchmark::State& state)
{
    float after = static_cast<float>(state.range(0));
    // The second argument selects the sleeping settings: 1 for the engine's, 0 for Bullet's
    // defaults.
    bool tuned = state.range(1) != 0;
    int awake = 0, restStep = 0;
    for (auto _ : state) {
        RawLevel level(10, false, tuned);
        level.Step();
        // The counterpart of EngineLevel::MaxSpeed, so both worlds come to rest by the same
        // measure.
        auto speed = [&] {
            float m = 0;
            for (const btRigidBody* b : level.ragdollBodies)
                m = std::max(m, b->getLinearVelocity().length());
            return m;
        };
        restStep = SettleThenWait(level, speed, after);
        state.SetIterationTime(TimeSteps(REST_STEPS, [&] { level.Step(); }) / REST_STEPS);
        awake = level.Awake();
    }
    state.counters["awakeOf110"] = awake;
    state.counters["restAfterS"] = restStep * STEP;
}

// ---- kinematic bodies following their transforms ----

void BM_KinematicFollow(benchmark::State& state)
{
    int count = static_cast<int>(state.range(0));
    // Built once outside the loop: the bodies keep moving from one iteration to the next, driven
    // by `frame`.
    EngineLevel level(count, true);
    RawLevel raw(count, true, true);
    level.Step();
    raw.Step();
    int frame = 0;
    Pair total;
    double moveTotal = 0;
    for (auto _ : state) {
        // Sways within 1 m in x while drifting 0.01 m per frame in z, which is 0.5 m/s, so the
        // bodies have a new place to follow to on each frame.
        Vector3 move(std::sin(frame * 0.05f), 0, frame * 0.01f);
        double moveTime = TimeSteps(1, [&] { level.mover->transform()->SetPosition(move); });
        // Moving the parent counts towards the engine's time because the raw side's timing also
        // includes placing its bodies.
        double engineTime = moveTime + TimeSteps(1, [&] { level.Step(); });
        moveTotal += moveTime;
        total.raw += TimeSteps(1, [&] {
            // Each body placed where its moving parent takes it.
            for (size_t i = 0; i < raw.ragdollBodies.size(); ++i) {
                btRigidBody* b = raw.ragdollBodies[i];
                int k = static_cast<int>(i / 11);
                // Mirrors what the parent's move does to the engine's bodies. It holds only while
                // the parent is translated and not rotated. For i = 25 this is ragdoll 2, bone 3.
                btVector3 origin = Internal::ToBt(RagdollPosition(k) + move) + raw.boneCentres[i];
                b->setWorldTransform(btTransform(btQuaternion::getIdentity(), origin));
                // Force is needed because Bullet ignores a plain activate() on static and
                // kinematic bodies. Left asleep, they would get no new bounds or velocity.
                b->activate(true);
            }
            raw.Step();
        });
        total.engine += engineTime;
        ++total.steps;
        state.SetIterationTime(engineTime);
        ++frame;
    }
    sink = level.MeanHeight() + raw.MeanHeight();
    total.Report(state);
    // Of the engine's time: moving the enemies' root (the scene graph marking 110 transforms moved).
    state.counters["moveUs"] = moveTotal / total.steps * 1e6;
}

// ---- sphere cast ----

void BM_SphereCast(benchmark::State& state)
{
    EngineLevel level(10, false);
    RawLevel raw(10, false, true);
    // Lets 6 s of simulated time pass first. The worlds are not stepped again, so every cast
    // queries the same unchanging scene.
    for (int i = 0; i < 300; ++i) {
        level.Step();
        raw.Step();
    }
    btSphereShape sphere(1.0f);
    RaycastHit hit;
    int hits = 0, rawHits = 0;
    float distance = 0, rawDistance = 0;
    Pair total;
    int i = 0;
    for (auto _ : state) {
        Vector3 from(0, 6, -40);
        // Aims at the ragdolls' starting places in turn, lowered to between 0.3 and 0.5 m above
        // the floor.
        Vector3 target = RagdollPosition(i % 10) + Vector3(0, -1.9f, 0);
        double engineTime = TimeSteps(1, [&] {
            if (Physics::SphereCast(Ray(from, target - from), 1.0f, hit, 200.0f)) {
                ++hits;
                distance += hit.distance;
            }
        });
        total.raw += TimeSteps(1, [&] {
            // The direction needs unit length so that the sweep spans exactly 200 m and the hit
            // fraction converts to metres: 0.25 means 50 m.
            Vector3 dir = (target - from).normalized();
            btTransform a(btQuaternion::getIdentity(), Internal::ToBt(from));
            btTransform b(btQuaternion::getIdentity(), Internal::ToBt(from + dir * 200.0f));
            btCollisionWorld::ClosestConvexResultCallback cb(a.getOrigin(), b.getOrigin());
            raw.world.convexSweepTest(&sphere, a, b, cb);
            if (cb.hasHit()) {
                ++rawHits;
                rawDistance += cb.m_closestHitFraction * 200.0f;
            }
        });
        total.engine += engineTime;
        ++total.steps;
        state.SetIterationTime(engineTime);
        ++i;
    }
    sink = distance + rawDistance;
    total.Report(state);
    state.counters["hits"] = hits;
    state.counters["rawHits"] = rawHits;
    // The mean is over hits only, and stays 0 when nothing was hit.
    state.counters["meanDistance"] = hits ? distance / hits : 0.0f;
    state.counters["rawMeanDistance"] = rawHits ? rawDistance / rawHits : 0.0f;
}

} // namespace

// Manual time is what makes the library report the values from SetIterationTime instead of the
// whole loop body with its set-up.
BENCHMARK(BM_RagdollsFalling)->Arg(1)->Arg(10)->Arg(50)->UseManualTime()->Unit(benchmark::kMicrosecond);
// Cost 3 s and 10 s after the ragdolls came to rest; raw Bullet with the engine's sleeping (1) and Bullet's
// own (0).
BENCHMARK(BM_RagdollsAtRest_Engine)
    ->Arg(3)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3);
// The arguments are the seconds to wait after rest and the sleeping choice. Iterations are fixed
// at 3 because the reported times are tiny beside the simulation each iteration runs, and the
// library would otherwise repeat it many times to fill its minimum time.
BENCHMARK(BM_RagdollsAtRest_RawBullet)
    ->Args({3, 1})
    ->Args({10, 1})
    ->Args({10, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3);
// Ten ragdolls make 110 bodies, the figure the `moveUs` counter's comment relies on.
BENCHMARK(BM_KinematicFollow)->Arg(10)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SphereCast)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
