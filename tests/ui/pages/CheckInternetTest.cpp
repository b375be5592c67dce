/*
 * Checks that the offline notice appears and disappears with network reachability, both after
 * scene loads and on a retry. The reachability query is replaced by one that reads a flag in the
 * fixture, so a test sets the flag and then loads the scene or calls CheckAgain. Each load
 * instantiates another copy of the notice, yet the first instance has to survive as the only one.
 */
#include "ui/pages/CheckInternet.h"
#include "engine/content/Assets.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessFixture.h"

#include <gtest/gtest.h>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

class CheckInternetTest : public Engine::Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        NetworkReachability::SetQuery([this] { return online; });
        // Every game scene brings its own copy of the notice, as a scene load would.
        gameScene = AddScene(
            "Game", [](Scene&) { Object::Instantiate(Assets::GetPrefab("prefabs/ui/offline_notice")); });
    }
    void TearDown() override
    {
        // The query captured this fixture, so it is cleared before the fixture goes away.
        NetworkReachability::SetQuery({});
        HeadlessFixture::TearDown();
    }
    static bool NoticeShown()
    {
        CheckInternet* check = CheckInternet::Instance();
        return check && check->errorMessage && check->errorMessage->activeInHierarchy();
    }
    void LoadGame()
    {
        SceneManager::LoadScene(gameScene);
        StepFrames(2);
    }

    bool online = true;
    int gameScene = 0;
};

TEST_F(CheckInternetTest, TheNoticeFollowsReachabilityAtStartAndAfterEverySceneLoad)
{
    online = false;
    LoadGame();
    ASSERT_NE(CheckInternet::Instance(), nullptr);
    EXPECT_TRUE(NoticeShown()) << "offline at start";
    EXPECT_EQ(log->Count("Error. Check internet connection!"), 1);

    CheckInternet* first = CheckInternet::Instance();
    struct Step
    {
        bool online;
        bool shown;
    };
    // Two offline loads in a row check that the notice stays up, then it has to go and come back.
    const Step STEPS[] = {{false, true}, {false, true}, {true, false}, {false, true}};
    int changes = 0;
    for (const Step& step : STEPS) {
        online = step.online;
        LoadGame();
        ++changes;
        EXPECT_EQ(NoticeShown(), step.shown) << "after scene load " << changes;
        EXPECT_EQ(CheckInternet::Instance(), first) << "one notice for the whole process";
        // The very first load is not counted as a change, so the log matches the loads made in
        // this loop.
        EXPECT_EQ(log->Count("Scene changed"), changes);
    }
    int notices = 0;
    // Both scenes are searched, because the surviving notice outlives the scene that brought it.
    for (Scene* scene : {&SceneManager::GetActiveScene(), &SceneManager::persistentScene()})
        for (GameObject* root : scene->GetRootGameObjects())
            notices += root->GetComponentInChildren<CheckInternet>() != nullptr;
    EXPECT_EQ(notices, 1) << "the copy each scene brings is destroyed";
}

TEST_F(CheckInternetTest, RetryHidesTheNoticeOnceTheNetworkIsBack)
{
    online = false;
    LoadGame();
    ASSERT_TRUE(NoticeShown());
    online = true;
    // Asks again without a scene load.
    CheckInternet::Instance()->CheckAgain();
    EXPECT_FALSE(NoticeShown());
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
