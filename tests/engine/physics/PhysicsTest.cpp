/*
 * Drives bodies, colliders and queries through the engine's public calls and compares the outcome
 * with numbers worked out from the set-up. Where motion matters a test builds its objects, pushes
 * them, calls Step and then reads transforms and velocities; the query tests cast right after
 * building or changing a collider, without a step between. Gravity is switched off where only the
 * push or speed under test may move a body. Layers are looked up by name in the content settings,
 * or a test applies settings of its own and then uses layer numbers directly.
 */
#include "engine/physics/Physics.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Object.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/engine/physics/Ragdoll.h"
#include "tests/engine/physics/TriggerLog.h"

#include <cmath>
#include <string>
#include <vector>

namespace Engine::Testing {
namespace {

class PhysicsTest : public PhysicsFixture
{
};

TEST_F(PhysicsTest, DynamicBodyFallsAndLandsOnStaticBox)
{
    Floor();
    Rigidbody* ball = Ball("Ball", {0, 3, 0});
    // A single step must already show both the speed and the move.
    Step();
    EXPECT_LT(ball->transform()->position().y, 3.0f);
    EXPECT_LT(ball->velocity().y, 0.0f);
    // Three seconds, while the fall of 2.5 m takes about 0.7 s; the rest is time to settle at the
    // ball's radius above the floor.
    Step(150);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(ball->velocity().magnitude(), 0.0f, 0.05f);
}

TEST_F(PhysicsTest, FrozenAxesStayFrozenUnderForces)
{
    Physics::SetGravity(Vector3::zero());
    Rigidbody* ball = Ball("Ball", {1, 2, 3});
    // One position axis and all rotation are frozen, leaving y and z free, so the loop can show
    // that blocked and free axes do not affect one another.
    ball->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation);
    for (int i = 0; i < 20; ++i) {
        ball->AddForce({50, 50, 0});
        ball->AddTorque({10, 10, 10});
        // Applied half a metre above the centre, the impulse would turn the ball as well as push
        // it along z; with rotation frozen only the push may remain.
        ball->AddForceAtPosition({0, 0, 20}, ball->transform()->position() + Vector3(0, 0.5f, 0),
                                 ForceMode::Impulse);
        Step();
    }
    Vector3 p = ball->transform()->position();
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    // The free axes must really have moved: 50 N on 1 kg for 0.02 s adds about 1 m/s each step,
    // which carries y far past 2.5 within the 20 steps.
    EXPECT_GT(p.y, 2.5f);
    EXPECT_GT(p.z, 3.5f);
    EXPECT_LT(Quaternion::Angle(ball->transform()->rotation(), Quaternion::identity()), 1e-3f);

    ball->SetConstraints(RigidbodyConstraints::FreezeAll);
    Vector3 held = ball->transform()->position();
    // Set after the freeze, so neither a velocity given directly nor a strong impulse may shift a
    // fully frozen body.
    ball->SetVelocity({3, 3, 3});
    ball->AddForce({0, 500, 0}, ForceMode::Impulse);
    Step(10);
    EXPECT_EQ(ball->transform()->position(), held);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityByMassAndStep)
{
    Physics::SetGravity(Vector3::zero());
    struct Case
    {
        ForceMode mode;
        float mass;
        float step;
        float expected; // velocity after one step for a push of 10
    };
    // Every mode runs with two masses and two step lengths, so one that wrongly used or left out
    // either would miss its number. Force divides by mass and multiplies by the step (10 / 2 *
    // 0.02 = 0.1), Acceleration drops the mass (0.2), Impulse drops the step (5) and
    // VelocityChange drops both (10).
    const Case CASES[] = {
        {ForceMode::Force, 2.0f, 0.02f, 10.0f / 2.0f * 0.02f},
        {ForceMode::Force, 0.5f, 0.01f, 10.0f / 0.5f * 0.01f},
        {ForceMode::Acceleration, 2.0f, 0.02f, 10.0f * 0.02f},
        {ForceMode::Acceleration, 0.5f, 0.004f, 10.0f * 0.004f},
        {ForceMode::Impulse, 2.0f, 0.02f, 10.0f / 2.0f},
        {ForceMode::Impulse, 0.5f, 0.01f, 10.0f / 0.5f},
        {ForceMode::VelocityChange, 2.0f, 0.02f, 10.0f},
        {ForceMode::VelocityChange, 0.5f, 0.004f, 10.0f},
    };
    int index = 0;
    for (const Case& c : CASES) {
        // Set before the push and the Step, since Step passes this value to the simulation.
        Time::fixedDeltaTime = c.step;
        Rigidbody* ball = Ball("Ball " + std::to_string(index), {index * 10.0f, 0, 0}, 0.5f, c.mass);
        Rigidbody* relative = Ball("Relative " + std::to_string(index), {index * 10.0f, 5, 0}, 0.5f, c.mass);
        relative->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
        // The three balls of a case stand 5 m apart vertically, so none of them touches another
        // and changes the measured speed.
        Rigidbody* spinner = Ball("Spinner " + std::to_string(index), {index * 10.0f, -5, 0}, 0.5f, c.mass);
        ball->AddForce({10, 0, 0}, c.mode);
        relative->AddRelativeForce({0, 0, 10}, c.mode); // local forward is world +x
        spinner->AddTorque({0, 10, 0}, c.mode);
        Step();
        EXPECT_NEAR(ball->velocity().x, c.expected, 1e-4f) << "case " << index;
        EXPECT_NEAR(relative->velocity().x, c.expected, 1e-4f) << "case " << index;
        // Torque follows the same rules with the ball's inertia 2/5 m r^2 in place of the mass.
        float inertia = 0.4f * c.mass * 0.25f;
        // Acceleration and VelocityChange ignore inertia as they ignore mass, so they keep the
        // linear value. The other two are worked out anew: for a mass of 2 the inertia is 0.2,
        // giving 10 / 0.2 * 0.02 = 1 rad/s for Force and 50 rad/s for Impulse.
        float expectedSpin = c.expected;
        if (c.mode == ForceMode::Force) expectedSpin = 10.0f / inertia * c.step;
        if (c.mode == ForceMode::Impulse) expectedSpin = 10.0f / inertia;
        // The tolerance is relative because the expected spins run from 0.04 to 200 rad/s.
        EXPECT_NEAR(spinner->angularVelocity().y, expectedSpin, expectedSpin * 1e-3f) << "case " << index;
        Object::DestroyImmediate(ball->gameObject());
        Object::DestroyImmediate(relative->gameObject());
        Object::DestroyImmediate(spinner->gameObject());
        ++index;
    }
}

TEST_F(PhysicsTest, ExplosionFallsOffToZeroAtTheRadius)
{
    Physics::SetGravity(Vector3::zero());
    // Distances from the explosion to the ball's surface, on both sides of the radius of 4. At 1.0
    // the push is 100 * (1 - 1 / 4) = 75, at 3.9 it is down to 2.5, and at 4.6 and 8.0 it is zero.
    const float distances[] = {1.0f, 2.5f, 3.9f, 4.6f, 8.0f};
    std::vector<Rigidbody*> balls;
    for (int i = 0; i < 5; ++i)
        balls.push_back(Ball("Ball " + std::to_string(i), {0, 0, i * 3.0f}, 0.5f));
    // Each ball alone, centred on the same side so the nearest point is 0.5 closer than its centre.
    for (int i = 0; i < 5; ++i) {
        // The added 0.5 is the ball's radius. It matters most for the 3.9 case: the ball's centre
        // is 4.4 away, outside the radius, and would get nothing if the fall-off were measured to
        // the centre.
        Vector3 centre = balls[i]->transform()->position() - Vector3(distances[i] + 0.5f, 0, 0);
        balls[i]->AddExplosionForce(100.0f, centre, 4.0f, 0.0f, ForceMode::Impulse);
    }
    for (int i = 0; i < 5; ++i) {
        // Read without a Step, so the impulse has to show in the velocity at once; with a mass of
        // 1 the two have the same number.
        Vector3 v = balls[i]->velocity();
        float expected = distances[i] < 4.0f ? 100.0f * (1.0f - distances[i] / 4.0f) : 0.0f;
        EXPECT_NEAR(v.x, expected, 1e-3f) << "distance " << distances[i];
        EXPECT_NEAR(v.y, 0.0f, 1e-4f);
    }
    // Radius 0: full force at any distance.
    Rigidbody* far = Ball("Far", {0, 50, 0});
    // The surface is 20 m away, yet the full change of 10 m/s is expected.
    far->AddExplosionForce(10.0f, {0, 50, -20.5f}, 0.0f, 0.0f, ForceMode::VelocityChange);
    EXPECT_NEAR(far->velocity().z, 10.0f, 1e-3f);
    // The upwards modifier lowers the centre, so the push lifts.
    Rigidbody* lifted = Ball("Lifted", {0, 80, 0});
    // Lowering the centre by 2 puts it at y = 78, so the push rises 2 for each 2.5 it goes along
    // z. Without the modifier it would be level and y would stay 0.
    lifted->AddExplosionForce(10.0f, {0, 80, -2.5f}, 10.0f, 2.0f, ForceMode::VelocityChange);
    EXPECT_GT(lifted->velocity().y, 1.0f);
}

TEST_F(PhysicsTest, SphereCastMeetsCollidersWithinItsRadius)
{
    struct Case
    {
        float gap; // distance from the ray to the collider's surface
        bool hit;
    };
    // The cast sphere has a radius of 1, so 0.99 and 1.01 bracket the exact limit closely.
    const Case CASES[] = {{0.0f, true}, {0.5f, true}, {0.99f, true}, {1.01f, false}, {2.0f, false}};
    for (const Case& c : CASES) {
        GameObject* sphere = GameObject::Create("Sphere");
        // With a radius of 0.5 the sphere's lowest point is exactly the gap above the ray. The box
        // below is placed the same way, its top face the gap beneath the ray.
        sphere->transform()->SetPosition({0, 0.5f + c.gap, 10});
        sphere->AddComponent<SphereCollider>()->SetRadius(0.5f);
        GameObject* box = StaticBox("Box", {0, -0.5f - c.gap, 30}, {2, 1, 2});
        RaycastHit hit;
        bool hitSphere = Physics::SphereCast(Ray({0, 0, 0}, {0, 0, 1}), 1.0f, hit, 20.0f);
        EXPECT_EQ(hitSphere, c.hit) << "sphere gap " << c.gap;
        if (hitSphere) {
            EXPECT_EQ(hit.collider->gameObject(), sphere);
            // The reported point lies on the collider's surface, not at the centre of the cast
            // sphere.
            EXPECT_NEAR((hit.point - sphere->transform()->position()).magnitude(), 0.5f, 0.01f);
            // The distance is how far the cast sphere's centre travels before contact. With a gap
            // of 0 the centres are 0.5 apart in height and touch at 1.5, so contact comes
            // sqrt(2.25 - 0.25) = 1.41 before z = 10, at about 8.59; at a gap of 0.99 it comes at
            // about 9.83.
            EXPECT_GT(hit.distance, 8.0f);
            EXPECT_LT(hit.distance, 10.0f);
        }
        // Starts at z = 20, beyond the sphere at 10, so only the box can be met; the first cast in
        // turn ended short of the box's near face at 29.
        bool hitBox = Physics::SphereCast(Ray({0, 0, 20}, {0, 0, 1}), 1.0f, hit, 20.0f);
        EXPECT_EQ(hitBox, c.hit) << "box gap " << c.gap;
        if (hitBox) {
            EXPECT_EQ(hit.collider->gameObject(), box);
        }
        Object::DestroyImmediate(sphere);
        Object::DestroyImmediate(box);
    }
}

TEST_F(PhysicsTest, SphereCastAllListsEveryColliderAlongTheWayNearestFirst)
{
    int environment = LayerMask::NameToLayer("Environment");
    // The content settings must name this layer, or the wall's layer and the mask used further
    // down would mean nothing.
    ASSERT_GE(environment, 0);
    // Made far side first, so creation order is not the answer; a compound body's parts count apiece.
    StaticBox("Wall", {0, 0, 9}, {4, 4, 0.5f}, environment);
    GameObject* plank = StaticBox("Plank", {0, 0, 6}, {4, 4, 0.16f});
    plank->AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* spot = GameObject::Create("Spot", plank->transform());
    // The spot has no body of its own and becomes a part of the plank's. Its near face is at z =
    // 5.86 and the plank's at 5.92, so two hits from one body must be told apart and sorted across
    // just 6 cm.
    spot->transform()->SetLocalPosition({0, 0, -0.12f});
    spot->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.04f});
    GameObject* trigger = StaticBox("Trigger", {0, 0, 3}, {1, 1, 0.02f});
    trigger->GetComponent<Collider>()->SetIsTrigger(true);
    // Its nearest side is at x = 2.5, far outside the 0.1 radius of the cast.
    StaticBox("Aside", {3, 0, 4}, {1, 1, 1});
    // The cast starts inside this box, which must therefore be missing from the results.
    StaticBox("Around Origin", {0, 0, 0}, {1, 1, 1});
    Ray ray({0, 0, 0}, {0, 0, 1});

    auto names = [](const std::vector<RaycastHit>& hits) {
        std::vector<std::string> result;
        for (const RaycastHit& h : hits)
            result.push_back(h.collider->gameObject()->name);
        return result;
    };
    std::vector<RaycastHit> hits = Physics::SphereCastAll(ray, 0.1f, 20.0f);
    EXPECT_EQ(names(hits), (std::vector<std::string>{"Trigger", "Spot", "Plank", "Wall"}));
    ASSERT_EQ(hits.size(), 4u);
    // Each expected distance is the collider's centre less half its thickness less the cast
    // radius: 2.89 for the trigger, then 5.76, 5.82 and 8.65.
    EXPECT_NEAR(hits[0].distance, 3.0f - 0.01f - 0.1f, 0.01f);
    EXPECT_NEAR(hits[1].distance, 6.0f - 0.14f - 0.1f, 0.01f);
    EXPECT_NEAR(hits[2].distance, 6.0f - 0.08f - 0.1f, 0.01f);
    EXPECT_NEAR(hits[3].distance, 9.0f - 0.25f - 0.1f, 0.01f);
    // Every face met looks back towards the start of the ray.
    for (const RaycastHit& h : hits)
        EXPECT_NEAR(Vector3::Dot(h.normal, {0, 0, -1}), 1.0f, 1e-3f) << h.collider->gameObject()->name;

    // Distance, triggers and layers limit it as they limit SphereCast.
    EXPECT_EQ(names(Physics::SphereCastAll(ray, 0.1f, 5.0f)), std::vector<std::string>{"Trigger"});
    EXPECT_EQ(names(Physics::SphereCastAll(ray, 0.1f, 20.0f, Physics::DEFAULT_RAYCAST_LAYERS,
                                           QueryTriggerInteraction::Ignore)),
              (std::vector<std::string>{"Spot", "Plank", "Wall"}));
    EXPECT_EQ(names(Physics::SphereCastAll(ray, 0.1f, 20.0f, LayerMask::GetMask({"Environment"}))),
              std::vector<std::string>{"Wall"});
    // A zero radius or a zero direction gives an empty list, not an error and not a plain ray.
    EXPECT_TRUE(Physics::SphereCastAll(ray, 0.0f, 20.0f).empty());
    EXPECT_TRUE(Physics::SphereCastAll(Ray({0, 0, 0}, Vector3::zero()), 0.1f, 20.0f).empty());

    // A disabled part is out of the world at once.
    spot->GetComponent<Collider>()->SetEnabled(false);
    // No Step runs after the part is disabled, and the plank it belonged to must still be found.
    EXPECT_EQ(names(Physics::SphereCastAll(ray, 0.1f, 20.0f)),
              (std::vector<std::string>{"Trigger", "Plank", "Wall"}));
}

TEST_F(PhysicsTest, RaysHonourLayerMasksTriggersAndTheIgnoreRaycastLayer)
{
    int enemy = LayerMask::NameToLayer("Enemy");
    int environment = LayerMask::NameToLayer("Environment");
    ASSERT_GE(enemy, 0);
    ASSERT_GE(environment, 0);
    // The four boxes stand in a row with near faces at z = 1.5, 3.5, 5.5 and 7.5, so the first one
    // hit tells which of them the filters let through.
    GameObject* ignored = StaticBox("Ignored", {0, 0, 2}, {1, 1, 1}, LayerMask::IGNORE_RAYCAST_LAYER);
    GameObject* trigger = StaticBox("Trigger", {0, 0, 4}, {1, 1, 1});
    trigger->GetComponent<Collider>()->SetIsTrigger(true);
    GameObject* wall = StaticBox("Wall", {0, 0, 6}, {1, 1, 1}, environment);
    GameObject* foe = StaticBox("Foe", {0, 0, 8}, {1, 1, 1}, enemy);
    Ray ray({0, 0, 0}, {0, 0, 1});
    RaycastHit hit;

    // The default mask leaves out the nearest box because of its layer.
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider->gameObject(), trigger) << "triggers count by default";
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    EXPECT_EQ(hit.point, Vector3(0, 0, 3.5f));
    EXPECT_NEAR(Vector3::Dot(hit.normal, {0, 0, -1}), 1.0f, 1e-4f);

    ASSERT_TRUE(
        Physics::Raycast(ray, hit, 100, Physics::DEFAULT_RAYCAST_LAYERS, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    ASSERT_TRUE(Physics::Raycast(ray, hit, 100, LayerMask::GetMask({"Enemy"})));
    EXPECT_EQ(hit.collider->gameObject(), foe);
    // ALL includes the layer that the default mask leaves out, so now the nearest box is hit.
    ASSERT_TRUE(Physics::Raycast(ray, hit, 100, LayerMask::ALL));
    EXPECT_EQ(hit.collider->gameObject(), ignored);
    // Both layers are in the mask, but the ray ends at 5.0, short of the wall's face at 5.5.
    EXPECT_FALSE(Physics::Raycast(ray, hit, 5.0f, LayerMask::GetMask({"Enemy", "Environment"})));

    // Changes the default for queries that name no trigger rule; the second cast below passes
    // Collide and so overrides it.
    Physics::SetQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::SphereCast(ray, 0.2f, hit, 100));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    ASSERT_TRUE(Physics::SphereCast(ray, 0.2f, hit, 100, Physics::DEFAULT_RAYCAST_LAYERS,
                                    QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->gameObject(), trigger);

    // Layers change at run time; a ray starting inside a collider does not meet it.
    foe->SetLayer(LayerMask::IGNORE_RAYCAST_LAYER);
    EXPECT_FALSE(Physics::Raycast(ray, hit, 100, LayerMask::GetMask({"Enemy"})));
    // From the wall's centre the ray leaves through its far side at 6.5 and ends at 7, before the
    // box at 7.5, so only the wall could have been reported.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 6}, {0, 0, 1}), hit, 1.0f, LayerMask::ALL));
}

TEST_F(PhysicsTest, CollisionMatrixFromContentAndRunTimeLayerChanges)
{
    PhysicsSettings settings;
    // A layer's number is its place in the list, empty names included: Interactable is 8,
    // Environment 9, Floor 10 and Enemy 11. The numbers used below depend on this order.
    settings.layers = {"Default",     "",      "Ignore Raycast", "", "", "", "", "", "Interactable",
                       "Environment", "Floor", "Enemy"};
    settings.ignoredCollisions = {{"Enemy", "Floor"}};
    ASSERT_FALSE(Physics::ApplySettings(settings).has_value());
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(11, 10));
    EXPECT_EQ(LayerMask::NameToLayer("Floor"), 10);

    // An unknown name must make the whole call fail, with the name in the message.
    settings.ignoredCollisions = {{"Enemy", "Ceiling"}};
    auto error = Physics::ApplySettings(settings);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->ToString().find("no layer named 'Ceiling'"), std::string::npos);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(11, 10)) << "bad settings leave the old ones";

    StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20}, 10);
    Rigidbody* ball = Ball("Ball", {0, 1, 0});
    ball->gameObject()->SetLayer(11);
    // In 0.6 s a free fall covers about 1.8 m, from y = 1 to well below 0; a ball held by the
    // floor would stop at 0.5.
    Step(30);
    EXPECT_LT(ball->transform()->position().y, 0.0f) << "an enemy falls through the floor layer";
    ball->transform()->SetPosition({0, 1, 0});
    // The speed gained in the fall is cleared so that the second drop starts from rest, with only
    // the layer changed.
    ball->SetVelocity(Vector3::zero());
    ball->gameObject()->SetLayer(0);
    Step(100);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, RagdollFallsAndComesToRestWithoutExploding)
{
    Floor();
    std::vector<GameObject*> bones = BuildRagdoll({0, 2.0f, 0});
    bones[0]->GetComponent<Rigidbody>()->AddForce({0, 0, 30}, ForceMode::Impulse);
    bones[2]->GetComponent<Rigidbody>()->AddForce({5, 0, 10}, ForceMode::Impulse);
    // Thrown up, it slows to a stop at the top of its flight without falling asleep there.
    for (GameObject* bone : bones)
        bone->GetComponent<Rigidbody>()->AddForce({0, 4, 0}, ForceMode::VelocityChange);
    // At 4 m/s the top of the flight comes after about 0.4 s, near step 20, so these 50 steps
    // cover the moment when a slow body could be taken for a resting one.
    for (int i = 0; i < 50; ++i) {
        Step();
        for (GameObject* bone : bones)
            ASSERT_FALSE(bone->GetComponent<Rigidbody>()->IsSleeping()) << "step " << i;
    }
    Step(350); // 8 s in all
    const auto& layout = RagdollBones();
    int sleeping = 0;
    for (size_t i = 0; i < bones.size(); ++i) {
        Vector3 p = bones[i]->transform()->position();
        // A joint solver gone unstable shows as positions that are not finite or as bones flung
        // far off, hence this check and the bounds that follow.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_GT(p.y, -0.05f) << layout[i].name;
        EXPECT_LT(p.y, 0.6f) << layout[i].name << " lies on the floor";
        EXPECT_LT(std::fabs(p.x) + std::fabs(p.z), 8.0f) << layout[i].name;
        auto* rb = bones[i]->GetComponent<Rigidbody>();
        EXPECT_LT(rb->velocity().magnitude(), 0.2f) << layout[i].name;
        if (rb->IsSleeping()) ++sleeping;
        // The root bone has a negative parent index and no joint to check.
        if (layout[i].parent >= 0) {
            // The joint holds: the bone's origin stays on its parent where it was attached.
            Transform* parent = bones[layout[i].parent]->transform();
            Vector3 attached = layout[i].joint - layout[layout[i].parent].joint;
            // Turned back by the parent's rotation, the offset can be compared with the one in the
            // layout however the ragdoll has come to lie.
            Vector3 now = Quaternion::Inverse(parent->rotation()) *
                          (bones[i]->transform()->position() - parent->position());
            EXPECT_LT((now - attached).magnitude(), 0.05f) << layout[i].name;
        }
    }
    EXPECT_EQ(sleeping, 11) << "a resting ragdoll sleeps";
}

TEST_F(PhysicsTest, IgnoredCollidersPassThroughEachOtherUntilTheyMeetAgain)
{
    Physics::SetGravity(Vector3::zero());
    Rigidbody* a = Ball("A", {-1, 0, 0}, 0.25f);
    Rigidbody* b = Ball("B", {1, 0, 0}, 0.25f);
    // The zone spans z from 2.5 to 3.5, clear of the balls' first two runs along z = 0, so no
    // entry is logged until they are sent at it.
    GameObject* zone = StaticBox("Zone", {0, 0, 3}, {1, 1, 1});
    zone->GetComponent<Collider>()->SetIsTrigger(true);
    auto* zoneLog = zone->AddComponent<TriggerLog>();
    Physics::IgnoreCollision(*a->GetComponent<Collider>(), *b->GetComponent<Collider>());
    Physics::IgnoreCollision(*b->GetComponent<Collider>(), *zone->GetComponent<Collider>());
    // Asked with the two colliders swapped, as the pair has no order.
    EXPECT_TRUE(Physics::GetIgnoreCollision(*b->GetComponent<Collider>(), *a->GetComponent<Collider>()));
    a->SetVelocity({2, 0, 0});
    b->SetVelocity({-2, 0, 0});
    Step(50); // 2 m each: through each other
    EXPECT_GT(a->transform()->position().x, 0.9f);
    EXPECT_LT(b->transform()->position().x, -0.9f);

    // Met again, they bounce; the trigger still hears only the ball it does not ignore.
    Physics::IgnoreCollision(*a->GetComponent<Collider>(), *b->GetComponent<Collider>(), false);
    // The balls have changed sides, so the velocities are reversed to bring them together again.
    // If they still passed through, A would end up on the left of B.
    a->SetVelocity({-2, 0, 0});
    b->SetVelocity({2, 0, 0});
    Step(50);
    EXPECT_GT(a->transform()->position().x, b->transform()->position().x) << "they met and turned back";
    a->transform()->SetPosition({0, 0, 2});
    b->transform()->SetPosition({0.2f, 0, 2});
    // Both start short of the zone, and 25 steps at 2 m/s take them about 1 m, into it. Only A may
    // be logged, as B and the zone still ignore each other.
    a->SetVelocity({0, 0, 2});
    b->SetVelocity({0, 0, 2});
    Step(25);
    EXPECT_EQ(zoneLog->Count("enter:A"), 1);
    EXPECT_EQ(zoneLog->Count("enter:B"), 0);

    // A destroyed collider leaves the list of the one that ignored it: a newcomer (perhaps in its memory) is
    // heard.
    Object::DestroyImmediate(b->gameObject());
    // Sent along the same way as B was, so an ignore entry left over from B would show as a
    // missing entry for C.
    Rigidbody* c = Ball("C", {0, 0, 2}, 0.25f);
    c->SetVelocity({0, 0, 2});
    Step(25);
    EXPECT_EQ(zoneLog->Count("enter:C"), 1);
}

TEST_F(PhysicsTest, ChildCollidersJoinTheNearestBodyAsOneShape)
{
    Floor();
    GameObject* root = GameObject::Create("Root");
    root->transform()->SetPosition({0, 3, 0});
    auto* rb = root->AddComponent<Rigidbody>();
    GameObject* foot = GameObject::Create("Foot", root->transform());
    foot->transform()->SetLocalPosition({0, -1, 0});
    foot->transform()->SetLocalScale({2, 2, 2});
    auto* footBox = foot->AddComponent<BoxCollider>();
    footBox->SetSize({0.5f, 0.25f, 0.5f}); // 1 x 0.5 x 1 after scale
    GameObject* head = GameObject::Create("Head", root->transform());
    head->transform()->SetLocalPosition({0, 1, 0});
    head->AddComponent<SphereCollider>()->SetRadius(0.2f);
    // A body below has colliders of its own.
    GameObject* hat = GameObject::Create("Hat", head->transform());
    hat->transform()->SetLocalPosition({0, 0.8f, 0});
    hat->AddComponent<SphereCollider>()->SetRadius(0.3f);
    auto* hatBody = hat->AddComponent<Rigidbody>();
    // Kinematic, it follows its parent's transform and does not fall by itself.
    hatBody->SetIsKinematic(true);
    EXPECT_EQ(footBox->attachedRigidbody(), rb);
    EXPECT_EQ(head->GetComponent<Collider>()->attachedRigidbody(), rb);
    EXPECT_EQ(hat->GetComponent<Collider>()->attachedRigidbody(), hatBody);
    // Keeps the tall, narrow body upright, so the heights below follow from the shapes alone.
    rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
    Step(150);
    // The scaled foot box rests on the floor: its centre half its height up.
    EXPECT_NEAR(foot->transform()->position().y, 0.25f, 0.02f);
    // The foot hangs 1 below the root and its half height is 0.25, hence 1.25.
    EXPECT_NEAR(root->transform()->position().y, 1.25f, 0.02f);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 10, 0}, {0, -1, 0}), hit, 20.0f, LayerMask::ALL));
    EXPECT_EQ(hit.collider->gameObject(), hat) << "the kinematic hat rides along on the head";
    // No Step follows: the hat's collider must change bodies before the very next query.
    hatBody->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(Ray({0, 10, 0}, {0, -1, 0}), hit, 20.0f, LayerMask::ALL));
    EXPECT_EQ(hit.collider->attachedRigidbody(), rb) << "without its body the hat joins the root's body";
}

TEST_F(PhysicsTest, InstantiateCopiesTheSettingsOfBodiesAndColliders)
{
    GameObject* original = GameObject::Create("Original");
    auto* rb = original->AddComponent<Rigidbody>();
    rb->SetMass(4.0f);
    rb->SetUseGravity(false);
    rb->SetConstraints(RigidbodyConstraints::FreezeRotationY);
    rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    auto* capsule = original->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.25f);
    capsule->SetHeight(1.5f);
    capsule->SetDirection(CapsuleCollider::Direction::Z);
    capsule->SetCenter({0, 1, 0});
    capsule->SetIsTrigger(true);
    GameObject* copy = Object::Instantiate(original);
    // Ten metres away, so the copy and the original do not overlap when the world is stepped.
    copy->transform()->SetPosition({10, 0, 0});
    auto* rb2 = copy->GetComponent<Rigidbody>();
    auto* capsule2 = copy->GetComponent<CapsuleCollider>();
    ASSERT_TRUE(rb2 && capsule2);
    EXPECT_EQ(rb2->mass(), 4.0f);
    EXPECT_FALSE(rb2->useGravity());
    EXPECT_EQ(rb2->constraints(), RigidbodyConstraints::FreezeRotationY);
    EXPECT_EQ(rb2->collisionDetectionMode(), CollisionDetectionMode::Continuous);
    EXPECT_EQ(capsule2->height(), 1.5f);
    EXPECT_EQ(capsule2->direction(), CapsuleCollider::Direction::Z);
    EXPECT_TRUE(capsule2->isTrigger());
    EXPECT_EQ(capsule2->center(), Vector3(0, 1, 0));
    // An impulse of 8 on a mass of 4 gives 2 m/s, which shows that the copied mass reaches the
    // simulation and not just the getter. The original staying at rest shows that the two have
    // separate bodies.
    rb2->AddForce({8, 0, 0}, ForceMode::Impulse);
    Step();
    EXPECT_NEAR(rb2->velocity().x, 2.0f, 1e-4f);
    EXPECT_EQ(rb->velocity(), Vector3::zero());
    // The capsule lies along z, a quarter metre thick.
    Bounds b = capsule2->bounds();
    // The height of 1.5 counts the rounded ends and lies along z; across it the size is twice the
    // radius.
    EXPECT_NEAR(b.size().z, 1.5f, 1e-4f);
    EXPECT_NEAR(b.size().x, 0.5f, 1e-4f);
}

TEST_F(PhysicsTest, PooledBodyStartsAtRestWhereItWasPlaced)
{
    Physics::SetGravity(Vector3::zero());
    Rigidbody* shot = Ball("Shot", {0, 0, 0}, 0.1f);
    shot->SetVelocity({0, 0, 30});
    Step(5);
    // Back to the pool, then out again at the muzzle: a fresh launch, nothing left of the old flight.
    shot->gameObject()->SetActive(false);
    // Velocity, kinematic state and position are all changed while the object is inactive and must
    // hold once it is active again.
    shot->SetVelocity(Vector3::zero());
    shot->SetIsKinematic(true);
    shot->transform()->SetPosition({5, 1, 0});
    shot->gameObject()->SetActive(true);
    shot->SetIsKinematic(false);
    shot->SetVelocity(Vector3::zero());
    shot->AddForce({0, 2, 0}, ForceMode::Impulse);
    // Read before any Step: just the new impulse on a mass of 1, with nothing of the earlier 30
    // m/s along z.
    EXPECT_NEAR(shot->velocity().y, 2.0f, 1e-4f);
    EXPECT_NEAR(shot->velocity().z, 0.0f, 1e-4f);
    Step();
    // The body must start from (5, 1, 0), where it was put while inactive, and rise 0.04 in one
    // step at 2 m/s.
    EXPECT_NEAR(shot->transform()->position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(shot->transform()->position().y, 1.0f + 2.0f * 0.02f, 1e-4f);
}

TEST_F(PhysicsTest, RepartingMovesCollidersBetweenBodies)
{
    Physics::SetGravity(Vector3::zero());
    GameObject* prop = StaticBox("Prop", {3, 0, 0}, {1, 1, 1});
    Collider* box = prop->GetComponent<Collider>();
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    Rigidbody* carrier = Ball("Carrier", {0, 0, 0});
    prop->transform()->SetParent(carrier->transform());
    // Parenting alone changes the body the collider belongs to; no Step is needed, and the same
    // holds when it is unparented below.
    EXPECT_EQ(box->attachedRigidbody(), carrier);
    carrier->SetVelocity({0, 1, 0});
    // Ten steps of 0.02 s at 1 m/s lift the carrier, and the prop with it, by 0.2.
    Step(10);
    EXPECT_NEAR(prop->transform()->position().y, 0.2f, 1e-3f) << "the prop rides with its new body";
    prop->transform()->SetParent(nullptr);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    Step(10);
    EXPECT_NEAR(prop->transform()->position().y, 0.2f, 1e-3f) << "static again, it stays";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({3, 5, 0}, {0, -1, 0}), hit, 10.0f, LayerMask::ALL));
    EXPECT_EQ(hit.collider.Get(), box);
    // The query finds the collider where it was left: centre at 0.2 plus half its height of 1.
    EXPECT_NEAR(hit.point.y, 0.7f, 1e-3f);
}

TEST_F(PhysicsTest, PartsOfOneBodyCollideByTheirOwnLayers)
{
    PhysicsSettings settings;
    settings.layers = {"Default",     "",      "Ignore Raycast", "", "", "", "", "", "Interactable",
                       "Environment", "Floor", "Enemy"};
    // The foot will pass through the floor, and the sensor will not notice enemies. Both rules
    // concern single parts, while the chest on the default layer collides as usual.
    settings.ignoredCollisions = {{"Enemy", "Floor"}, {"Interactable", "Enemy"}};
    ASSERT_FALSE(Physics::ApplySettings(settings).has_value());
    StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20}, 10);

    // A body whose lower part is on a layer the floor ignores: it sinks until its upper part lands.
    GameObject* root = GameObject::Create("Root");
    root->transform()->SetPosition({0, 3, 0});
    auto* rb = root->AddComponent<Rigidbody>();
    rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
    GameObject* chest = GameObject::Create("Chest", root->transform());
    chest->AddComponent<BoxCollider>();
    GameObject* foot = GameObject::Create("Foot", root->transform());
    foot->SetLayer(11);
    foot->transform()->SetLocalPosition({0, -1, 0});
    // Its underside is 1.25 below the root and the chest's is 0.5 below, so the resting height
    // tells which part carries the body.
    foot->AddComponent<BoxCollider>()->SetSize({1, 0.5f, 1});
    // Its sensor on a layer that ignores enemies feels only the others.
    GameObject* sensor = GameObject::Create("Sensor", root->transform());
    sensor->SetLayer(8);
    sensor->transform()->SetLocalPosition({0, 1.5f, 0});
    sensor->AddComponent<SphereCollider>()->SetRadius(1.5f);
    sensor->GetComponent<Collider>()->SetIsTrigger(true);
    auto* sensorLog = sensor->AddComponent<TriggerLog>();
    // Enemy and crate stand at equal distances on either side, leaving 0.25 m on each for the body
    // to fall between them. The sensor reaches both alike, so only their layers can make a
    // difference.
    StaticBox("Enemy", {1, 1.5f, 0}, {0.5f, 0.5f, 0.5f}, 11);
    StaticBox("Crate", {-1, 1.5f, 0}, {0.5f, 0.5f, 0.5f});
    Step(150);
    EXPECT_NEAR(root->transform()->position().y, 0.5f, 0.02f) << "the chest rests on the floor";
    EXPECT_EQ(sensorLog->calls, (std::vector<std::string>{"enter:Crate"}));
    RaycastHit hit;
    // With the chest on the floor the foot is sunk into it, from y = -0.75 to -0.25. The mask
    // skips the floor, and the enemy box is off to the side at x = 1.
    ASSERT_TRUE(Physics::Raycast(Ray({0, -5, 0}, {0, 1, 0}), hit, 10.0f, LayerMask::GetMask({"Enemy"}),
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject(), foot) << "queries see the part by its layer";

    // Moved to a layer the floor meets, the foot carries the body again.
    root->transform()->SetPosition({0, 3, 0});
    rb->SetVelocity(Vector3::zero());
    // Only this part's layer changes; the body has to take it up without being rebuilt by the
    // test, and then rests 0.75 higher than before.
    foot->SetLayer(0);
    Step(150);
    EXPECT_NEAR(root->transform()->position().y, 1.25f, 0.02f) << "the foot rests on the floor";
}

} // namespace
} // namespace Engine::Testing
