/*
 * Checks the tweens that move, turn and scale transforms, together with the host component that
 * steps them. A case is started on a fresh object, Frames advances the loop by 0.125 s a frame,
 * and the transform is compared with values worked out for that moment. The host sits in the
 * persistent scene and owns separate lists for update, fixed update and late update. Further tests
 * cover what ends a case early, such as a destroyed or inactive object, and routines run through
 * the host.
 */
#include "core/tween/TransformTweens.h"
#include "core/tween/Tween.h"
#include "engine/scene/Scene.h"
#include "tests/core/tween/TweenFixtures.h"

#include <functional>
#include <string>
#include <vector>

using namespace Lumora;
using Engine::GameObject;
using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector3;

namespace {

// Compares by component, so a failure shows which axis is off; `what` names the table case it came
// from.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f, const std::string& what = "")
{
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

class TweenHost : public Testing::TweenHostFixture
{
protected:
    static Transform* NewObject(const char* name, Vector3 position = {})
    {
        Transform* t = GameObject::Create(name)->transform();
        t->SetPosition(position);
        return t;
    }
};

TEST_F(TweenHost, StartUpModuleCreatesTheSurvivingEngineComponent)
{
    EXPECT_EQ(Tween::instance, host);
    EXPECT_EQ(runner->scene(), &Engine::SceneManager::persistentScene());
    // These are slot counts, not running cases, which tweensCount holds. The late list starts with
    // no slots, yet the next test adds a case to it, so a list must be able to grow.
    EXPECT_EQ(Tween::GetList(TweenType::Update).tweens.size(), 300u);
    EXPECT_EQ(Tween::GetList(TweenType::FixedUpdate).tweens.size(), 30u);
    EXPECT_EQ(Tween::GetList(TweenType::LateUpdate).tweens.size(), 0u);
}

// Three equal moves run from different lists. After 0.25 s they must agree, although the fixed
// list took four steps of 0.0625 s and the others two of 0.125 s.
TEST_F(TweenHost, FrameLoopStepsEachListWithItsOwnCounter)
{
    Engine::Time::fixedDeltaTime = 0.0625f; // two physics steps per frame
    Transform* a = NewObject("A");
    Transform* b = NewObject("B");
    Transform* c = NewObject("C");
    DOMove(a, {1, 0, 0}, 1.0f);
    DOMove(b, {1, 0, 0}, 1.0f, {.tweenType = TweenType::FixedUpdate});
    DOMove(c, {1, 0, 0}, 1.0f, {.tweenType = TweenType::LateUpdate});
    Frames(2);
    EXPECT_EQ(Tween::UpdateFramesCount(), 2);
    EXPECT_EQ(Tween::LateUpdateFramesCount(), 2);
    EXPECT_EQ(Tween::FixedUpdateFramesCount(), 4);
    EXPECT_NEAR(a->position().x, 0.25f, 1e-5f);
    EXPECT_NEAR(b->position().x, 0.25f, 1e-5f);
    EXPECT_NEAR(c->position().x, 0.25f, 1e-5f);
}

TEST_F(TweenHost, ASecondComponentDoesNotStepTheListsAgain)
{
    // If this component stepped the lists as well, the move would be at 0.25 after one frame and
    // the counter at 2.
    GameObject::Create("Other")->AddComponent<Tween>();
    EXPECT_EQ(Tween::instance, host);
    Transform* t = NewObject("T");
    DOMove(t, {1, 0, 0}, 1.0f);
    Frames(1);
    EXPECT_NEAR(t->position().x, 0.125f, 1e-5f);
    EXPECT_EQ(Tween::UpdateFramesCount(), 1);
}

TEST_F(TweenHost, TimeScaleZeroFreezesScaledMovesWhileUnscaledOnesGoOn)
{
    Transform* scaled = NewObject("Scaled");
    Transform* unscaled = NewObject("Unscaled");
    // The delay of 0.25 s is two frames of scaled time. Four frozen frames must not use it up, so
    // the move first shows in the third frame after time resumes.
    DOMove(scaled, {1, 0, 0}, 1.0f, {.delay = 0.25f});
    DOMove(unscaled, {1, 0, 0}, 1.0f, {.unscaledTime = true});
    Engine::Time::timeScale = 0;
    Frames(4);
    EXPECT_EQ(scaled->position().x, 0.0f);
    EXPECT_NEAR(unscaled->position().x, 0.5f, 1e-5f);
    Engine::Time::timeScale = 1;
    Frames(2); // the delay, untouched while frozen
    EXPECT_EQ(scaled->position().x, 0.0f);
    Frames(1);
    EXPECT_NEAR(scaled->position().x, 0.125f, 1e-5f);
}

TEST_F(TweenHost, PropertyCasesInterpolateAndEndExactly)
{
    struct Case
    {
        const char* name;
        std::function<void(Transform*)> start;   // starts a 1 s case
        std::function<Vector3(Transform*)> read; // the animated value
        Vector3 atHalf, atEnd;
    };
    auto position = [](Transform* t) { return t->position(); };
    auto local = [](Transform* t) { return t->localPosition(); };
    auto scale = [](Transform* t) { return t->localScale(); };
    auto forward = [](Transform* t) { return t->forward(); };
    // Sine and cosine of 45 degrees: half of a 90 degree turn about y takes forward from (0, 0, 1)
    // to (H, 0, H).
    const float H = 0.70710678f;
    const Case CASES[] = {
        {"DOMove",
         [](Transform* t) {
             DOMove(t, {2, 4, 6}, 1);
         },
         position,
         {2, 3, 4},
         {2, 4, 6}},
        {"DOMoveX", [](Transform* t) { DOMoveX(t, 4, 1); }, position, {3, 2, 2}, {4, 2, 2}},
        {"DOMoveY", [](Transform* t) { DOMoveY(t, 4, 1); }, position, {2, 3, 2}, {2, 4, 2}},
        {"DOMoveZ", [](Transform* t) { DOMoveZ(t, 0, 1); }, position, {2, 2, 1}, {2, 2, 0}},
        {"DOMoveXZ", [](Transform* t) { DOMoveXZ(t, 4, 0, 1); }, position, {3, 2, 1}, {4, 2, 0}},
        {"DOLocalMove",
         [](Transform* t) {
             DOLocalMove(t, {0, 0, 0}, 1);
         },
         local,
         {0.5f, 0.5f, 0.5f},
         {0, 0, 0}},
        {"DOLocalMoveX", [](Transform* t) { DOLocalMoveX(t, 3, 1); }, local, {2, 1, 1}, {3, 1, 1}},
        {"DOLocalMoveY", [](Transform* t) { DOLocalMoveY(t, 3, 1); }, local, {1, 2, 1}, {1, 3, 1}},
        {"DOLocalMoveZ", [](Transform* t) { DOLocalMoveZ(t, 3, 1); }, local, {1, 1, 2}, {1, 1, 3}},
        {"DOScale", [](Transform* t) { DOScale(t, 3.0f, 1); }, scale, {2, 2, 2}, {3, 3, 3}},
        {"DOScaleX", [](Transform* t) { DOScaleX(t, 3, 1); }, scale, {2, 1, 1}, {3, 1, 1}},
        {"DOScaleY", [](Transform* t) { DOScaleY(t, 3, 1); }, scale, {1, 2, 1}, {1, 3, 1}},
        {"DOScaleZ", [](Transform* t) { DOScaleZ(t, 3, 1); }, scale, {1, 1, 2}, {1, 1, 3}},
        {"DORotate quaternion",
         [](Transform* t) { DORotate(t, Quaternion::Euler(0, 90, 0), 1); },
         forward,
         {H, 0, H},
         {1, 0, 0}},
        {"DORotate euler",
         [](Transform* t) { DORotate(t, Vector3(0, 90, 0), 1); },
         forward,
         {H, 0, H},
         {1, 0, 0}},
        {"DOLocalRotate quaternion",
         [](Transform* t) { DOLocalRotate(t, Quaternion::Euler(0, -90, 0), 1); },
         forward,
         {-H, 0, H},
         {-1, 0, 0}},
        {"DOLocalRotate euler",
         [](Transform* t) { DOLocalRotate(t, Vector3(0, 90, 0), 1); },
         forward,
         {H, 0, H},
         {1, 0, 0}},
    };
    // A moved parent, so that world and local values differ.
    Transform* parent = NewObject("Parent", {1, 1, 1});
    for (const Case& c : CASES) {
        Transform* t = NewObject(c.name);
        // Passing false keeps the local values, so local (1, 1, 1) under the parent at (1, 1, 1)
        // is world (2, 2, 2). That is why DOMoveX to 4 reads 3 half way and DOLocalMoveX to 3
        // reads 2.
        t->SetParent(parent, false);
        t->SetLocalPosition({1, 1, 1});
        c.start(t);
        Frames(4);
        ExpectNear(c.read(t), c.atHalf, 1e-4f, std::string(c.name) + " at half");
        Frames(4);
        ExpectNear(c.read(t), c.atEnd, 1e-5f, std::string(c.name) + " at end");
        // A finished case must leave the list, so the next table entry starts with none running.
        EXPECT_EQ(Tween::GetList(TweenType::Update).tweensCount, 0) << c.name;
    }
}

// The turn is at -0.375 * 90 = -33.75 degrees half way. An interpolation clamped to 0..1 would
// stay at the start, with forward.x at 0.
TEST_F(TweenHost, UnclampedRotationOvershootsWithBackEasing)
{
    Transform* t = NewObject("T");
    DORotate(t, Quaternion::Euler(0, 90, 0), 1)->SetEasing(Ease::Type::BackIn);
    Frames(4);
    // BackIn(0.5) = -0.375: turned the other way.
    EXPECT_LT(t->forward().x, 0.0f);
}

TEST_F(TweenHost, DestroyedTargetStopsSilentlyWithoutCompleting)
{
    Transform* t = NewObject("T");
    int completions = 0;
    TweenCaseRef<> c = DOMove(t, {1, 0, 0}, 1.0f);
    c->OnComplete([&] { completions++; });
    Frames(1);
    Engine::Object::Destroy(t->gameObject());
    // Eleven frames in total pass the one-second end, so a case that had merely gone on without
    // its target would have completed by now.
    Frames(10);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(c->isActive);
    EXPECT_FALSE(c->isCompleted);
    // The case gives up its place in the list; -1 marks that it has none.
    EXPECT_EQ(c->activeId, -1);
    EXPECT_TRUE(log->entries().empty());
}

TEST_F(TweenHost, NullTargetIsLoggedAndReturnsNone)
{
    EXPECT_FALSE(DOMove(nullptr, {1, 0, 0}, 1.0f));
    EXPECT_TRUE(log->ContainsFragment("needs a target object"));
}

TEST_F(TweenHost, DelayedScaleInterpolatesFromTheScaleAtTheCall)
{
    Transform* t = NewObject("T");
    DOScale(t, 3.0f, 1.0f, {.delay = 0.5f});
    t->SetLocalScale({10, 10, 10}); // changed by something else during the delay
    // During the delay the case must not write, so the scale set from outside stays.
    Frames(4);
    ExpectNear(t->localScale(), {10, 10, 10});
    // Half way from 1, the scale at the call, to 3 is 2. Starting from the 10 found after the
    // delay would give 6.5.
    Frames(4);
    ExpectNear(t->localScale(), {2, 2, 2});
}

TEST_F(TweenHost, PushScaleLastsBothTimesAndEndsAtTheSecondScale)
{
    Transform* t = NewObject("T");
    bool done = false;
    // Two legs of two frames each: 1 to 2, then 2 to 0.5. The third frame is the middle of the
    // second leg, (2 + 0.5) / 2 = 1.25, and completion must wait for the fourth.
    DOPushScale(t, 2.0f, 0.5f, 0.25f, 0.25f)->OnComplete([&] { done = true; });
    Frames(1);
    ExpectNear(t->localScale(), {1.5f, 1.5f, 1.5f});
    Frames(1);
    ExpectNear(t->localScale(), {2, 2, 2});
    Frames(1);
    EXPECT_FALSE(done);
    ExpectNear(t->localScale(), {1.25f, 1.25f, 1.25f});
    Frames(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(t->localScale().x, 0.5f);
    EXPECT_EQ(t->localScale().z, 0.5f);
}

TEST_F(TweenHost, PingPongScaleRisesThenFallsBackToItsMinimum)
{
    Transform* t = NewObject("T");
    // The one second covers both legs, half a second each. The fall eases with QuadIn, so at its
    // middle it has covered 0.5^2 = 0.25 of the way down from 2.
    TweenCaseRef<> c = DOPingPongScale(t, 1, 2, 1, Ease::Type::Linear, Ease::Type::QuadIn);
    Frames(2);
    EXPECT_NEAR(t->localScale().y, 1.5f, 1e-5f);
    Frames(2);
    EXPECT_NEAR(t->localScale().y, 2.0f, 1e-5f);
    Frames(2);
    EXPECT_NEAR(t->localScale().y, 2.0f - 0.25f, 1e-5f);
    Frames(2);
    EXPECT_TRUE(c->isCompleted);
    ExpectNear(t->localScale(), {1, 1, 1});
}

TEST_F(TweenHost, LocalEulerRotationStopsWhileItsObjectIsInactive)
{
    Transform* t = NewObject("T");
    TweenCaseRef<> c = DOLocalRotate(t, Vector3(0, 90, 0), 1);
    Frames(1);
    // Deactivating the object ends the case as a destroyed target does: stopped but not completed.
    t->gameObject()->SetActive(false);
    Frames(1);
    EXPECT_FALSE(c->isActive);
    EXPECT_FALSE(c->isCompleted);
}

TEST_F(TweenHost, LookAtCasesEndFacingThePoint)
{
    Transform* t = NewObject("T", {1, 0, 1});
    // The point shares x and y with the object, so the direction to it is straight down the z
    // axis.
    DOLookAt(t, {1, 0, -5}, 0.5f);
    Transform* flat = NewObject("Flat");
    DOLookAt2D(flat, {0, 3, 0}, LookAtAxis::Z, 0.5f);
    Frames(4);
    ExpectNear(t->forward(), {0, 0, -1});
    // Facing +X turned to face +Y: 90 degrees about z.
    ExpectNear(flat->right(), {0, 1, 0});
}

TEST_F(TweenHost, ShakeStaysWithinItsMagnitudeAndReturnsToItsStart)
{
    Transform* t = NewObject("T", {5, 5, 5});
    DOShake(t, 0.5f, 1.0f);
    // Seven of the eight frames lie inside the shake; the distance limit has a little room for
    // rounding.
    for (int i = 0; i < 7; i++) {
        Frames(1);
        EXPECT_LE(Vector3::Distance(t->position(), {5, 5, 5}), 0.5f + 1e-5f);
    }
    // Rules out a shake that never moves the object, which would pass the limit above as well.
    EXPECT_GT(Vector3::Distance(t->position(), {5, 5, 5}), 0.01f);
    Frames(1);
    ExpectNear(t->position(), {5, 5, 5}, 1e-6f);
}

TEST_F(TweenHost, CurvesAndPathsReachTheirEnds)
{
    Transform* bezier = NewObject("Bezier");
    // The middle control point is (2, 2, 0), so half way the curve is at 0.5 * (2, 2, 0) + 0.25 *
    // (4, 0, 0) = (2, 1, 0).
    DOBezierMove(bezier, {4, 0, 0}, 2, 0, 1);
    Transform* path = NewObject("Path");
    // The legs are 1 and 3 units long. Two units in means the whole first leg and one unit of the
    // second, (1, 0, 1).
    DoPath(path, {{1, 0, 0}, {1, 0, 3}}, 1);
    Transform* target = NewObject("Target", {0, 0, 4});
    Transform* follower = NewObject("Follower");
    DoFollow(follower, target, 1);
    Transform* curveFollower = NewObject("CurveFollower");
    DOBezierFollow(curveFollower, target, 1, 0, 1);

    Frames(4);
    // Half way along a quadratic curve: the middle raised by half the offset.
    ExpectNear(bezier->position(), {2, 1, 0});
    // Constant speed along a path of length 4: two units in.
    ExpectNear(path->position(), {1, 0, 1});
    ExpectNear(follower->position(), {0, 0, 2});
    // Moved in mid-flight: both followers must end at the new place, so they have to read the
    // target as they go instead of storing it at the start.
    target->SetPosition({0, 0, 8});
    Frames(4);
    ExpectNear(bezier->position(), {4, 0, 0}, 1e-6f);
    ExpectNear(path->position(), {1, 0, 3}, 1e-6f);
    ExpectNear(follower->position(), {0, 0, 8}, 1e-6f);
    ExpectNear(curveFollower->position(), {0, 0, 8}, 1e-6f);
}

TEST_F(TweenHost, FollowKeepsTheLastTargetPositionWhenTheTargetGoes)
{
    Transform* target = NewObject("Target", {0, 0, 4});
    Transform* follower = NewObject("Follower");
    DoFollow(follower, target, 1);
    Frames(2);
    Engine::Object::Destroy(target->gameObject());
    // With the two frames before, this makes the full second: the follow runs to its end instead
    // of stopping with the target.
    Frames(6);
    ExpectNear(follower->position(), {0, 0, 4}, 1e-6f);
}

// Counts one tick per resume and never ends by itself. It holds a reference to the caller's
// counter, which must outlive the routine.
Engine::Routine CountFrames(int& ticks)
{
    for (;;) {
        ++ticks;
        co_await Engine::NextFrame{};
    }
}

TEST_F(TweenHost, RoutinesRunOnTheEngineComponentUntilStopped)
{
    int ticks = 0;
    Engine::RoutineHandle handle = Tween::InvokeRoutine(CountFrames(ticks));
    // The first stretch runs inside InvokeRoutine, before a frame has passed; each of the three
    // frames below adds one.
    EXPECT_EQ(ticks, 1);
    Frames(3);
    EXPECT_EQ(ticks, 4);
    Tween::StopCustomRoutine(handle);
    Frames(3);
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(handle.IsRunning());

    // Destroying the runner takes the host with it and clears the instance. A later call must then
    // return an empty handle and log the reason instead of failing.
    Engine::Object::DestroyImmediate(runner);
    EXPECT_EQ(Tween::instance, nullptr);
    EXPECT_FALSE(Tween::InvokeRoutine(CountFrames(ticks)));
    EXPECT_TRUE(log->ContainsFragment("No Tween component"));
}

TEST_F(TweenHost, CasesSurviveASceneLoadButNotTheirDestroyedObjects)
{
    int scene = AddScene("Game");
    Engine::SceneManager::LoadScene(scene);
    // Lets the load happen first, so that the object below is created in the game scene and goes
    // away with it on the second load.
    Frames(1);
    Transform* t = NewObject("InScene");
    float value = 0;
    TweenCaseRef<> moving = DOMove(t, {1, 0, 0}, 10);
    TweenCaseRef<> counting = Tween::DoFloat(0, 1, 10, [&](float v) { value = v; });
    Engine::SceneManager::LoadScene(scene);
    // Both cases last 10 s, so neither can have ended by itself. The move loses its target with
    // the old scene, while the float has no target and goes on, stepped by the host that survives
    // the load.
    Frames(2);
    EXPECT_FALSE(moving->isActive);
    EXPECT_TRUE(counting->isActive);
    EXPECT_GT(value, 0.0f);
}

} // namespace
