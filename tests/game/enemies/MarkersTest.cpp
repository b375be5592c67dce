// The markers the level controller hands out: the target marker, the warning marker and the tutorial hand,
// with the game's own marker prefabs, in a headless scene.
#include "core/pool/Pool.h"
#include "core/pool/PoolManager.h"
#include "core/startup/TweenInitModule.h"
#include "core/tween/TransformTweens.h"
#include "core/tween/Tween.h"
#include "engine/content/Assets.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/enemies/TargetBehaviour.h"
#include "game/enemies/TutorialHandBehaviour.h"
#include "game/enemies/WarningBehaviour.h"
#include "game/level/LevelController.h"
#include "game/player/PlayerController.h"
#include "tests/support/HeadlessFixture.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

// Tests call BuildScene first, then ask LevelController's static functions for markers and move
// time on with StepFrames or StepSeconds. A check placed directly after a spawn therefore sees the
// marker's starting state.
class MarkersTest : public Engine::Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        TweenInitModule tweens;
        GameObject* runner = GameObject::Create("Initialiser");
        // The object carrying the tween component has to outlive scene changes, or running tweens
        // would lose what drives them.
        Object::DontDestroyOnLoad(runner);
        tweens.CreateComponent(*runner);
    }
    void TearDown() override
    {
        // The time scale is static, and two tests below lower it. Resetting it here also covers a
        // test that left early through a failed ASSERT, so the next one does not start in slow
        // motion.
        Time::timeScale = 1.0f;
        HeadlessFixture::TearDown();
        Tween::Init(0, 0, 0);
    }

    /// The game's pools and tutorial hand over the shipped marker prefabs, and a player at `playerAt`.
    void BuildScene(bool withHand = true, Vector3 playerAt = {0, 0, -6})
    {
        GameObject* game = GameObject::Create("Game");
        // The root stays inactive while components are added and templates assigned, so the
        // controllers wake at SetActive(true) with their fields already filled. On an active root
        // they would wake inside AddComponent, before any template was set.
        game->SetActive(false);
        game->AddComponent<PoolManager>();
        GameObject* avatar = GameObject::Create("Player", game->transform());
        avatar->transform()->SetPosition(playerAt);
        player = avatar->AddComponent<PlayerController>();
        GameObject* holder = GameObject::Create("Level Controller", game->transform());
        level = holder->AddComponent<LevelController>();
        level->targetTemplate = Assets::GetPrefab("prefabs/markers/target");
        level->warningTemplate = Assets::GetPrefab("prefabs/markers/warning");
        // The hand is the one template that may be null; the other two are required by the checks
        // that follow.
        level->tutorialHandTemplate = withHand ? Assets::GetPrefab("prefabs/markers/tutorial_hand") : nullptr;
        ASSERT_NE(level->targetTemplate, nullptr);
        ASSERT_NE(level->warningTemplate, nullptr);
        game->SetActive(true);
        player->Init();
    }

    /// An enemy-like anchor at a world position.
    static Transform* Anchor(const char* name, Vector3 position)
    {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        return go->transform();
    }

    /// Horizontal angle in degrees between the marker's forward and the way to the player.
    float FacingError(const Transform& marker) const
    {
        Vector3 toPlayer = player->transform()->position() - marker.position();
        // Dropping the height difference lets an upright marker score zero although the player's
        // origin lies lower. For a marker at (2, 1.3, 4) and a player at (0, 0, -6) the direction
        // becomes (-2, 0, -10). The forward vector is not flattened, so a tilted marker still
        // shows up as an error.
        toPlayer.y = 0;
        Vector3 forward = marker.forward();
        return Vector3::Angle(forward, toPlayer);
    }

    // One axis stands for all three, because the markers are scaled evenly.
    static float UniformScale(const Transform& t) { return t.localScale().x; }

    // Empty until BuildScene has run; FacingError reads it, so it must not be called earlier.
    Ref<PlayerController> player;
    Ref<LevelController> level;
};

TEST_F(MarkersTest, ASecondWarningTakesAnotherMarkerAndEachPopsInOnItsOwnClockInUnscaledTime)
{
    BuildScene();
    // Slow motion must not slow the pop-in.
    Time::timeScale = 0.1f;
    Transform* headA = Anchor("Warning Anchor A", {-1, 2, 0});
    Transform* headB = Anchor("Warning Anchor B", {1, 2, 0});

    GameObject* first = LevelController::SpawnWarning(headA);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->transform()->parent(), headA);
    EXPECT_EQ(first->transform()->localPosition(), Vector3::zero());
    EXPECT_EQ(UniformScale(*first->transform()), 0.0f);
    // Nine frames are 0.15 s, half of the 0.3 s growth. Measured in scaled time they would be only
    // 0.015 s, which the samples below would expose.
    StepFrames(9);

    GameObject* second = LevelController::SpawnWarning(headB);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "the first marker is still shown";
    EXPECT_EQ(second->transform()->parent(), headB);
    EXPECT_EQ(UniformScale(*second->transform()), 0.0f) << "the second marker starts from nothing";
    // Two spawns leave exactly two pooled objects, so the second marker was added because the
    // first was busy and nothing was created on top.
    EXPECT_EQ(LevelController::warningPool->PooledObjects().size(), 2u);

    // Frames of 1/60 s since the first spawn -> each marker's scale: easing out to 1.1 over 0.3 s (18
    // frames), then settling at 1 within 0.05 s more. The second runs 9 frames behind.
    struct Sample
    {
        int frame;
        float firstScale;
        float secondScale;
    };
    // Subtract 9 from the frame to get the second marker's age. At frame 17 it is 8 frames old and
    // still growing, at 26 it is 17 frames old and repeats the first marker's 1.098, and at 30 it
    // is 21 frames old, past 0.35 s, and rests at 1. Frame 48 shows that nothing moves afterwards.
    const Sample SAMPLES[] = {
        {17, 1.098f, 0.915f}, {21, 1.0f, 1.037f}, {26, 1.0f, 1.098f}, {30, 1.0f, 1.0f}, {48, 1.0f, 1.0f},
    };
    // The nine frames stepped before the second spawn are already on the clock.
    int frame = 9;
    for (const Sample& s : SAMPLES) {
        // Samples hold absolute frames, so only the difference is stepped: 8, 4, 5, 4 and 18. The
        // table must stay in ascending order.
        StepFrames(s.frame - frame);
        frame = s.frame;
        // A settled scale has to be 1 almost exactly, while a value read in mid-curve gets a wider
        // margin.
        float firstTolerance = s.firstScale == 1.0f ? 1e-4f : 0.01f;
        float secondTolerance = s.secondScale == 1.0f ? 1e-4f : 0.01f;
        EXPECT_NEAR(UniformScale(*first->transform()), s.firstScale, firstTolerance) << "frame " << frame;
        EXPECT_NEAR(UniformScale(*second->transform()), s.secondScale, secondTolerance) << "frame " << frame;
    }
}

TEST_F(MarkersTest, AShrinkHandedToTheWarningStopsItsPopInAndDeactivationStopsBoth)
{
    BuildScene();
    Transform* head = Anchor("Warning Anchor", {0, 2, 0});
    GameObject* marker = LevelController::SpawnWarning(head);
    ASSERT_NE(marker, nullptr);
    WarningBehaviour* warning = marker->GetComponent<WarningBehaviour>();
    StepFrames(6);
    // Hidden again while it still grows: the shrink alone decides the scale from now on.
    TweenCaseRef<> shrink = DOScale(marker->transform(), 0.0f, 0.2f, {.unscaledTime = true});
    // The warning drops its own pop-in when it takes this tween over. With both running, two
    // tweens would write the same scale every frame.
    warning->SetScaleTween(shrink);
    // The shrink lasts 12 frames, and the pop-in would have ended 15 frames from here (21 minus
    // the 6 already run). Thirty frames outlast both, so a surviving settle step would have left
    // the scale at 1.
    StepFrames(30);
    EXPECT_EQ(UniformScale(*marker->transform()), 0.0f) << "the pop-in's settle step must not bring it back";
    // Detaching and deactivating by hand is what gives the marker back: the next spawn finds it
    // inactive and returns the same object.
    marker->transform()->SetParent(nullptr, true);
    marker->SetActive(false);

    // Given back while popping in, then taken again: only the new pop-in runs.
    GameObject* again = LevelController::SpawnWarning(head);
    ASSERT_EQ(again, marker);
    StepFrames(6);
    again->SetActive(false);
    // Half size is a probe value that no finished tween leaves behind. A pop-in that survived
    // deactivation would carry it to 1 within the 30 frames below.
    again->transform()->SetLocalScale(Vector3(0.5f, 0.5f, 0.5f));
    StepFrames(30);
    EXPECT_EQ(UniformScale(*again->transform()), 0.5f) << "an inactive marker is not scaled any more";
}

TEST_F(MarkersTest, WarningAndTargetKeepFacingThePlayerAboutTheVerticalAxisWhileThePlayerMoves)
{
    BuildScene();
    Transform* chest = Anchor("Target Anchor", {2, 1.3f, 4});
    Transform* head = Anchor("Warning Anchor", {2, 2.2f, 4});
    // The requested size is checked as world scale further down, which equals the local scale here
    // because the anchor is unscaled.
    TargetBehaviour* target = LevelController::SpawnTarget(chest, 0.8f);
    ASSERT_NE(target, nullptr);
    GameObject* warning = LevelController::SpawnWarning(head);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(target->transform()->parent(), chest);
    EXPECT_EQ(target->transform()->localPosition(), Vector3::zero());
    EXPECT_NEAR(target->transform()->lossyScale().x, 0.8f, 1e-5f);

    // Seen from the markers at x 2, z 4, the player goes from (-2, -10) to (4, -6), (-7, -3) and
    // (0, 5). The last step takes it to the far side, so a marker that only kept its spawn
    // direction would fail.
    const Vector3 PLAYER_PATH[] = {{0, 0, -6}, {6, 0.5f, -2}, {-5, 0, 1}, {2, 0, 9}};
    for (Vector3 at : PLAYER_PATH) {
        player->transform()->SetPosition(at);
        // Facing is corrected during frame updates, so moving the player shows no effect until
        // frames have run.
        StepFrames(3);
        for (const Transform* marker : {target->transform(), warning->transform()}) {
            EXPECT_LT(FacingError(*marker), 0.5f)
                << marker->gameObject()->name << " with the player at " << at.x << ", " << at.z;
            EXPECT_NEAR(marker->forward().y, 0.0f, 1e-4f) << "turns about the vertical axis only";
        }
    }
}

TEST_F(MarkersTest, TargetFadesInAndOutInUnscaledTimeAndIsReleasedAfterTheFade)
{
    BuildScene();
    Time::timeScale = 0.2f;
    Transform* chest = Anchor("Target Anchor", {0, 1.3f, 0});
    TargetBehaviour* target = LevelController::SpawnTarget(chest, 1.0f);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->targetImage);
    SpriteRenderer& picture = *target->targetImage;
    // Read before any frame has passed: the picture must start fully transparent, or it would
    // flash up on spawning.
    EXPECT_EQ(picture.color.a, 0.0f);
    StepSeconds(0.2f);
    // Half opaque after 0.2 s and full by 0.45 s fits a fade of about 0.4 s. On scaled time only
    // 0.04 s would have counted, leaving the picture nearly invisible.
    EXPECT_NEAR(picture.color.a, 0.5f, 0.06f);
    StepSeconds(0.25f);
    EXPECT_EQ(picture.color.a, 1.0f);

    // Disable only begins the fade-out. Until that ends the marker stays active and parented, so
    // the pool cannot hand it out while it is still visible.
    target->Disable();
    StepSeconds(0.2f);
    EXPECT_NEAR(picture.color.a, 0.5f, 0.06f);
    EXPECT_TRUE(target->gameObject()->activeSelf()) << "still fading";
    EXPECT_EQ(target->transform()->parent(), chest);
    StepSeconds(0.25f);
    // Release has two halves, deactivation and detachment. Left parented, a free marker would be
    // destroyed together with its enemy.
    EXPECT_FALSE(target->gameObject()->activeSelf());
    EXPECT_EQ(target->transform()->parent(), nullptr);
}

TEST_F(MarkersTest, TargetRemovedAtOnceIsFreeAndAFadeCutShortDoesNotReleaseItsNextUse)
{
    BuildScene();
    Transform* chest = Anchor("Target Anchor", {0, 1.3f, 0});
    TargetBehaviour* target = LevelController::SpawnTarget(chest, 1.0f);
    ASSERT_NE(target, nullptr);
    StepSeconds(0.1f);
    target->Disable(); // a death starts the fade-out ...
    StepFrames(2);
    // This has to stop the fade-out as well as hide the marker, because that fade ends in a
    // release, which would otherwise hit whoever holds the marker next.
    target->DisableImmediately(); // ... and a tap removes the marker in the same breath
    EXPECT_FALSE(target->gameObject()->activeSelf()) << "gone in the same frame";
    EXPECT_EQ(target->transform()->parent(), nullptr);

    Transform* other = Anchor("Other Anchor", {3, 1.3f, 0});
    TargetBehaviour* again = LevelController::SpawnTarget(other, 0.5f);
    EXPECT_EQ(again, target) << "the pool hands the freed marker out again";
    EXPECT_EQ(LevelController::targetPool->PooledObjects().size(), 1u);
    // Long enough for the cut-off fade-out to have ended and for the new fade-in to finish. A
    // leftover release would have deactivated and detached the marker by now.
    StepSeconds(0.6f);
    EXPECT_TRUE(again->gameObject()->activeSelf()) << "the cut-off fade-out must not release the new use";
    EXPECT_EQ(again->transform()->parent(), other);
    EXPECT_EQ(again->targetImage->color.a, 1.0f);
}

TEST_F(MarkersTest, TutorialHandShowsAtTheTargetTapsAndIsDetachedAndHiddenByDisableTutorialHand)
{
    BuildScene();
    ASSERT_TRUE(LevelController::tutorialHandBehaviour);
    EXPECT_FALSE(LevelController::IsTutorialHandActive()) << "made hidden";

    Transform* chest = Anchor("Target Anchor", {1, 1.3f, 3});
    LevelController::SpawnTutorialHand(chest);
    TutorialHandBehaviour& hand = *LevelController::tutorialHandBehaviour;
    EXPECT_TRUE(LevelController::IsTutorialHandActive());
    EXPECT_EQ(hand.transform()->parent(), nullptr) << "the hand is not parented";
    EXPECT_EQ(hand.transform()->position(), chest->position());
    // The hand turns towards this transform, which is why its facing error can be checked against
    // the player after the taps.
    EXPECT_EQ(hand.lookAtTarget.Get(), player->transform());

    // The finger goes down and up again, and the ring pulses where it presses.
    ASSERT_TRUE(hand.hand);
    ASSERT_TRUE(hand.ring);
    // The extremes start far outside any real height, so the first sample replaces both.
    float lowest = 1e9f, highest = -1e9f, brightestRing = 0;
    // Ninety frames are 1.5 s. Every frame is sampled because the turning points fall at moments
    // the test does not know.
    for (int i = 0; i < 90; ++i) {
        StepFrames(1);
        float y = hand.hand->localPosition().y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
        brightestRing = std::max(brightestRing, hand.ring->color.a);
    }
    // The pressed position is the highest point and pressed plus offset the lowest, so in the
    // hand's local space the offset's y must not be positive.
    EXPECT_NEAR(highest, hand.pressedPosition.y, 0.01f);
    EXPECT_NEAR(lowest, hand.pressedPosition.y + hand.raisedOffset.y, 0.01f);
    EXPECT_GT(brightestRing, 0.8f);
    EXPECT_LT(FacingError(*hand.transform()), 0.5f);

    // Whoever parented it meanwhile, disabling puts it back at the scene root, hidden.
    hand.transform()->SetParent(chest, true);
    LevelController::DisableTutorialHand();
    EXPECT_FALSE(LevelController::IsTutorialHandActive());
    EXPECT_EQ(hand.transform()->parent(), nullptr);
    EXPECT_FALSE(hand.gameObject()->activeSelf());

    // Shown again for another enemy, it stands at that one.
    Transform* next = Anchor("Next Anchor", {-2, 1.3f, 5});
    // The same hand object is shown again, so the reference taken above remains valid.
    LevelController::SpawnTutorialHand(next);
    EXPECT_TRUE(LevelController::IsTutorialHandActive());
    EXPECT_EQ(hand.transform()->position(), next->position());
}

TEST_F(MarkersTest, SpawnsRefuseMissingTargetsAndASceneWithoutAHandSaysSo)
{
    // Leaves the hand template null, which the second half of this test relies on.
    BuildScene(false);
    EXPECT_EQ(LevelController::SpawnTarget(nullptr, 1.0f), nullptr);
    EXPECT_EQ(LevelController::SpawnWarning(nullptr), nullptr);
    EXPECT_TRUE(log->ContainsFragment("SpawnTarget needs a target"));
    EXPECT_TRUE(log->ContainsFragment("SpawnWarning needs a target"));
    // A refused spawn must leave the pool untouched. An object taken before the null check would
    // be active and belong to nobody.
    for (const auto& o : LevelController::targetPool->PooledObjects())
        EXPECT_FALSE(o->activeSelf()) << "nothing was taken from the pool";

    EXPECT_FALSE(LevelController::IsTutorialHandActive());
    // Without a hand, showing and hiding are harmless calls that end in a log message, so callers
    // need not ask first.
    LevelController::SpawnTutorialHand(Anchor("Target Anchor", {0, 1, 0}));
    LevelController::DisableTutorialHand();
    EXPECT_FALSE(LevelController::IsTutorialHandActive());
    EXPECT_TRUE(log->ContainsFragment("no tutorial hand"));
}

TEST_F(MarkersTest, TheClearPointIsTheNearestOneOnTheScreenAndOutOfEveryCover)
{
    const Rect screen(0, 0, 540, 960);
    // Rectangles are x, y, width, height with y pointing up: the top panel covers y 815 to 930,
    // the gun x 320 to 540 and y 0 to 520, the banner y 0 to 85.
    const Rect topPanel(65, 815, 410, 115), gun(320, 0, 220, 520), banner(0, 0, 540, 85);
    struct Case
    {
        const char* name;
        Vector2 point;
        std::vector<Rect> covers;
        Vector2 clear;
    };
    // The point keeps its radius r from screen edges and covers. Leaving a cover adds half a
    // pixel, so the result does not land on the border and count as covered again; clamping to the
    // screen adds nothing.
    const float r = 20, edge = 0.5f;
    // The shortest way out wins. From (400, 500) on the gun it is 40.5 up to y 540.5 against 100.5
    // left to x 299.5, so the point rises; from (330, 300) left costs 30.5 and up 240.5, so it
    // goes left. In the last case x 300 lies exactly r from the gun's side, which counts as clear,
    // so leaving the banner upwards to 105.5 is enough.
    const Case cases[] = {
        {"in the clear", {200, 600}, {topPanel, gun}, {200, 600}},
        {"off the left edge", {-40, 600}, {topPanel, gun}, {r, 600}},
        {"above the screen", {200, 1100}, {}, {200, 960 - r}},
        {"under the top panel", {200, 850}, {topPanel, gun}, {200, 815 - r - edge}},
        {"on the gun near its top", {400, 500}, {topPanel, gun}, {400, 520 + r + edge}},
        {"on the gun near its left side", {330, 300}, {topPanel, gun}, {320 - r - edge, 300}},
        {"in the banner's corner beside the gun", {300, 30}, {banner, gun}, {300, 85 + r + edge}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector2 p = WarningBehaviour::ClearPoint(c.point, r, screen, c.covers);
        EXPECT_NEAR(p.x, c.clear.x, 1e-3f);
        EXPECT_NEAR(p.y, c.clear.y, 1e-3f);
    }
}

TEST_F(MarkersTest, AWarningUnderAWidgetTheGunOrOffTheScreenIsDrawnInTheClearAndComesBackAfter)
{
    BuildScene(true, {0, 0, 0});
    // The player's camera looking down the stage, a gun-like box hanging in front of it at the lower right,
    // and a page's panel across the top of the screen.
    GameObject* eye = GameObject::Create("Main Camera");
    eye->tag = "MainCamera";
    eye->transform()->SetPosition({0, 1.6f, 0});
    Camera* camera = eye->AddComponent<Camera>();
    GameObject* gun = GameObject::Create("Gun", eye->transform());
    gun->transform()->SetLocalPosition({0.25f, -0.25f, 0.6f});
    std::string error;
    gun->AddComponent<MeshRenderer>()->mesh =
        MeshBuilder::FromDescription({{"generator", "box"}, {"size", {0.2, 0.3, 0.2}}}, error);
    ASSERT_TRUE(error.empty()) << error;
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<CanvasScaler>();
    canvasObject->AddComponent<Canvas>();
    GameObject* panel = GameObject::Create("Top Panel", canvasObject->transform());
    // Stretched between the two top corners and hanging from the upper edge. The canvas scaler may
    // change its height in pixels, so the test reads worldRect back instead of relying on 300.
    panel->AddComponent<RectTransform>()->Set({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 300});
    panel->AddComponent<Image>();
    // Runs one frame so that canvas and layout are up to date before the rectangles are read.
    StepFrames(1);
    const float width = static_cast<float>(Screen::width()), height = static_cast<float>(Screen::height());
    const Rect panelRect = static_cast<RectTransform*>(panel->transform())->worldRect();
    ASSERT_GT(panelRect.height, 0);
    // Widgets come before the gun in this list, and the index 1 used below depends on that order.
    const std::vector<Rect> covers = WarningBehaviour::ScreenCovers(*camera);
    ASSERT_EQ(covers.size(), 2u) << "the panel and the gun";
    const Rect gunRect = covers[1];

    struct Case
    {
        const char* name;
        Vector2 drawnAt; // where the anchor is drawn, in pixels
        bool moves;
    };
    const Case cases[] = {
        {"in the clear", {width * 0.3f, height * 0.55f}, false},
        {"under the top panel", {width * 0.4f, panelRect.center().y}, true},
        {"on the gun", gunRect.center(), true},
        {"off the right edge", {width + 80, height * 0.55f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Projecting the wanted pixel back into the world at depth 8 puts the anchor exactly where
        // the case says it is drawn, whatever the screen size.
        Transform* anchor =
            Anchor("Warning Holder", camera->ScreenToWorldPoint(Vector3(c.drawnAt.x, c.drawnAt.y, 8)));
        GameObject* marker = LevelController::SpawnWarning(anchor);
        ASSERT_NE(marker, nullptr);
        // The pop-in takes 0.35 s, so the marker has its final scale here.
        StepSeconds(0.4f); // popped in
        Vector3 drawn = camera->WorldToScreenPoint(marker->transform()->position());
        EXPECT_NEAR(drawn.z, 8, 1e-2f) << "at the anchor's depth";
        if (!c.moves) {
            EXPECT_NEAR((marker->transform()->position() - anchor->position()).magnitude(), 0, 1e-4f);
        } else {
            EXPECT_GT((Vector2(drawn.x, drawn.y) - c.drawnAt).magnitude(), 1.0f) << "moved";
            EXPECT_GT(drawn.x, 0);
            EXPECT_LT(drawn.x, width);
            EXPECT_FALSE(panelRect.Contains({drawn.x, drawn.y})) << "not under the panel";
            EXPECT_FALSE(gunRect.Contains({drawn.x, drawn.y})) << "not under the gun";
        }
        EXPECT_EQ(marker->transform()->parent(), anchor) << "still the enemy's marker";
        // The enemy steps into the clear: the marker is back over its head.
        anchor->SetPosition(camera->ScreenToWorldPoint(Vector3(width * 0.3f, height * 0.55f, 8)));
        // The clear position is worked out anew from the anchor, not from the shifted marker, so
        // one frame brings the marker back with no offset left over.
        StepFrames(1);
        EXPECT_NEAR((marker->transform()->position() - anchor->position()).magnitude(), 0, 1e-4f);
        // The marker must leave the anchor before the anchor is destroyed, or the pooled object
        // would go with it and be missing for the next case.
        marker->transform()->SetParent(nullptr, true);
        marker->SetActive(false);
        Object::DestroyImmediate(anchor->gameObject());
    }
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
