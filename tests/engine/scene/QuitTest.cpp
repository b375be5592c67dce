#include "tests/support/HeadlessFixture.h"

namespace Engine::Testing {
namespace {

/// Counts the quit calls it gets.
class QuitCounter : public Behaviour
{
public:
    static inline int quits = 0;
    void OnApplicationQuit() override { ++quits; }
};

class QuitTest : public HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        QuitCounter::quits = 0;
        GameObject::Create("Saver")->AddComponent<QuitCounter>();
        GameObject* keeper = GameObject::Create("Keeper");
        keeper->AddComponent<QuitCounter>();
        Object::DontDestroyOnLoad(keeper);
        StepFrames(1);
    }
};

// However a run ends (asked to quit, or simply over), every quit handler runs once.
TEST_F(QuitTest, EveryRunEndReachesTheQuitHandlersOnce)
{
    enum class End
    {
        QuitThenEnd,
        EndOnly
    };
    for (End end : {End::QuitThenEnd, End::EndOnly}) {
        SCOPED_TRACE(static_cast<int>(end));
        TearDown();
        SetUp();
        if (end == End::QuitThenEnd) {
            Application::Quit();
            StepFrames(1);
            EXPECT_EQ(QuitCounter::quits, 2);
            EXPECT_TRUE(Application::quitRequested());
        }
        Application::DeliverQuit();
        EXPECT_EQ(QuitCounter::quits, 2);
        EXPECT_TRUE(Application::quitRequested());
        Application::DeliverQuit();
        StepFrames(1);
        EXPECT_EQ(QuitCounter::quits, 2);
    }
    // A reset starts a new run that can quit again.
    TearDown();
    SetUp();
    Application::DeliverQuit();
    EXPECT_EQ(QuitCounter::quits, 2);
}

} // namespace
} // namespace Engine::Testing
