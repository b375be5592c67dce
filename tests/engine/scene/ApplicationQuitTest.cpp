/*
 * These tests pin down when a quit request reaches OnApplicationQuit, and that one run delivers it
 * once. QuitNow delivers at once, Quit waits for the end of the frame, and a termination signal is
 * only marked until the next frame picks it up.
 */
#include "tests/support/HeadlessFixture.h"

#include <csignal>

using namespace Engine;

namespace {

class QuitCounter : public Behaviour
{
public:
    int quits = 0;
    void OnApplicationQuit() override { ++quits; }
};

using ApplicationQuit = Testing::HeadlessFixture;

TEST_F(ApplicationQuit, ARunThatRanOutOfFramesQuitsOnce)
{
    auto* q = GameObject::Create("Q")->AddComponent<QuitCounter>();
    StepFrames(3);
    EXPECT_EQ(q->quits, 0);
    Application::QuitNow();
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_EQ(q->quits, 1) << "at once, without another frame";
    // Neither another frame nor a second QuitNow may raise the count once the quit has been
    // delivered.
    StepFrames(1);
    Application::QuitNow();
    EXPECT_EQ(q->quits, 1);
}

TEST_F(ApplicationQuit, AQuitDeliveredByAFrameIsNotRepeatedAtTheEnd)
{
    auto* q = GameObject::Create("Q")->AddComponent<QuitCounter>();
    Application::Quit();
    EXPECT_EQ(q->quits, 0) << "delivered at the end of the frame";
    StepFrames(1);
    EXPECT_EQ(q->quits, 1);
    Application::QuitNow();
    EXPECT_EQ(q->quits, 1);
}

TEST_F(ApplicationQuit, TerminationSignalsQuitAtTheNextFrame)
{
    for (int signal : {SIGINT, SIGTERM}) {
        // Each round needs a fresh run, or the quit caused by SIGINT would still be in force when
        // SIGTERM is tried.
        Application::Reset();
        log->Clear();
        auto* q = GameObject::Create("Q")->AddComponent<QuitCounter>();
        Application::QuitOnTerminationSignals(true);
        // raise returns only after the handler has run, so the next check already sees whatever
        // the handler did.
        std::raise(signal);
        EXPECT_FALSE(Application::quitRequested()) << "the handler only marks it";
        StepFrames(1);
        EXPECT_TRUE(Application::quitRequested()) << signal;
        EXPECT_EQ(q->quits, 1) << signal;
        EXPECT_TRUE(log->Contains("Quitting on a termination signal"));
        Application::QuitOnTerminationSignals(false);
    }
}

TEST_F(ApplicationQuit, ASignalBeforeAResetIsForgotten)
{
    Application::QuitOnTerminationSignals(true);
    std::raise(SIGTERM);
    Application::Reset();
    StepFrames(1);
    EXPECT_FALSE(Application::quitRequested());
    Application::QuitOnTerminationSignals(false);
}

} // namespace
