/*
 * Steps the static tween lists by hand and checks when a case waits, moves, completes, leaves its
 * list or grows it. Each test starts cases through Tween, calls the fixture's Step, then reads the
 * recorded callback values, the case handle or the list's own counters. The expected values put
 * STEP at 0.125 s, so progress after n steps is n * 0.125 / duration. Killing or completing a case
 * only marks it; the list catches up in the following Step, which is why many checks come one step
 * later.
 */
#include <functional>
#include "core/tween/Tween.h"
#include "core/tween/TweenCases.h"
#include "tests/core/tween/TweenFixtures.h"

#include <string>
#include <vector>

using namespace Lumora;
using Engine::LogLevel;

namespace {

using Testing::STEP;

class TweenLists : public Testing::TweenListsFixture
{
protected:
    // Lasts 100 s, or 800 steps, so it cannot finish by itself during a test that only watches
    // list slots. The lambda copies the pointer, not the vector, so a vector passed in must
    // outlive the case; null means the values are dropped.
    static TweenCaseRef<> LongCase(std::vector<float>* values = nullptr, TweenType type = TweenType::Update)
    {
        return Tween::DoFloat(
            0, 1, 100,
            [values](float v) {
                if (values) values->push_back(v);
            },
            0, false, type);
    }
};

TEST_F(TweenLists, DelayedCallWithoutDelayRunsAtOnceAndReturnsNone)
{
    // Zero and negative delays take the same path: the callback runs inside the call, the returned
    // handle is empty and no slot is used.
    for (float delay : {0.0f, -1.0f}) {
        int calls = 0;
        TweenCaseRef<> c = Tween::DelayedCall(delay, [&] { calls++; });
        EXPECT_FALSE(c) << "delay " << delay;
        EXPECT_EQ(calls, 1) << "delay " << delay;
    }
    EXPECT_EQ(Tween::GetList(TweenType::Update).tweensCount, 0);
}

TEST_F(TweenLists, DelayedCallRunsOnTheStepWhereItsStateReachesOne)
{
    int calls = 0;
    // Two steps cover 0.25 s of 0.3 s, which is a state of 0.8333; the third passes 1 and fires.
    TweenCaseRef<> c = Tween::DelayedCall(0.3f, [&] { calls++; });
    ASSERT_TRUE(c);
    Step();
    Step();
    EXPECT_EQ(calls, 0);
    EXPECT_NEAR(c->state, 0.833333f, 1e-5f);
    Step();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(c->isCompleted);
    // Removed at the end of that step; the handle still reads the case.
    EXPECT_EQ(c->activeId, -1);
    EXPECT_FALSE(c->isActive);
    // One more step shows that a removed case is not invoked a second time.
    Step();
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenLists, TimeScaleZeroFreezesScaledCasesAndTheirDelaysWhileUnscaledGoOn)
{
    std::vector<float> scaled, unscaled;
    // The trailing 0.5 is a delay in scaled time, so at scale zero neither the delay nor the state
    // may move.
    TweenCaseRef<> s = Tween::DoFloat(
        0, 10, 1, [&](float v) { scaled.push_back(v); }, 0.5f);
    // The last argument selects unscaled time, which keeps running in the loop below.
    TweenCaseRef<> u = Tween::DoFloat(
        0, 10, 1, [&](float v) { unscaled.push_back(v); }, 0.0f, true);
    for (int i = 0; i < 5; i++)
        Step(TweenType::Update, STEP, 0.0f);
    EXPECT_TRUE(scaled.empty());
    EXPECT_EQ(s->currentDelay, 0.0f);
    EXPECT_EQ(s->state, 0.0f);
    ASSERT_EQ(unscaled.size(), 5u);
    // Five steps give 0.625 s of a 1 s tween, and 0.625 * 10 is 6.25.
    EXPECT_NEAR(unscaled.back(), 6.25f, 1e-4f);
    // Back to normal speed, the scaled case first sits out its delay.
    for (int i = 0; i < 4; i++)
        Step();
    // Four steps use up exactly the 0.5 s of delay. The step that finishes the delay does not yet
    // move the value; the fifth gives 0.125 * 10 = 1.25.
    EXPECT_TRUE(scaled.empty());
    EXPECT_EQ(s->currentDelay, 0.5f);
    Step();
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_NEAR(scaled[0], 1.25f, 1e-4f);
}

TEST_F(TweenLists, DelayedCaseLeavesTheValueAloneThenInterpolatesFromItsStart)
{
    std::vector<float> values;
    TweenCaseRef<> c = Tween::DoFloat(
        2, 4, 2, [&](float v) { values.push_back(v); }, 1.0f);
    // Eight steps of 0.125 s equal the 1 s delay, so the ninth is the first to write a value.
    for (int i = 0; i < 8; i++)
        Step();
    EXPECT_TRUE(values.empty());
    Step();
    ASSERT_EQ(values.size(), 1u);
    // One step is 0.125 / 2 = 0.0625 of the way from 2 to 4, hence 2.125.
    EXPECT_NEAR(values[0], 2.125f, 1e-5f);
    // Brings the moving time to 15 steps, 1.875 s of 2 s; the sixteenth completes the case.
    for (int i = 0; i < 14; i++)
        Step();
    EXPECT_FALSE(c->isCompleted);
    Step();
    EXPECT_TRUE(c->isCompleted);
    // The last step's value, then the exact result on completion.
    EXPECT_FLOAT_EQ(values.back(), 4.0f);
}

TEST_F(TweenLists, KillingFromACompletionCallbackOrTwiceIsHarmless)
{
    int completions = 0, second = 0;
    TweenCaseRef<> c = Tween::DelayedCall(0.1f, [&] { completions++; });
    // The double Kill in this callback is never reached, as c is killed below before any step. The
    // case named self further down covers killing from inside a completion.
    c->OnComplete([&] {
        second++;
        c->Kill();
        c->Kill();
    });
    // Adds 100 instead of 1, so a wrong callback would show which case it came from.
    TweenCaseRef<> killed = Tween::DelayedCall(0.1f, [&] { completions += 100; });
    killed->Kill();
    killed->Kill();
    EXPECT_FALSE(killed->isActive);
    // KillActive reports whether it had a live case to kill, so the second call returns false.
    EXPECT_TRUE(KillActive(c));
    EXPECT_FALSE(KillActive(c));
    // Killed before its end: no callbacks run.
    Step();
    Step();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(Tween::GetList(TweenType::Update).tweensCount, 0);

    // 0.1 s is shorter than one step, so the first Step completes the case and runs the Kill while
    // the list is still being stepped.
    TweenCaseRef<> self = Tween::DelayedCall(0.1f, [&] { completions++; });
    self->OnComplete([&] { self->Kill(); });
    Step();
    EXPECT_EQ(completions, 1);
    Step();
    EXPECT_EQ(Tween::GetList(TweenType::Update).tweensCount, 0);
    // A case already gone from its list and a null handle both count as nothing to kill.
    EXPECT_FALSE(KillActive(self));
    EXPECT_FALSE(KillActive(nullptr));
}

TEST_F(TweenLists, CompletionCallbacksRunInOrderAfterTheFinalValue)
{
    std::vector<std::string> order;
    // At 0.1 s the first step overshoots the end. The value 1 is written twice, once by the step's
    // interpolation and once by completion, and only then do the callbacks run in the order they
    // were added.
    TweenCaseRef<> c =
        Tween::DoFloat(0, 1, 0.1f, [&](float v) { order.push_back("value " + std::to_string(v)); });
    c->OnComplete([&] { order.push_back("first"); })->OnComplete([&] { order.push_back("second"); });
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"value 1.000000", "value 1.000000", "first", "second"}));
}

TEST_F(TweenLists, CompleteByHandFinishesOnTheNextStep)
{
    std::vector<float> values;
    TweenCaseRef<> c = Tween::DoFloat(0, 8, 10, [&](float v) { values.push_back(v); });
    c->Pause();
    // Completing also lifts the pause, otherwise the next step would pass the case by. A second
    // call finds it already completed and returns false, and no value is written until Step runs.
    EXPECT_TRUE(CompleteActive(c));
    EXPECT_FALSE(CompleteActive(c));
    EXPECT_FALSE(c->isPaused);
    EXPECT_TRUE(values.empty());
    Step();
    ASSERT_FALSE(values.empty());
    EXPECT_FLOAT_EQ(values.back(), 8.0f);
    EXPECT_EQ(c->activeId, -1);
}

TEST_F(TweenLists, FullListsGrowByFiftyWithAWarning)
{
    const std::string update = "[Tween]: The amount of the tweens (update) was adjusted. Current size - 350. "
                               "Change the default amount to prevent performance leak!";
    // The update list starts with room for 300, so filling it exactly must not warn; the 301st
    // case makes it grow to 350.
    for (int i = 0; i < 300; i++)
        LongCase();
    EXPECT_FALSE(log->ContainsFragment("was adjusted"));
    LongCase();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, update));
    EXPECT_EQ(Tween::GetList(TweenType::Update).tweens.size(), 350u);
    EXPECT_EQ(Tween::GetList(TweenType::Update).tweensCount, 301);

    // A list that starts with no room at all grows the same way, from 0 to 50 on its first case.
    LongCase(nullptr, TweenType::LateUpdate);
    EXPECT_TRUE(log->Contains(LogLevel::Warning,
                              "[Tween]: The amount of the tweens (late) was adjusted. Current size - 50. "
                              "Change the default amount to prevent performance leak!"));
    // Room for 30 plus one case too many gives 30 + 50 = 80.
    for (int i = 0; i < 31; i++)
        LongCase(nullptr, TweenType::FixedUpdate);
    EXPECT_TRUE(log->ContainsFragment("(fixed) was adjusted. Current size - 80."));
}

TEST_F(TweenLists, CompactionKeepsTheOrderOfTheRemainingCases)
{
    std::vector<TweenCaseRef<>> cases;
    for (int i = 0; i < 7; i++)
        cases.push_back(LongCase());
    cases[2]->Kill();
    cases[5]->Kill();
    // This step only empties slots 2 and 5. It records the lowest hole, 2, as the place to start
    // compacting from, while the other cases keep their slots.
    Step();
    const TweenUpdateList& list = Tween::GetList(TweenType::Update);
    EXPECT_EQ(list.tweensCount, 5);
    EXPECT_TRUE(list.requiresActiveReorganization);
    EXPECT_EQ(list.reorganizeFromID, 2);
    EXPECT_EQ(cases[2]->activeId, -1);

    // The next step compacts first.
    std::vector<int> seen;
    Step();
    // Original numbers of the survivors in slot order: 3 moves to slot 2, 4 to slot 3 and 6 to
    // slot 4. Each case's activeId must follow its move, since it names the slot.
    const int expected[] = {0, 1, 3, 4, 6};
    for (int slot = 0; slot < 5; slot++) {
        TweenCase* c = cases[expected[slot]].Get();
        EXPECT_EQ(list.tweens[slot], c) << "slot " << slot;
        EXPECT_EQ(c->activeId, slot);
    }
    // The slots vacated at the top must be cleared, or a case would be listed twice.
    EXPECT_EQ(list.tweens[5], nullptr);
    EXPECT_EQ(list.tweens[6], nullptr);
    EXPECT_EQ(list.maxActiveLookupID, 4);
    EXPECT_FALSE(list.requiresActiveReorganization);
    EXPECT_EQ(list.reorganizeFromID, -1);

    // Removing only the top slot just lowers the highest used slot; a new case lands after it.
    cases[6]->Kill();
    Step();
    // After compaction case 6 sat in slot 4. Its removal leaves slots 0 to 3 filled without a gap,
    // so the new case takes slot 4 and nothing else moves.
    TweenCaseRef<> added = LongCase();
    EXPECT_EQ(added->activeId, 4);
    EXPECT_EQ(list.maxActiveLookupID, 4);
    EXPECT_EQ(list.tweens[3], cases[4].Get());
}

TEST_F(TweenLists, WholeListOperationsReachEveryCaseEvenBeforeCompaction)
{
    std::vector<TweenCaseRef<>> cases;
    for (int i = 0; i < 7; i++)
        cases.push_back(LongCase());
    TweenCaseRef<> fixed = LongCase(nullptr, TweenType::FixedUpdate);
    cases[2]->Kill();
    cases[5]->Kill();
    Step(); // leaves holes in slots 2 and 5; the case in slot 6 sits above the count
    Tween::Pause(TweenType::Update);
    // The count is 5 here, so a loop bounded by it would stop before slot 6 and miss the last
    // case.
    for (int i : {0, 1, 3, 4, 6})
        EXPECT_TRUE(cases[i]->isPaused) << "case " << i;
    EXPECT_FALSE(fixed->isPaused);
    Tween::ResumeAll();
    EXPECT_FALSE(cases[6]->isPaused);
    Tween::PauseAll();
    EXPECT_TRUE(fixed->isPaused);
    Tween::Resume(TweenType::FixedUpdate);
    EXPECT_FALSE(fixed->isPaused);
    EXPECT_TRUE(cases[0]->isPaused);

    // Removing a list makes its cases inactive at once and leaves other lists alone; the counts
    // are checked only after each list has had a step.
    Tween::Remove(TweenType::FixedUpdate);
    EXPECT_FALSE(fixed->isActive);
    EXPECT_TRUE(cases[0]->isActive);
    Tween::RemoveAll();
    Step();
    Step(TweenType::FixedUpdate);
    EXPECT_EQ(Tween::GetList(TweenType::Update).tweensCount, 0);
    EXPECT_EQ(Tween::GetList(TweenType::FixedUpdate).tweensCount, 0);
    EXPECT_FALSE(Tween::GetList(TweenType::Update).hasActiveTweens);
}

TEST_F(TweenLists, PausedCasesStandStill)
{
    std::vector<float> values;
    TweenCaseRef<> c = Tween::DoFloat(0, 1, 1, [&](float v) { values.push_back(v); });
    Step();
    c->Pause();
    Step();
    Step();
    // Only the step before the pause wrote a value; a paused case gets no callback at all.
    EXPECT_EQ(values.size(), 1u);
    c->Resume();
    Step();
    ASSERT_EQ(values.size(), 2u);
    // Two running steps make 0.25; the two paused ones add nothing.
    EXPECT_NEAR(values[1], 0.25f, 1e-5f);
}

TEST_F(TweenLists, NextFrameFiresOnTheStepWhoseCounterReachesTheRecordedFrame)
{
    Step();
    Step();
    int onNext = 0, afterTwo = 0, startedInside = 0, fixed = 0;
    EXPECT_EQ(Tween::UpdateFramesCount(), 2);
    TweenCaseRef<> c = Tween::NextFrame([&] { onNext++; });
    // The counter stands at 2 and the default wait is one frame, so frame 3 is recorded. The cast
    // is needed because the handle is typed as the base case.
    EXPECT_EQ(static_cast<TweenCaseNextFrame*>(c.Get())->resultFrame, 3);
    Tween::NextFrame([&] { afterTwo++; }, 2);
    Tween::NextFrame([&] { fixed++; }, 1, false, TweenType::FixedUpdate);
    // Started inside a step: it is stepped in the same pass but waits for the next frame.
    Tween::DelayedCall(STEP, [&] { Tween::NextFrame([&] { startedInside++; }); });
    // No list exists for the value 3, so the call returns an empty handle instead of starting a
    // case.
    EXPECT_FALSE(Tween::NextFrame([] {}, 1, false, static_cast<TweenType>(3)));

    // The counter is already 3 while the cases are stepped. The first case fires, and the one
    // started inside this step records frame 4 and has to wait.
    Step();
    EXPECT_EQ(onNext, 1);
    EXPECT_EQ(afterTwo, 0);
    EXPECT_EQ(startedInside, 0);
    EXPECT_EQ(fixed, 0); // physics steps count on their own list
    Step();
    EXPECT_EQ(afterTwo, 1);
    EXPECT_EQ(startedInside, 1);
    EXPECT_EQ(fixed, 0);
    Step(TweenType::FixedUpdate);
    EXPECT_EQ(fixed, 1);
    EXPECT_EQ(onNext, 1);
}

TEST_F(TweenLists, CasesStartedByCallbacksAreSteppedInTheSamePass)
{
    std::vector<float> values;
    // The call ends on the first step and its callback appends a tween to the list being walked.
    // The walk reaches it too, so it gets a full step and writes 0.125.
    Tween::DelayedCall(STEP, [&] { Tween::DoFloat(0, 1, 1, [&](float v) { values.push_back(v); }); });
    Step();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0], 0.125f, 1e-5f);
}

// A tutorial hand presses and lifts for ever, each move starting the next; one frame longer than many moves
// (a hitch, a page shown again) must not run the chain for ever inside that frame.
TEST_F(TweenLists, AChainOfCasesShorterThanTheFrameEndsTheStepAndGoesOnInTheNext)
{
    int links = 0;
    std::function<void()> next = [&] {
        ++links;
        // The delay has to be above zero: DelayedCall runs its callback at once otherwise, and
        // next would call itself without end.
        Tween::DelayedCall(STEP / 100, next);
    };
    next();
    Step();
    const int firstStep = links;
    EXPECT_GT(firstStep, 1) << "cases started by callbacks still step in the same pass";
    // links also counts the call made by hand before the step, so it may exceed the limit on cases
    // started inside one.
    EXPECT_LE(firstStep, Tween::UpdateList::MAX_CASES_STARTED_IN_A_STEP + 2);
    Step();
    EXPECT_GT(links, firstStep) << "the chain goes on in the next step";
    // The lists are static while links and next are locals captured by reference, so the chain is
    // cut before they go out of scope.
    next = [] {};
    Tween::RemoveAll();
}

TEST_F(TweenLists, WaitForConditionCompletesOnTheStepAfterItsConditionHolds)
{
    int checks = 0, done = 0;
    bool ready = false;
    // The callback gets the case itself on every step and ends the wait by calling Complete on it.
    TweenCaseRef<> c = Tween::DoWaitForCondition([&](TweenCase& self) {
        checks++;
        if (ready) self.Complete();
    });
    c->OnComplete([&] { done++; });
    Step();
    Step();
    EXPECT_EQ(checks, 2);
    ready = true;
    Step();
    // Complete() inside Invoke is seen by the same step.
    EXPECT_EQ(done, 1);
    // Two checks found the condition false and the third found it true; completing ends the
    // checking.
    EXPECT_EQ(checks, 3);
}

TEST_F(TweenLists, ColorsInterpolateChannelByChannel)
{
    Engine::Color last;
    Tween::DoColor(Engine::Color(0, 0, 0, 0), Engine::Color(1, 0.5f, 0.2f, 1), 0.5f,
                   [&](Engine::Color c) { last = c; });
    Step();
    // One step is 0.125 / 0.5 = 0.25 of the way, applied to each channel, alpha included.
    EXPECT_EQ(last, Engine::Color(0.25f, 0.125f, 0.05f, 0.25f));
    for (int i = 0; i < 3; i++)
        Step();
    EXPECT_EQ(last, Engine::Color(1, 0.5f, 0.2f, 1));
}

TEST_F(TweenLists, EasingShapesTheProgress)
{
    struct Case
    {
        Ease::Type type;
        float expectedAtHalf;
    };
    // Values at half progress over 0 to 10: QuadIn gives 0.5 * 0.5 * 10 = 2.5. BackIn goes below
    // the start, so the interpolation must not clamp eased progress to 0..1.
    const Case CASES[] = {
        {Ease::Type::Linear, 5.0f}, {Ease::Type::QuadIn, 2.5f}, {Ease::Type::BackIn, -3.75f}};
    for (const Case& k : CASES) {
        float last = 0;
        TweenCaseRef<> c = Tween::DoFloat(0, 10, 1, [&](float v) { last = v; });
        c->SetEasing(k.type);
        for (int i = 0; i < 4; i++)
            Step();
        EXPECT_NEAR(last, k.expectedAtHalf, 1e-4f) << "type " << static_cast<int>(k.type);
        // The case holds a reference to this iteration's last, so it is ended before the variable
        // goes away.
        c->Kill();
    }
    // A curve easing sampled over its own time range.
    float last = 0;
    TweenCaseRef<> c = Tween::DoFloat(0, 10, 1, [&](float v) { last = v; });
    // The keys span times 0 to 4, so progress 0.5 reads the curve at time 2, where it peaks at 1.
    // The tween's value is then 10, its end value, only half way through.
    c->SetCurveEasing(
        Engine::AnimationCurve{Engine::Keyframe(0, 0), Engine::Keyframe(2, 1), Engine::Keyframe(4, 0)});
    for (int i = 0; i < 4; i++)
        Step();
    EXPECT_NEAR(last, 10.0f, 1e-4f);
}

TEST_F(TweenLists, ZeroDurationCompletesOnTheFirstStepEvenWithoutTime)
{
    float last = -1;
    TweenCaseRef<> c = Tween::DoFloat(0, 3, 0, [&](float v) { last = v; });
    // Calls the list directly with no elapsed time. Dividing no time by no duration gives no
    // usable progress, so a case of zero length has to count as finished regardless.
    Tween::StepList(TweenType::Update, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(c->isCompleted);
    EXPECT_EQ(last, 3.0f);
}

TEST_F(TweenLists, CollectionCompletesWhenEveryMemberHas)
{
    int done = 0;
    // Cases started between Begin and End join the collection without being added by hand.
    std::shared_ptr<TweenCaseCollection> collection = Tween::BeginTweenCaseCollection();
    Tween::DelayedCall(0.1f, {});
    Tween::DelayedCall(0.3f, {});
    Tween::EndTweenCaseCollection();
    Tween::DelayedCall(0.5f, {}); // after the collection closed
    collection->OnComplete([&] { done++; });
    EXPECT_EQ(collection->tweensCount, 2);
    EXPECT_FALSE(collection->IsComplete());
    Step();
    // The 0.1 s member ends on the first step and the 0.3 s member on the third, which completes
    // the collection.
    EXPECT_EQ(collection->completedTweensCount, 1);
    Step();
    Step();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(collection->IsComplete());

    // A killed member never completes, so neither does its collection.
    std::shared_ptr<TweenCaseCollection> other = Tween::BeginTweenCaseCollection();
    TweenCaseRef<> a = Tween::DelayedCall(0.1f, {});
    TweenCaseRef<> b = Tween::DelayedCall(0.1f, {});
    Tween::EndTweenCaseCollection();
    // Each collection adds a different amount, 1, 10 or 100, so the total tells which of them
    // completed.
    other->OnComplete([&] { done += 10; });
    b->Kill();
    Step();
    Step();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(other->IsComplete());

    // Completing the collection completes its members on their next step.
    auto third = std::make_shared<TweenCaseCollection>();
    *third + Tween::DelayedCall(5, {}) + Tween::DelayedCall(7, {});
    third->OnComplete([&] { done += 100; });
    // The members would need 40 and 56 steps by themselves; one step after Complete they are done
    // and the total is 101.
    third->Complete();
    Step();
    EXPECT_EQ(done, 101);
}

TEST_F(TweenLists, StartingTwiceIsRefused)
{
    TweenCaseRef<> c = LongCase();
    c->StartTween();
    EXPECT_TRUE(log->ContainsFragment("can be started only once"));
    // The refused start must not put the case in a second slot, where it would be stepped twice
    // per pass.
    EXPECT_EQ(Tween::GetList(TweenType::Update).tweensCount, 1);
}

TEST_F(TweenLists, SetTypeIsIgnoredOnceStarted)
{
    TweenCaseRef<> c = LongCase();
    c->SetType(TweenType::LateUpdate);
    EXPECT_EQ(c->tweenType, TweenType::Update);
    // Create returns a case that is not started yet, so its type can still choose the list that
    // StartTween puts it in.
    TweenCaseRef<TweenCaseDefault> manual = TweenCase::Create<TweenCaseDefault>();
    manual->SetType(TweenType::FixedUpdate)->SetTime(1);
    manual->StartTween();
    EXPECT_EQ(manual->activeId, 0);
    EXPECT_EQ(Tween::GetList(TweenType::FixedUpdate).tweens[0], manual.Get());
}

} // namespace

namespace {

TEST_F(TweenLists, InitDropsEveryCaseForGood)
{
    int calls = 0;
    TweenCaseRef<> kept = Tween::DelayedCall(0.1f, [&] { calls++; });
    Tween::Init(300, 30, 0);
    EXPECT_EQ(kept->activeId, -1);
    EXPECT_FALSE(kept->isActive);
    // A case dropped by Init cannot be brought back: starting it again leaves the list empty and
    // its callback never runs.
    kept->StartTween();
    Step();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Tween::GetList(TweenType::Update).tweensCount, 0);
    EXPECT_EQ(Tween::UpdateFramesCount(), 1);
}

} // namespace
