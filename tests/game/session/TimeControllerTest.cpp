/*
 * Checks the slow-motion control: a curve or an easing drives Time::timeScale in real time, and
 * Time::fixedDeltaTime follows at 0.02 times the scale. One static tween reference holds the
 * current run, and starting another run ends the one before it. Both kinds of run finish at
 * exactly 1.
 */
#include "game/session/TimeController.h"

#include "core/startup/TweenInitModule.h"
#include "core/tween/Tween.h"
#include "tests/support/HeadlessFixture.h"

using namespace Lumora;
using Engine::AnimationCurve;
using Engine::Keyframe;
using Engine::Time;
using Lumora::Sudsfire::TimeController;

namespace {

class TimeControllerTest : public Engine::Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        // The tween system must be set up before LerpTime can start a tween.
        TweenInitModule module;
        module.CreateComponent(*Engine::GameObject::Create("Initialiser"));
    }
    void TearDown() override
    {
        // The reference is static and would otherwise carry this test's tween over into the next
        // one.
        TimeController::timeTweenCase = nullptr;
        HeadlessFixture::TearDown();
        Tween::Init(0, 0, 0);
    }
    // Slow motion down to 0.2 half way and back up (flat at the keys).
    static AnimationCurve Dip()
    {
        return AnimationCurve{Keyframe(0, 1), Keyframe(0.5f, 0.2f), Keyframe(1, 1)};
    }
};

TEST_F(TimeControllerTest, CurveIsFollowedInRealTimeAndEndsExactlyAtNormalSpeed)
{
    TimeController::LerpTime(Dip(), 2.0f);
    StepSeconds(0.5f);
    float quarter = Time::timeScale;
    // Half a second into a curve of 2 seconds is a quarter of the way along it.
    EXPECT_NEAR(quarter, Dip().Evaluate(0.25f), 0.02f);
    StepSeconds(0.5f);
    // One real second in, whatever the slowed game clock says.
    EXPECT_NEAR(Time::timeScale, 0.2f, 1e-3f);
    EXPECT_NEAR(Time::fixedDeltaTime, 0.004f, 1e-5f);
    EXPECT_NEAR(Time::fixedDeltaTime, Time::timeScale * 0.02f, 1e-7f);
    // The scale falls from 1 to 0.2 during this second, about 0.6 on average, so the game clock
    // shows roughly 0.6 seconds.
    EXPECT_LT(Time::time, 0.8);

    StepSeconds(1.0f);
    StepFrames(1);
    ASSERT_TRUE(TimeController::timeTweenCase->isCompleted);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(Time::fixedDeltaTime, 0.02f);
}

TEST_F(TimeControllerTest, CurveEndsAtOneEvenWhenItsLastKeyIsNot)
{
    TimeController::LerpTime(AnimationCurve::Linear(0, 1, 1, 0.3f), 0.5f);
    // The curve itself ends at 0.3, but finishing the run sets the scale to 1.
    StepSeconds(0.6f);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(Time::fixedDeltaTime, 0.02f);
}

TEST_F(TimeControllerTest, ASecondCurveCutsTheFirstOffWithoutResettingTheScale)
{
    TimeController::LerpTime(Dip(), 2.0f);
    StepSeconds(1.0f);
    TweenCaseRef<> first = TimeController::timeTweenCase;
    float slowed = Time::timeScale;
    TimeController::LerpTime(AnimationCurve::Linear(0, 0.5f, 1, 0.5f), 1.0f);
    EXPECT_FALSE(first->isActive);
    // Starting a curve writes nothing by itself. The scale stays near 0.2 until the next frame,
    // which writes the new curve's 0.5.
    EXPECT_EQ(Time::timeScale, slowed);
    StepFrames(1);
    EXPECT_FALSE(first->isCompleted);
    EXPECT_NEAR(Time::timeScale, 0.5f, 1e-6f);
}

TEST_F(TimeControllerTest, ResetSmoothAtNormalSpeedStartsNothing)
{
    TimeController::LerpTime(Dip(), 2.0f);
    TweenCaseRef<> running = TimeController::timeTweenCase;
    // No frame has passed since the start, so the scale is still exactly 1 although the curve is
    // running. The reset then returns early and leaves that curve alone.
    ASSERT_EQ(Time::timeScale, 1.0f);
    TimeController::ResetSmooth(0.5f, Ease::Type::QuadOut);
    EXPECT_EQ(TimeController::timeTweenCase, running);
    EXPECT_TRUE(running->isActive);
}

TEST_F(TimeControllerTest, ResetSmoothEasesBackToOneInRealTime)
{
    TimeController::LerpTime(Dip(), 2.0f);
    StepSeconds(1.0f);
    TweenCaseRef<> curve = TimeController::timeTweenCase;
    TimeController::ResetSmooth(0.5f, Ease::Type::QuadOut);
    EXPECT_FALSE(curve->isActive);
    StepSeconds(0.25f);
    // QuadOut(0.5) = 0.75 of the way from 0.2 to 1.
    EXPECT_NEAR(Time::timeScale, 0.2f + 0.8f * 0.75f, 0.02f);
    StepSeconds(0.3f);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(Time::fixedDeltaTime, 0.02f);
}

TEST_F(TimeControllerTest, ResetTimeIsImmediateButTheRunningTweenGoesOn)
{
    TimeController::LerpTime(Dip(), 2.0f);
    StepSeconds(0.5f);
    TimeController::ResetTime();
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(Time::fixedDeltaTime, 0.02f);
    // The tween was not stopped, so its next update writes over the 1.
    StepFrames(1);
    EXPECT_LT(Time::timeScale, 1.0f);
}

TEST_F(TimeControllerTest, RemovingAllTweensLeavesTheLastWrittenScale)
{
    TimeController::LerpTime(Dip(), 2.0f);
    StepSeconds(1.0f);
    float slowed = Time::timeScale;
    Tween::RemoveAll();
    // The curve would have ended at 1 within this time, so an unchanged scale shows that nothing
    // writes it any more.
    StepSeconds(2.0f);
    EXPECT_EQ(Time::timeScale, slowed);
    EXPECT_FALSE(TimeController::timeTweenCase->isActive);
}

} // namespace
