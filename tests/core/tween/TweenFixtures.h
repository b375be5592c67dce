#pragma once

// The two ways the tween tests run the engine.

#include "core/startup/TweenInitModule.h"
#include "core/tween/Tween.h"
#include "tests/support/HeadlessFixture.h"

namespace Lumora::Testing {

/// Steps exact in binary, so sums of steps are exact.
constexpr float STEP = 0.125f;

/// The lists stepped by hand, with explicit deltas and time scale.
class TweenListsFixture : public Engine::Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        Tween::Init(300, 30, 0);
    }
    void TearDown() override
    {
        Tween::Init(0, 0, 0);
        HeadlessFixture::TearDown();
    }
    static void Step(TweenType type = TweenType::Update, float dt = STEP, float timeScale = 1.0f)
    {
        Tween::StepList(type, dt * timeScale, dt, timeScale);
    }
};

/// The engine component created by its start-up module, stepped by the real frame loop.
class TweenHostFixture : public Engine::Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        runner = Engine::GameObject::Create("Initialiser");
        TweenInitModule module;
        host = module.CreateComponent(*runner);
        // No physics steps unless a test wants them.
        Engine::Time::fixedDeltaTime = 1000.0f;
    }
    void TearDown() override
    {
        HeadlessFixture::TearDown();
        Tween::Init(0, 0, 0);
    }
    void Frames(int n) { StepFrames(n, STEP); }

    Engine::GameObject* runner = nullptr;
    Tween* host = nullptr;
};

} // namespace Lumora::Testing
