/*
 * These tests cover the named hooks that Application::Reset runs: their order, replacement,
 * removal, and removal from inside a running hook. Hooks and a component's OnDestroy write to one
 * shared list along with the frame count, so a single comparison shows both the order and whether
 * the clock had been reset yet.
 */
#include "tests/support/HeadlessFixture.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Engine;

namespace {

std::vector<std::string> calls;

class Leaver : public Behaviour
{
public:
    void OnDestroy() override { calls.push_back("OnDestroy at frame " + std::to_string(Time::frameCount)); }
};

class ApplicationReset : public Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        calls.clear();
    }
    void TearDown() override
    {
        // Hooks are held by Application rather than by the fixture, so a name used in a new test
        // must be added here, or its hook could run in later tests.
        for (const char* name : {"test.a", "test.b", "test.c", "test.d"})
            Application::RemoveResetHook(name);
        HeadlessFixture::TearDown();
    }
    static void Hook(const char* name, int order)
    {
        // The lambda keeps only the pointer, so the name must outlive the hook; the string
        // literals passed here do.
        Application::AddResetHook(name, order, [name] {
            calls.push_back(std::string(name) + " at frame " + std::to_string(Time::frameCount));
        });
    }
};

} // namespace

TEST_F(ApplicationReset, HooksRunLowestOrderFirstAfterTheScenesAndTheClock)
{
    Hook("test.c", 20);
    Hook("test.a", 10);
    Hook("test.b", 20); // same order as test.c: after it, in the order added
    GameObject::Create("Leaver")->AddComponent<Leaver>();
    StepFrames(3);

    Application::Reset();
    // Components leave while the clock still reads the last frame; the hooks see the fresh engine.
    EXPECT_EQ(calls, (std::vector<std::string>{"OnDestroy at frame 3", "test.a at frame 0",
                                               "test.c at frame 0", "test.b at frame 0"}));
}

TEST_F(ApplicationReset, AddingANameAgainReplacesItsHookAndOrder)
{
    Hook("test.a", 10);
    Hook("test.b", 20);
    Hook("test.a", 30);
    Application::AddResetHook("test.d", 5, {}); // an empty function registers nothing

    std::vector<std::string> names = Application::ResetHookNames();
    // Gives the index of a name in the list, or the list's size when the name is absent.
    auto at = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    EXPECT_EQ(std::count(names.begin(), names.end(), "test.a"), 1);
    EXPECT_LT(at("test.b"), at("test.a"));
    EXPECT_EQ(std::count(names.begin(), names.end(), "test.d"), 0);

    Application::RemoveResetHook("test.b");
    // Removing a name that was never added must leave the other hooks alone.
    Application::RemoveResetHook("test.none");
    Application::Reset();
    EXPECT_EQ(calls, (std::vector<std::string>{"test.a at frame 0"}));
}

TEST_F(ApplicationReset, AHookMayRemoveAnotherWhileResetRuns)
{
    Application::AddResetHook("test.a", 10, [] {
        calls.push_back("test.a");
        Application::RemoveResetHook("test.b");
    });
    Hook("test.b", 20);
    // This reset still runs the hooks that were there when it began.
    Application::Reset();
    // The second reset shows that the removal took hold: it adds only "test.a", after the "test.a"
    // and "test.b" of the first.
    Application::Reset();
    EXPECT_EQ(calls, (std::vector<std::string>{"test.a", "test.b at frame 0", "test.a"}));
}
