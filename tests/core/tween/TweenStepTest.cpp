// The list step's shortcuts: the flags read together, the easings evaluated in place, callbacks kept as
// their own type, cases of one type stepped in runs. Each must behave exactly as the plain definitions do.
#include "core/tween/Tween.h"
#include "core/tween/TweenCases.h"
#include "tests/core/tween/TweenFixtures.h"

#include <functional>
#include <string>
#include <vector>

using namespace Lumora;

namespace {

using Testing::STEP;
using TweenStep = Testing::TweenListsFixture;

// A custom easing that is not one of the standard objects: the step must call it.
class HalfEasing : public Ease::IEasingFunction
{
public:
    float Interpolate(float p) const override { return p * 0.5f; }
};

TEST_F(TweenStep, EveryEasingGivesTheValueOfItsFunction)
{
    for (int t = 0; t < Ease::TYPES_COUNT; t++) {
        auto type = static_cast<Ease::Type>(t);
        float last = 0;
        TweenCaseRef<> c = Tween::DoFloat(2, 10, 1, [&](float v) { last = v; });
        c->SetEasing(type);
        Tween::StepList(TweenType::Update, 3 * STEP, 3 * STEP, 1);
        float eased = Ease::GetFunction(type)->Interpolate(c->state);
        EXPECT_FLOAT_EQ(last, 2 + (10 - 2) * eased) << "type " << t;
        EXPECT_EQ(c->Interpolate(c->state), eased) << "type " << t;
        c->Kill();
    }
    HalfEasing half;
    float last = 0;
    TweenCaseRef<> c = Tween::DoFloat(0, 8, 1, [&](float v) { last = v; });
    c->SetCustomEasing(&half);
    Tween::StepList(TweenType::Update, 2 * STEP, 2 * STEP, 1);
    EXPECT_EQ(last, 1.0f);
}

float recorded = -1;
void Record(float v)
{
    recorded = v;
}

TEST_F(TweenStep, CallbacksOfEveryKindAreCalledAndEmptyOnesSkipped)
{
    float fromLambda = -1, fromFunction = -1;
    std::function<void(float)> function = [&](float v) { fromFunction = v; };
    recorded = -1;
    Tween::DoFloat(0, 1, 0.5f, [&](float v) { fromLambda = v; });
    Tween::DoFloat(0, 1, 0.5f, function);
    Tween::DoFloat(0, 1, 0.5f, &Record);
    Tween::DoFloat(0, 1, 0.5f, static_cast<void (*)(float)>(nullptr));
    Tween::DoFloat(0, 1, 0.5f, std::function<void(float)>());
    Tween::DoFloat(0, 1, 0.5f, nullptr);
    Tween::StepList(TweenType::Update, STEP, STEP, 1);
    EXPECT_EQ(fromLambda, 0.25f);
    EXPECT_EQ(fromFunction, 0.25f);
    EXPECT_EQ(recorded, 0.25f);
    for (int i = 0; i < 3; i++)
        Tween::StepList(TweenType::Update, STEP, STEP, 1);
    EXPECT_EQ(fromLambda, 1.0f);
    EXPECT_EQ(fromFunction, 1.0f);
    EXPECT_EQ(recorded, 1.0f);
    EXPECT_EQ(Tween::GetList(TweenType::Update).tweensCount, 0);
}

TEST_F(TweenStep, EachFlagDecidesWhetherACaseRuns)
{
    struct Case
    {
        bool paused, unscaled, completed;
        float timeScale;
        bool advances, completes;
    };
    const Case CASES[] = {
        {false, false, false, 1, true, false},  {true, false, false, 1, false, false},
        {false, true, false, 1, true, false},   {false, false, true, 1, true, true},
        {false, false, false, 0, false, false}, {false, true, false, 0, true, false},
        {true, true, false, 0, false, false},   {false, false, true, 0, false, false},
        {false, true, true, 0, true, true},
    };
    for (const Case& k : CASES) {
        int completions = 0;
        TweenCaseRef<> c = Tween::DoFloat(0, 1, 1, [](float) {});
        c->OnComplete([&] { completions++; });
        c->isPaused = k.paused;
        c->isUnscaled = k.unscaled;
        c->isCompleted = k.completed;
        Tween::StepList(TweenType::Update, STEP * k.timeScale, STEP, k.timeScale);
        const char* what = k.paused ? "paused" : k.unscaled ? "unscaled" : "scaled";
        EXPECT_EQ(c->state > 0, k.advances)
            << what << " completed " << k.completed << " scale " << k.timeScale;
        EXPECT_EQ(completions, k.completes ? 1 : 0) << what << " scale " << k.timeScale;
        c->Kill();
        Tween::StepList(TweenType::Update, 0, 0, 1);
    }
}

// A case made without TweenCase::Create, which the step calls through its virtual steps.
class HandMadeCase final : public TweenCase
{
public:
    std::vector<std::string>* order = nullptr;

    static HandMadeCase* Make(std::vector<std::string>* order)
    {
        auto* c = new HandMadeCase();
        c->order = order;
        return c;
    }
    void Invoke(float) override { order->push_back("h"); }
    void DefaultComplete() override {}
};

TEST_F(TweenStep, RunsOfOneTypeStepEverySlotInOrder)
{
    // Five slots, all taken: the completion callback of "a" starts a case that grows the slot array in the
    // middle of the run "a", "b".
    Tween::Init(5, 0, 0);
    std::vector<std::string> order;
    auto startFloat = [&order](const char* name, float time) {
        return Tween::DoFloat(0, 1, time, [&order, name](float) { order.push_back(name); });
    };
    TweenCaseRef<> c;
    TweenCaseRef<> a = startFloat("a", STEP);
    startFloat("b", 1);
    TweenCaseRef<> h(HandMadeCase::Make(&order));
    h->SetTime(1);
    h->StartTween();
    c = startFloat("c", 1);
    Tween::DoColor(Engine::Color(), Engine::Color(), 1, [&order](Engine::Color) { order.push_back("d"); });
    a->OnComplete([&] {
        startFloat("late", 1);
        c->Kill();
    });

    Tween::StepList(TweenType::Update, STEP, STEP, 1);

    // "a" is invoked and then completed (which calls back with the result); "c" was killed before its turn.
    const std::vector<std::string> expected = {"a", "a", "b", "h", "d", "late"};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(log->ContainsFragment("Current size - 55"));
    EXPECT_EQ(Tween::GetList(TweenType::Update).tweensCount, 4);
    EXPECT_EQ(a->activeId, -1);
    EXPECT_EQ(h->activeId, 2);
}

} // namespace
