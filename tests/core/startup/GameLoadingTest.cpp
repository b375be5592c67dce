#include "tests/core/startup/StartupFixture.h"

#include "engine/scene/Scene.h"

using namespace Lumora;
using Engine::SceneManager;
using Engine::Time;
using Lumora::Testing::ReadyReporter;
using Lumora::Testing::RecordingInitModule;

namespace {

/// A task the test finishes by hand; it records how it was started.
class ManualTask : public LoadingTask
{
public:
    int activations = 0;
    bool wasActiveWhenActivated = false;
    bool completeOnActivate = false;
    void Activate() override
    {
        ++activations;
        wasActiveWhenActivated = isActive;
        if (completeOnActivate) CompleteTask();
    }
};

class GameLoadingTest : public Lumora::Testing::StartupFixture
{
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        events.clear();
        loadStart = finishedAt = -1;
        finishedCount = 0;
        GameLoading::OnLoading.Add([this](float state, const std::string& message) {
            if (message == GameLoading::LOADING_MESSAGE && loadStart < 0)
                loadStart = Time::realtimeSinceStartup;
            events.push_back({state, message});
        });
        GameLoading::OnLoadingFinished.Add([this] {
            ++finishedCount;
            if (finishedAt < 0) finishedAt = Time::realtimeSinceStartup;
        });
    }

    /// Steps frames of 1/60 s until loading finishes or `limit` seconds of real time have passed.
    void RunUntilFinished(double limit = 10.0, const std::function<void()>& everyFrame = {})
    {
        double end = Time::realtimeSinceStartup + limit;
        while (finishedCount == 0 && Time::realtimeSinceStartup < end) {
            if (everyFrame) everyFrame();
            StepFrames(1);
        }
    }

    struct Event
    {
        float state;
        std::string message;
    };
    std::vector<Event> events;
    double loadStart = -1;
    double finishedAt = -1;
    int finishedCount = 0;
};

TEST_F(GameLoadingTest, TheScreenStaysForTheMinimumRealTimeAndUntilTheGameIsReady)
{
    struct Case
    {
        float timeScale;      // game time must not shorten or stretch the wait
        int readyAfter;       // frames the game scene runs before it is ready
        double expectAtLeast; // real seconds from the start of loading
    };
    const Case CASES[] = {
        {1.0f, 0, 2.0},
        {4.0f, 0, 2.0},
        {0.25f, 0, 2.0},
        {1.0f, 240, 4.0}, // a game that takes 4 s to get ready holds the screen longer
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE("time scale " + std::to_string(c.timeScale) + ", ready after " +
                     std::to_string(c.readyAfter));
        TearDown();
        SetUp();
        UseModules();
        ReadyReporter::framesBeforeReady = c.readyAfter;
        Time::timeScale = c.timeScale;
        RegisterScenes();
        RunUntilFinished();

        ASSERT_EQ(finishedCount, 1);
        ASSERT_GE(loadStart, 0);
        double held = finishedAt - loadStart;
        EXPECT_GE(held, c.expectAtLeast - 1e-6);
        // ... and not much longer: a few frames for activation, the ready report and the last step.
        EXPECT_LE(held, c.expectAtLeast + 5.0 / 60.0);
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "Game");
        EXPECT_TRUE(GameLoading::isReadyToHide());
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.back().message, GameLoading::DONE_MESSAGE);
        EXPECT_FLOAT_EQ(events.back().state, 1.0f);
        EXPECT_FALSE(GameLoading::isLoading());
    }
}

TEST_F(GameLoadingTest, TheGameSceneRunsUnderTheScreenBeforeItHides)
{
    UseModules();
    ReadyReporter::framesBeforeReady = 1000000; // never ready
    RegisterScenes();
    StepSeconds(5.0f);
    // Activated while the screen is held, and the screen waits for the report.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Game");
    EXPECT_EQ(finishedCount, 0);
    EXPECT_TRUE(GameLoading::isLoading());
    GameLoading::MarkAsReadyToHide();
    StepFrames(3);
    EXPECT_EQ(finishedCount, 1);
}

TEST_F(GameLoadingTest, TasksRunInOrderOnceEachAndHoldTheLoad)
{
    struct Case
    {
        double firstDoneAt;  // real seconds after the start when the test completes the first task
        double expectFinish; // when loading may end at the earliest
    };
    // Time spent on tasks counts towards the minimum; a slow task holds the screen beyond it.
    const Case CASES[] = {{1.0, 2.0}, {3.5, 3.5}};
    for (const Case& c : CASES) {
        SCOPED_TRACE("first task done at " + std::to_string(c.firstDoneAt));
        TearDown();
        SetUp();
        UseModules();
        auto* slow = static_cast<ManualTask*>(GameLoading::AddTask(std::make_unique<ManualTask>()));
        auto quick = std::make_unique<ManualTask>();
        quick->completeOnActivate = true;
        auto* instant = static_cast<ManualTask*>(GameLoading::AddTask(std::move(quick)));
        EXPECT_EQ(GameLoading::AddTask(nullptr), nullptr);
        RegisterScenes();

        bool sceneBeforeTasks = false;
        bool secondBeforeFirst = false;
        RunUntilFinished(10.0, [&] {
            if (loadStart >= 0 && !slow->isFinished &&
                Time::realtimeSinceStartup - loadStart >= c.firstDoneAt)
                slow->CompleteTask();
            if (!slow->isFinished && GameLoading::loadingOperation()) sceneBeforeTasks = true;
            if (!slow->isFinished && instant->activations > 0) secondBeforeFirst = true;
        });
        ASSERT_EQ(finishedCount, 1);
        EXPECT_EQ(slow->activations, 1);
        EXPECT_EQ(instant->activations, 1);
        EXPECT_TRUE(slow->wasActiveWhenActivated);
        EXPECT_TRUE(instant->wasActiveWhenActivated);
        EXPECT_FALSE(sceneBeforeTasks);
        EXPECT_FALSE(secondBeforeFirst);
        double held = finishedAt - loadStart;
        EXPECT_GE(held, c.expectFinish - 1e-6);
        EXPECT_LE(held, c.expectFinish + 8.0 / 60.0);
    }
}

TEST_F(GameLoadingTest, ProgressWaitsForAHeldTaskFollowsTheLoadAndNeverGoesBack)
{
    EXPECT_FLOAT_EQ(GameLoading::Progress(), 0.0f) << "before any load";
    UseModules();
    auto* consent = static_cast<ManualTask*>(GameLoading::AddTask(std::make_unique<ManualTask>()));
    RegisterScenes();
    StepSeconds(3.0f);
    EXPECT_FLOAT_EQ(GameLoading::Progress(), 0.0f) << "a task that holds the load holds the bar";
    consent->CompleteTask();
    float last = 0;
    bool sceneShare = false;
    RunUntilFinished(10.0, [&] {
        float p = GameLoading::Progress();
        EXPECT_GE(p, last);
        last = p;
        if (GameLoading::loadingOperation() && p > 0.15f) sceneShare = true;
    });
    ASSERT_EQ(finishedCount, 1);
    EXPECT_TRUE(sceneShare) << "the scene's load moves the bar";
    EXPECT_FLOAT_EQ(GameLoading::Progress(), 1.0f);
}

TEST_F(GameLoadingTest, ATaskCompletesOnceAndTellsItsListeners)
{
    ManualTask task;
    int told = 0;
    task.OnTaskCompleted.Add([&] { ++told; });
    task.CompleteTask();
    task.CompleteTask();
    EXPECT_TRUE(task.isFinished);
    EXPECT_EQ(told, 1);
}

TEST_F(GameLoadingTest, AMessageReportsTheProgressOfTheLoadOrZero)
{
    GameLoading::SetLoadingMessage("Warming up");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].state, 0.0f);
    EXPECT_EQ(events[0].message, "Warming up");
    EXPECT_EQ(GameLoading::loadingMessage(), "Warming up");

    // While the scene is held back the load stands at 0.9.
    UseModules();
    ReadyReporter::framesBeforeReady = 1000000;
    RegisterScenes();
    while (!GameLoading::loadingOperation() || GameLoading::loadingOperation()->progress < 0.9f) {
        StepFrames(1);
        ASSERT_LT(Time::realtimeSinceStartup, 5.0);
    }
    events.clear();
    GameLoading::SetLoadingMessage("Almost");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].state, 0.9f);
    // The routine's own reports carry the latest message.
    StepFrames(1);
    EXPECT_EQ(events.back().message, "Almost");
}

TEST_F(GameLoadingTest, AMissingGameSceneIsReportedAndStopsTheLoad)
{
    UseModules();
    RegisterScenes(false);
    StepSeconds(3.0f);
    EXPECT_EQ(log->Count("[Loading]: First scene is missing!"), 1);
    EXPECT_FALSE(GameLoading::isLoading());
    EXPECT_EQ(GameLoading::loadingOperation(), nullptr);
    EXPECT_EQ(finishedCount, 0);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Loading");
}

TEST_F(GameLoadingTest, SimpleLoadRunsTheTasksAndFinishesWithoutAScene)
{
    UseModules();
    auto* task = static_cast<ManualTask*>(GameLoading::AddTask(std::make_unique<ManualTask>()));
    Initialiser* runner = MakeRunner();
    // The runner's own Start would load the game scene; the second half with false only runs the tasks.
    runner->Initialise(false);
    StepFrames(5);
    EXPECT_EQ(task->activations, 1);
    EXPECT_EQ(finishedCount, 0);
    task->CompleteTask();
    StepFrames(2);
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(GameLoading::loadingOperation(), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), -1);

    // The callback comes before the finish event.
    std::vector<std::string> order;
    GameLoading::OnLoadingFinished.Add([&] { order.push_back("finished"); });
    GameLoading::SimpleLoad([&] { order.push_back("callback"); });
    StepFrames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "finished"}));

    // Too late for this run: said so, and kept for the next.
    EXPECT_FALSE(log->ContainsFragment("A loading task was added after"));
    auto* late = static_cast<ManualTask*>(GameLoading::AddTask(std::make_unique<ManualTask>()));
    EXPECT_TRUE(log->ContainsFragment("A loading task was added after"));
    StepFrames(2);
    EXPECT_EQ(late->activations, 0);
    GameLoading::SimpleLoad();
    StepFrames(4);
    EXPECT_EQ(late->activations, 1);
}

TEST_F(GameLoadingTest, WithoutTheTweenEngineTheLoadCannotStartAndSaysWhy)
{
    UseModules({}, false);
    RegisterScenes();
    StepFrames(10);
    EXPECT_TRUE(log->ContainsFragment("put the Tween module in the start-up module list"));
    EXPECT_FALSE(GameLoading::isLoading());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Loading");
}

} // namespace
