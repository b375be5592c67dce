/*
 * Gives each test an engine in a known state and drives it by hand: SetUp resets the application,
 * content root and random seed before the log capture starts, and the stepping and tapping helpers
 * advance time through Application::Step.
 */
#include "tests/support/HeadlessFixture.h"

#include "engine/content/Assets.h"

namespace Engine::Testing {

void HeadlessFixture::SetUp()
{
    Application::Reset();
    // Every test starts from the project's own content, whatever the previous one pointed at.
    Assets::SetRoot(SUDSFIRE_SOURCE_DIR "/content");
    Application::headless = true;
    Random::InitState(12345);
    log = std::make_unique<LogCapture>();
}

void HeadlessFixture::TearDown()
{
    // The reset comes before the log is dropped, so messages logged while the scenes go down are
    // still captured.
    Application::Reset();
    Assets::SetRoot(SUDSFIRE_SOURCE_DIR "/content");
    log.reset();
}

void HeadlessFixture::StepFrames(int n, float seconds)
{
    for (int i = 0; i < n; ++i) Application::Step(seconds);
}

void HeadlessFixture::StepSeconds(float seconds, float frame)
{
    // The 1e-9 absorbs rounding in the summed frame times, which could otherwise leave the clock
    // just under the end and cost an extra frame.
    double end = Time::realtimeSinceStartup + seconds - 1e-9;
    while (Time::realtimeSinceStartup < end) Application::Step(frame);
}

void HeadlessFixture::Tap(Vector2 screenPoint)
{
    Input::InjectTap(screenPoint);
    Application::Step(FRAME);
}

int HeadlessFixture::AddScene(const std::string& name, SceneManager::Builder build)
{
    return SceneManager::RegisterScene(name, std::move(build));
}

} // namespace Engine::Testing
