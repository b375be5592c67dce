/*
 * Runs the loading scene through a headless engine and checks what the player sees and can touch
 * from the first message until the screen is gone. The set-up registers a loading scene and a game
 * scene, starts the first and takes the LoadingGraphics found under the runner object. Each test
 * then steps frames by hand and reads the texts, images and fill through that reference. The load
 * ends once the ReadyReporter in the game scene reports ready, which sets the shared finished flag
 * through OnLoadingFinished.
 */
#include "tests/core/startup/StartupFixture.h"

#include "core/ads/AdsManager.h"
#include "core/startup/LoadingGraphics.h"
#include "engine/content/Prefab.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

using namespace Lumora;
using Engine::GameObject;
using Engine::Ref;
using Engine::SceneManager;
using Engine::Time;
using Lumora::Testing::ReadyReporter;
using Lumora::Testing::RecordingInitModule;

namespace {

/// The game's own loading scene from content, over a game scene of the test's with a button-sized target
/// of its own.
class LoadingGraphicsTest : public Lumora::Testing::StartupFixture
{
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        // Registered first, so this is scene 0, the one LoadScene(0) below starts.
        AddScene("Loading",
                 [](Engine::Scene&) { ASSERT_NE(Engine::Prefab::Spawn("prefabs/scenes/loading"), nullptr); });
        AddScene("Game", [](Engine::Scene&) {
            GameObject::Create("Game Controller")->AddComponent<Lumora::Testing::ReadyReporter>();
            GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
            GameObject* canvas = GameObject::Create("Game Canvas");
            canvas->AddComponent<Engine::Canvas>();
            canvas->AddComponent<Engine::GraphicRaycaster>();
            // Stretched over the whole canvas with no size offset, so a ray at the screen centre
            // meets this target whenever nothing lies above it.
            GameObject* target = GameObject::Create("Play Area", canvas->transform());
            auto* rt = Engine::RectTransform::Require(*target->AddComponent<Engine::Image>());
            rt->SetAnchorMin({0, 0});
            rt->SetAnchorMax({1, 1});
            rt->SetSizeDelta({0, 0});
        });
        GameLoading::OnLoadingFinished.Add([this] { finished = true; });
        // A consent choice made earlier: no panel holds the load.
        Engine::PreferenceStore::Shared().SetInt(AdsManager::GDPR_STATE_KEY, 0);
        SceneManager::LoadScene(0);
        // The requested scene loads at the end of a frame, so the runner can't be looked up
        // straight after LoadScene. If it isn't found, graphics stays null and each test stops at
        // its first assertion.
        StepFrames(2);
        if (GameObject* runner = Initialiser::InitialiserGameObject())
            graphics = runner->GetComponentInChildren<LoadingGraphics>();
    }

    bool finished = false;
    Ref<LoadingGraphics> graphics;
};

TEST_F(LoadingGraphicsTest, TheScreenShowsTheMessagesAndTakesThePointerWhileTheGameRunsUnderIt)
{
    ASSERT_TRUE(graphics);
    ASSERT_TRUE(graphics->loadingText);
    ASSERT_TRUE(graphics->backgroundImage);
    EXPECT_EQ(graphics->loadingText->text, "Loading..");
    ASSERT_NE(Initialiser::SystemCanvas(), nullptr);
    EXPECT_EQ(Initialiser::SystemCanvas()->gameObject()->name, "System Canvas");
    // The modules of the game's list ran on the runner.
    EXPECT_NE(Tween::instance, nullptr);
    EXPECT_NE(PrefsSettings::Instance(), nullptr);
    EXPECT_FALSE(log->ContainsFragment("[Initialiser]"));

    GameLoading::SetLoadingMessage("Checking consent");
    EXPECT_EQ(graphics->loadingText->text, "Checking consent");

    // Set before the game scene starts: the reporter counts frames against this number, so it
    // can't report ready within the 2.5 seconds stepped here and the screen has to stay up.
    ReadyReporter::framesBeforeReady = 1000000;
    StepSeconds(2.5f);
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "Game");
    ASSERT_TRUE(graphics); // survived the scene load
    Engine::Vector2 centre(Engine::Screen::width() / 2.0f, Engine::Screen::height() / 2.0f);
    EXPECT_EQ(Engine::EventSystem::RaycastTop(centre), graphics->backgroundImage->gameObject());
    EXPECT_FALSE(finished);
}

TEST_F(LoadingGraphicsTest, WhenLoadingEndsTheScreenFadesInUnscaledTimeAndGoes)
{
    ASSERT_TRUE(graphics);
    // Held separately because the fade is checked on each graphic, not on the component that owns
    // them.
    Ref<Engine::Text> text = graphics->loadingText;
    Ref<Engine::Image> background = graphics->backgroundImage;
    Engine::Transform* titleTransform = graphics->transform()->Find("Title");
    ASSERT_NE(titleTransform, nullptr);
    Ref<Engine::Text> title(titleTransform->gameObject()->GetComponent<Engine::Text>());
    while (!finished) {
        StepFrames(1);
        // Bounds the loop, so a load that never finishes fails the test instead of hanging it.
        ASSERT_LT(Time::realtimeSinceStartup, 10.0);
    }
    EXPECT_EQ(text->text, "Done");
    // Slow motion in the game must not slow the screen down.
    Time::timeScale = 0.25f;
    double start = Time::realtimeSinceStartup;
    // Tells the two clocks apart: in scaled time 0.3 s would count as only 0.075 s, leaving the
    // graphics far more opaque than the half expected below.
    StepSeconds(0.3f);
    ASSERT_TRUE(graphics);
    for (Engine::Graphic* g :
         {static_cast<Engine::Graphic*>(text.Get()), static_cast<Engine::Graphic*>(background.Get()),
          static_cast<Engine::Graphic*>(title.Get())}) {
        // The text is measured against 0.92 rather than 1, so halfway it should be near 0.46 and
        // the others near 0.5.
        EXPECT_NEAR(g->color.a, 0.5f * (g == text.Get() ? 0.92f : 1.0f), 0.06f) << g->gameObject()->name;
    }
    // The reference turns false once the screen is destroyed; the one-second limit ends the wait
    // if that never happens.
    while (graphics && Time::realtimeSinceStartup - start < 1.0)
        StepFrames(1);
    EXPECT_FALSE(graphics);
    double gone = Time::realtimeSinceStartup - start;
    EXPECT_GE(gone, LoadingGraphics::FADE_DURATION - 1e-6);
    // Three frames at 60 per second allow 0.05 s for the removal to take effect.
    EXPECT_LE(gone, LoadingGraphics::FADE_DURATION + 3.0 / 60.0);
    // The pointer reaches the game again.
    Engine::Vector2 centre(Engine::Screen::width() / 2.0f, Engine::Screen::height() / 2.0f);
    GameObject* top = Engine::EventSystem::RaycastTop(centre);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->name, "Play Area");
    // The runner stays.
    EXPECT_NE(Initialiser::InitialiserGameObject(), nullptr);
}

} // namespace

namespace {

TEST_F(LoadingGraphicsTest, TheBarMovesFrameByFrameWithTheLoadAndIsFullWhenItEnds)
{
    ASSERT_TRUE(graphics);
    ASSERT_TRUE(graphics->progressFill) << "the loading screen shows its progress";
    Ref<Engine::Image> fill = graphics->progressFill;
    std::vector<float> seen;
    while (!finished) {
        StepFrames(1);
        ASSERT_LT(Time::realtimeSinceStartup, 10.0);
        // Samples stop before the finishing frame, so the last one shows how far the bar got by
        // itself, and the full value is checked apart from it.
        if (!finished) seen.push_back(fill->fillAmount);
    }
    // Also guards the fixed indices 20 and 60 read next.
    ASSERT_GT(seen.size(), 100u);
    // Frames 20 and 60 of the screen: the picture moves.
    EXPECT_LT(seen[20] + 0.1f, seen[60]);
    // Equal neighbours pass, so the bar may pause but not drop.
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_GE(seen[i], seen[i - 1]) << "frame " << i << ": the bar went back";
    EXPECT_GT(seen.back(), 0.9f);
    EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f);
}

} // namespace
