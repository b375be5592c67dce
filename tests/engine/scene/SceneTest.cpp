/*
 * These tests cover loading scenes by name, by index and in the background, and what survives a
 * load. A requested load takes effect at the end of a frame, so the tests check the state before
 * and after StepFrames. File-wide counters stand for static state that a reload must leave alone.
 */
#include "tests/support/HeadlessFixture.h"

using namespace Engine;

namespace {

int builds = 0;
int staticCounter = 0;

class Marker : public Behaviour
{
};

using SceneTest = Testing::HeadlessFixture;

TEST_F(SceneTest, ReloadRebuildsSceneAndKeepsPersistentObjectsAndStaticState)
{
    builds = 0;
    staticCounter = 0;
    AddScene("Loading");
    // The builder runs on each load of the scene, so builds counts loads, and every load makes a
    // new Level.
    int game = AddScene("Game", [](Scene&) {
        ++builds;
        GameObject::Create("Level")->AddComponent<Marker>();
    });
    SceneManager::LoadScene("Game");
    StepFrames(1);
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "Game");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), game);

    GameObject* keeper = GameObject::Create("Keeper");
    Object::DontDestroyOnLoad(keeper);
    Ref<GameObject> keeperRef(keeper);
    // Keeper has already moved to the persistent scene, so the first root here is Level.
    Ref<GameObject> level(SceneManager::GetActiveScene().GetRootGameObjects().front());
    staticCounter = 7;

    int changes = 0;
    // Added after the first load, so it counts the reload only.
    SceneManager::activeSceneChanged.Add([&](Scene&, Scene& now) {
        ++changes;
        EXPECT_EQ(now.name(), "Game");
    });
    SceneManager::LoadScene(game);
    EXPECT_TRUE(level) << "a load happens at the end of the frame";
    StepFrames(1);
    EXPECT_FALSE(level);
    EXPECT_TRUE(keeperRef);
    EXPECT_EQ(keeper->scene(), &SceneManager::persistentScene());
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(staticCounter, 7);
    EXPECT_EQ(changes, 1);
    // The single root is the rebuilt Level; the old one is gone and Keeper is held in the
    // persistent scene.
    EXPECT_EQ(SceneManager::GetActiveScene().GetRootGameObjects().size(), 1u);
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed)
{
    bool preloaded = false;
    AddScene("Loading");
    SceneManager::RegisterScene(
        "Game", [](Scene&) { GameObject::Create("Level"); }, [&] { preloaded = true; });
    auto op = SceneManager::LoadSceneAsync(1);
    ASSERT_TRUE(op);
    // Must be set before the next frame, or the load could finish before the hold is seen.
    op->allowSceneActivation = false;
    int completed = 0;
    op->completed.Add([&] { ++completed; });
    EXPECT_FLOAT_EQ(op->progress, 0.0f);
    StepFrames(1);
    EXPECT_TRUE(preloaded);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    // However many frames pass, the load may not finish by itself while activation is held back.
    StepFrames(5);
    EXPECT_FALSE(op->isDone);
    EXPECT_NE(SceneManager::GetActiveScene().name(), "Game");
    op->allowSceneActivation = true;
    StepFrames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Game");
    EXPECT_EQ(completed, 1);
}

TEST_F(SceneTest, UnknownScenesAreLoggedAndIgnored)
{
    AddScene("Loading");
    SceneManager::LoadScene("Nowhere");
    SceneManager::LoadScene(5);
    // An asynchronous load has a result to return, so an unknown index shows up as null as well as
    // in the request being ignored.
    EXPECT_EQ(SceneManager::LoadSceneAsync(9), nullptr);
    StepFrames(1);
    EXPECT_TRUE(log->ContainsFragment("'Nowhere' couldn't be loaded"));
    EXPECT_TRUE(log->ContainsFragment("build index 5"));
}

TEST_F(SceneTest, DontDestroyOnLoadTakesRootsOnly)
{
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child", root->transform());
    // The child is refused with a log line and stays in its scene, as moving it alone would part
    // it from its root.
    Object::DontDestroyOnLoad(child);
    EXPECT_NE(child->scene(), &SceneManager::persistentScene());
    EXPECT_TRUE(log->ContainsFragment("only works for root GameObjects"));
    // Passing a component, here the transform, moves the GameObject it belongs to.
    Object::DontDestroyOnLoad(root->transform());
    EXPECT_EQ(root->scene(), &SceneManager::persistentScene());
    EXPECT_EQ(child->scene(), &SceneManager::persistentScene()) << "children move with their root";
}

} // namespace
