// The frame loop in a window, called the way the browser calls it: once per animation frame, from outside,
// without pacing of its own.
#include "app/FrameLoop.h"

#include "app/BuildList.h"
#include "core/ads/AdsManager.h"
#include "engine/content/Assets.h"
#include "engine/physics/Physics.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessFixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

using namespace Engine;

namespace Lumora::Sudsfire {
namespace {

// Runs FrameLoop on a real hidden window that the whole suite shares, while a behaviour in the
// scene notes the time step of each frame. Setup makes that behaviour, a test builds a loop on the
// window and calls Tick itself, and Finish then ends the run and takes the renderer down. The
// noted steps are compared with the real time between calls or with the fixed step, and one test
// reads the drawn pixels back before Finish.
class StepProbe : public Behaviour
{
public:
    std::vector<float> steps; // unscaledDeltaTime of every frame
    void Update() override { steps.push_back(Time::unscaledDeltaTime); }
};

class FrameLoopWindowTest : public Testing::HeadlessFixture
{
protected:
    static void SetUpTestSuite()
    {
        // The last argument 0 keeps a driver already set in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        WindowSettings settings;
        settings.hidden = true;
        settings.width = 180;
        settings.height = 320;
        window = Window::Open(settings);
    }
    static void TearDownTestSuite() { window.reset(); }
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        // The skip returns from SetUp with probe still null. The test body is then not run, but
        // TearDown is.
        if (!window) GTEST_SKIP() << "no display or GL 3.3 context";
        probe = GameObject::Create("Probe")->AddComponent<StepProbe>();
    }
    void TearDown() override
    {
        // The flag is shared by the whole process, so it goes back to headless before the base
        // teardown, whatever the test left in it.
        Application::headless = true;
        HeadlessFixture::TearDown();
    }
    static inline std::unique_ptr<Window> window;
    StepProbe* probe = nullptr;
};

TEST_F(FrameLoopWindowTest, CalledFromOutsideEachFrameTakesTheTimeSinceTheLastCall)
{
    Options options;
    Play play;
    FrameLoopSettings settings;
    settings.pace = false;
    FrameLoop loop(options, play, window.get(), settings);
    EXPECT_FALSE(loop.fixedStep());
    EXPECT_EQ(loop.frameBudget(), -1) << "a window runs until the game quits";
    EXPECT_NE(ForwardRenderer::instance(), nullptr);
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        ASSERT_TRUE(loop.Tick());
    }
    ASSERT_EQ(probe->steps.size(), 3u);
    // The bound sits 5 ms under the 40 ms sleep, and there is no upper one because a sleep may
    // overrun. The first step must meet it too, so the wait between building the loop and the
    // first Tick counts.
    for (float step : probe->steps)
        EXPECT_GE(step, 0.035f) << "the caller's own pace is the frame time";
    EXPECT_EQ(loop.Finish(), 0);
    EXPECT_EQ(ForwardRenderer::instance(), nullptr) << "the renderer goes with the run";
    EXPECT_FALSE(Application::pollEvents);
    EXPECT_FALSE(loop.Tick());
}

TEST_F(FrameLoopWindowTest, FixedStepsInAWindowAndAHiddenScreenshotRunStepAFixedFrameWhateverTheCallsTake)
{
    struct Case
    {
        bool headless;  // a hidden window for a screenshot
        bool fixedStep; // asked for in a visible window
        int budget;
    };
    const std::filesystem::path shot = std::filesystem::temp_directory_path() / "frame-loop-shot.png";
    for (Case c : {Case{false, true, -1}, Case{true, false, 60}}) {
        SCOPED_TRACE(c.headless ? "screenshot" : "fixed steps");
        // Each run ends through the quit path: the next starts from a fresh engine.
        Application::Reset();
        // A new probe starts with no steps, so the count of 2 below belongs to this run alone.
        probe = GameObject::Create("Probe")->AddComponent<StepProbe>();
        // A picture left by an earlier run would otherwise pass for this one's.
        std::filesystem::remove(shot);
        Options options;
        options.headless = c.headless;
        if (c.headless) options.screenshot = shot.string();
        Play play;
        FrameLoopSettings settings;
        settings.fixedStep = c.fixedStep;
        FrameLoop loop(options, play, window.get(), settings);
        EXPECT_TRUE(loop.fixedStep());
        EXPECT_EQ(loop.frameBudget(), c.budget);
        for (int i = 0; i < 2; ++i) {
            // The sleep is well over 1/60 s (about 16.7 ms), so a loop that measured real time
            // would fail the step check. Two ticks also leave the screenshot run far short of its
            // 60 frames, and Finish must still leave a picture.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ASSERT_TRUE(loop.Tick());
        }
        ASSERT_EQ(probe->steps.size(), 2u);
        for (float step : probe->steps)
            EXPECT_FLOAT_EQ(step, FrameLoop::FIXED_FRAME);
        EXPECT_EQ(loop.Finish(), 0);
        EXPECT_EQ(std::filesystem::exists(shot), c.headless) << "the last frame is kept when asked for";
    }
    std::filesystem::remove(shot);
}

TEST_F(FrameLoopWindowTest, TheFirstFrameOfAWindowRunShowsTheLoadingScreen)
{
    Application::Reset();
    Assets::UnloadAll();
    Physics::RegisterLayerNames();
    PreferenceStore::Shared().SetInt(AdsManager::GDPR_STATE_KEY, 1);
    // The scene is loaded by its index, so the build list is registered first, and the preference
    // above is stored before any of the scene's code runs.
    RegisterBuildList();
    SceneManager::LoadScene(0);
    Options options;
    Play play;
    FrameLoopSettings settings;
    settings.pace = false;
    FrameLoop loop(options, play, window.get(), settings);
    ASSERT_FALSE(loop.fixedStep());
    ASSERT_TRUE(loop.Tick());
    int width = 0, height = 0;
    std::vector<uint8_t> pixels = ForwardRenderer::instance()->ReadFramePixels(width, height);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * height * 4);
    // The loading screen's sky blue in the middle of the frame, not an empty black one.
    const size_t middle = (static_cast<size_t>(height / 2) * width + width / 2) * 4;
    // Pixels are four bytes each, red first. In a 180 by 320 frame the middle starts at (160 * 180
    // + 90) * 4 = 115560, with blue at 115562. Black fails this check, and white or grey fails the
    // next, which wants blue well above red.
    EXPECT_GT(pixels[middle + 2], 150) << "blue " << int(pixels[middle + 2]);
    EXPECT_GT(pixels[middle + 2], pixels[middle] + 60) << "red " << int(pixels[middle]);
    EXPECT_EQ(loop.Finish(), 0);
    Assets::UnloadAll();
}

} // namespace
} // namespace Lumora::Sudsfire
