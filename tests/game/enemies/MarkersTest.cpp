// The markers the level controller hands out: the target marker, the warning marker and the tutorial hand,
// with the game's own marker prefabs, in a headless scene.
#include "core/pool/Pool.h"
#include "core/pool/PoolManager.h"
#include "core/startup/TweenInitModule.h"
#include "core/tween/TransformTweens.h"
#include "core/tween/Tween.h"
#include "engine/content/Assets.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/enemies/TargetBehaviour.h"
#include "game/enemies/TutorialHandBehaviour.h"
#include "game/enemies/WarningBehaviour.h"
#include "game/level/LevelController.h"
#include "game/player/PlayerController.h"
#include "tests/support/HeadlessFixture.h"

#include <cmath>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

// SetUp provides only the tween runner. Each test calls BuildScene before anything else, because
// the static spawn methods work on the pools of the level controller made there.
class MarkersTest : public Engine::Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        TweenInitModule tweens;
        GameObject* runner = GameObject::Create("Initialiser");
        Object::DontDestroyOnLoad(runner);
        // The fades and pop-ins are tweens, so this component has to exist before a marker is
        // spawned, or nothing would move them on.
        tweens.CreateComponent(*runner);
    }
    void TearDown() override
    {
        // The time scale is global and some tests slow it down, so it is put back before the next
        // test can inherit it.
        Time::timeScale = 1.0f;
        HeadlessFixture::TearDown();
        Tween::Init(0, 0, 0);
    }

    /// The game's pools and tutorial hand over the shipped marker prefabs, and a player at `playerAt`.
    void BuildScene(bool withHand = true, Vector3 playerAt = {0, 0, -6})
    {
        GameObject* game = GameObject::Create("Game");
        // The whole tree is wired under an inactive root and wakes in one go further down, when
        // the templates are already set.
        game->SetActive(false);
        game->AddComponent<PoolManager>();
        GameObject* avatar = GameObject::Create("Player", game->transform());
        avatar->transform()->SetPosition(playerAt);
        player = avatar->AddComponent<PlayerController>();
        GameObject* holder = GameObject::Create("Level Controller", game->transform());
        level = holder->AddComponent<LevelController>();
        level->targetTemplate = Assets::GetPrefab("prefabs/markers/target");
        level->warningTemplate = Assets::GetPrefab("prefabs/markers/warning");
        // Null gives a scene without a hand, for the test of what the hand calls do then.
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
        // The height difference is dropped, but the marker's forward is not flattened, so a tilted
        // marker counts as an error too. For a marker at {2, 1.3, 4} and the player at {0, 0, -6}
        // the way is {-2, 0, -10}.
        Vector3 toPlayer = player->transform()->position() - marker.position();
        toPlayer.y = 0;
        Vector3 forward = marker.forward();
        return Vector3::Angle(forward, toPlayer);
    }

    // Reads x alone, which speaks for all three axes as long as markers are scaled evenly.
    static float UniformScale(const Transform& t) { return t.localScale().x; }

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
    // Nine of the first marker's 18 growing frames pass here, so it is still in use and half way
    // through when the second one is requested.
    StepFrames(9);

    GameObject* second = LevelController::SpawnWarning(headB);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "the first marker is still shown";
    EXPECT_EQ(second->transform()->parent(), headB);
    EXPECT_EQ(UniformScale(*second->transform()), 0.0f) << "the second marker starts from nothing";
    // One marker for each spawn and none to spare: the second request made the pool grow by what
    // it needed.
    EXPECT_EQ(LevelController::warningPool->PooledObjects().size(), 2u);

    // Frames of 1/60 s since the first spawn -> each marker's scale: easing out to 1.1 over 0.3 s (18
    // frames), then settling at 1 within 0.05 s more. The second runs 9 frames behind.
    struct Sample
    {
        int frame;
        float firstScale;
        float secondScale;
    };
    // The moving samples fit a circular ease-out. At frame 21 the second marker is 21 - 9 = 12
    // frames old, two thirds through its growth: 1.1 * sqrt(1 - (1 - 12/18)^2) = 1.037. The first
    // has by then used its 18 + 3 frames and rests at 1.
    const Sample SAMPLES[] = {
        {17, 1.098f, 0.915f}, {21, 1.0f, 1.037f}, {26, 1.0f, 1.098f}, {30, 1.0f, 1.0f}, {48, 1.0f, 1.0f},
    };
    // Counts from the first spawn, and nine frames are already gone, so the first round steps 17 -
    // 9 = 8 frames.
    int frame = 9;
    for (const Sample& s : SAMPLES) {
        StepFrames(s.frame - frame);
        frame = s.frame;
        // A settled marker has to sit at 1 almost exactly, while a sample taken in motion gets a
        // hundredth of slack.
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
    // Six frames are 0.1 s, a third of the growth, so the pop-in is still running when the shrink
    // starts.
    StepFrames(6);
    // Hidden again while it still grows: the shrink alone decides the scale from now on.
    TweenCaseRef<> shrink = DOScale(marker->transform(), 0.0f, 0.2f, {.unscaledTime = true});
    // Hands the shrink over in place of the running pop-in. Without this step two tweens would
    // write the same scale.
    warning->SetScaleTween(shrink);
    // Thirty frames are 0.5 s, longer than the 0.2 s shrink and the 0.35 s of a whole pop-in. A
    // settle step that was still alive would have brought the scale to 1 by now.
    StepFrames(30);
    EXPECT_EQ(UniformScale(*marker->transform()), 0.0f) << "the pop-in's settle step must not bring it back";
    // Detaching and deactivating makes the marker free for the pool again, which is why the next
    // spawn has to return the same object.
    marker->transform()->SetParent(nullptr, true);
    marker->SetActive(false);

    // Given back while popping in, then taken again: only the new pop-in runs.
    GameObject* again = LevelController::SpawnWarning(head);
    ASSERT_EQ(again, marker);
    StepFrames(6);
    again->SetActive(false);
    // Half size is a value that no tween here ends on: the pop-in rests at 1 and the shrink at 0.
    // Any write after the deactivation would therefore show.
    again->transform()->SetLocalScale(Vector3(0.5f, 0.5f, 0.5f));
    StepFrames(30);
    EXPECT_EQ(UniformScale(*again->transform()), 0.5f) << "an inactive marker is not scaled any more";
}

TEST_F(MarkersTest, WarningAndTargetKeepFacingThePlayerAboutTheVerticalAxisWhileThePlayerMoves)
{
    BuildScene();
    Transform* chest = Anchor("Target Anchor", {2, 1.3f, 4});
    Transform* head = Anchor("Warning Anchor", {2, 2.2f, 4});
    TargetBehaviour* target = LevelController::SpawnTarget(chest, 0.8f);
    ASSERT_NE(target, nullptr);
    GameObject* warning = LevelController::SpawnWarning(head);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(target->transform()->parent(), chest);
    EXPECT_EQ(target->transform()->localPosition(), Vector3::zero());
    // This is the scale in the world, with all parents counted in. The anchor is unscaled, so the
    // requested size arrives unchanged.
    EXPECT_NEAR(target->transform()->lossyScale().x, 0.8f, 1e-5f);

    // The markers stand at x 2, z 4. The first three stops lie before them in z, to both sides,
    // and the last one straight behind, so the markers have to turn right round. The player stays
    // below both anchors, so a marker that pitched towards it would fail the check on forward.y.
    const Vector3 PLAYER_PATH[] = {{0, 0, -6}, {6, 0.5f, -2}, {-5, 0, 1}, {2, 0, 9}};
    for (Vector3 at : PLAYER_PATH) {
        player->transform()->SetPosition(at);
        // The player jumps from stop to stop, and the markers get three frames to turn after each
        // jump.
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
    // In slow motion at 0.2 a fade on scaled time would have seen only 0.04 s after the first 0.2
    // s step, far short of the half alpha expected there.
    Time::timeScale = 0.2f;
    Transform* chest = Anchor("Target Anchor", {0, 1.3f, 0});
    TargetBehaviour* target = LevelController::SpawnTarget(chest, 1.0f);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->targetImage);
    SpriteRenderer& picture = *target->targetImage;
    EXPECT_EQ(picture.color.a, 0.0f);
    // About half of the fade. The following 0.25 s bring the total to 0.45 s, past its end, where
    // alpha has to be exactly 1.
    StepSeconds(0.2f);
    EXPECT_NEAR(picture.color.a, 0.5f, 0.06f);
    StepSeconds(0.25f);
    EXPECT_EQ(picture.color.a, 1.0f);

    // Disable only starts the fade-out. The marker keeps its parent and stays active until the
    // fade is over, and only then is it detached and deactivated, which frees it for the pool.
    target->Disable();
    StepSeconds(0.2f);
    EXPECT_NEAR(picture.color.a, 0.5f, 0.06f);
    EXPECT_TRUE(target->gameObject()->activeSelf()) << "still fading";
    EXPECT_EQ(target->transform()->parent(), chest);
    StepSeconds(0.25f);
    EXPECT_FALSE(target->gameObject()->activeSelf());
    EXPECT_EQ(target->transform()->parent(), nullptr);
}

TEST_F(MarkersTest, TargetRemovedAtOnceIsFreeAndAFadeCutShortDoesNotReleaseItsNextUse)
{
    BuildScene();
    Transform* chest = Anchor("Target Anchor", {0, 1.3f, 0});
    TargetBehaviour* target = LevelController::SpawnTarget(chest, 1.0f);
    ASSERT_NE(target, nullptr);
    // Too short for the fade-in to finish, so the fade-out begins on a half-shown marker and has
    // to take over from a fade that is still running.
    StepSeconds(0.1f);
    target->Disable(); // a death starts the fade-out ...
    StepFrames(2);
    target->DisableImmediately(); // ... and a tap removes the marker in the same breath
    EXPECT_FALSE(target->gameObject()->activeSelf()) << "gone in the same frame";
    EXPECT_EQ(target->transform()->parent(), nullptr);

    Transform* other = Anchor("Other Anchor", {3, 1.3f, 0});
    TargetBehaviour* again = LevelController::SpawnTarget(other, 0.5f);
    EXPECT_EQ(again, target) << "the pool hands the freed marker out again";
    // Had the marker not been free, the pool would have needed a second one.
    EXPECT_EQ(LevelController::targetPool->PooledObjects().size(), 1u);
    // Longer than the rest of the old fade-out and than the whole new fade-in, each done within
    // 0.45 s. A release left over from the first use would have fired by now, and would have
    // detached and hidden the marker.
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
    // One hand object is hidden and shown again, so this reference holds through the disabling and
    // the second spawn below.
    TutorialHandBehaviour& hand = *LevelController::tutorialHandBehaviour;
    EXPECT_TRUE(LevelController::IsTutorialHandActive());
    EXPECT_EQ(hand.transform()->parent(), nullptr) << "the hand is not parented";
    EXPECT_EQ(hand.transform()->position(), chest->position());
    EXPECT_EQ(hand.lookAtTarget.Get(), player->transform());

    // The finger goes down and up again, and the ring pulses where it presses.
    ASSERT_TRUE(hand.hand);
    ASSERT_TRUE(hand.ring);
    // The start values lie outside any real position, so the first frame sets both extremes.
    // Single frames are stepped because a bigger step could jump over the turning points.
    float lowest = 1e9f, highest = -1e9f, brightestRing = 0;
    for (int i = 0; i < 90; ++i) {
        StepFrames(1);
        float y = hand.hand->localPosition().y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
        brightestRing = std::max(brightestRing, hand.ring->color.a);
    }
    // Together the two checks fix the direction of travel: pressedPosition is the upper end in
    // local y, and raisedOffset.y, which cannot be positive here, leads down from it to the lower
    // end.
    EXPECT_NEAR(highest, hand.pressedPosition.y, 0.01f);
    EXPECT_NEAR(lowest, hand.pressedPosition.y + hand.raisedOffset.y, 0.01f);
    EXPECT_GT(brightestRing, 0.8f);
    EXPECT_LT(FacingError(*hand.transform()), 0.5f);

    // Whoever parented it meanwhile, disabling puts it back at the scene root, hidden.
    hand.transform()->SetParent(chest, true);
    LevelController::DisableTutorialHand();
    EXPECT_FALSE(LevelController::IsTutorialHandActive());
    EXPECT_EQ(hand.transform()->parent(), nullptr);
    // This reads the hand's own flag, so it must have been deactivated itself and not merely
    // hidden by a parent.
    EXPECT_FALSE(hand.gameObject()->activeSelf());

    // Shown again for another enemy, it stands at that one.
    Transform* next = Anchor("Next Anchor", {-2, 1.3f, 5});
    LevelController::SpawnTutorialHand(next);
    EXPECT_TRUE(LevelController::IsTutorialHandActive());
    EXPECT_EQ(hand.transform()->position(), next->position());
}

TEST_F(MarkersTest, SpawnsRefuseMissingTargetsAndASceneWithoutAHandSaysSo)
{
    BuildScene(false);
    EXPECT_EQ(LevelController::SpawnTarget(nullptr, 1.0f), nullptr);
    EXPECT_EQ(LevelController::SpawnWarning(nullptr), nullptr);
    EXPECT_TRUE(log->ContainsFragment("SpawnTarget needs a target"));
    EXPECT_TRUE(log->ContainsFragment("SpawnWarning needs a target"));
    // The check is for active markers and not for an empty pool, because a pool keeps free markers
    // as inactive objects.
    for (const auto& o : LevelController::targetPool->PooledObjects())
        EXPECT_FALSE(o->activeSelf()) << "nothing was taken from the pool";

    EXPECT_FALSE(LevelController::IsTutorialHandActive());
    // With no hand in the scene both calls have to return normally and leave the hand reported as
    // inactive. The log is the only place where its absence shows.
    LevelController::SpawnTutorialHand(Anchor("Target Anchor", {0, 1, 0}));
    LevelController::DisableTutorialHand();
    EXPECT_FALSE(LevelController::IsTutorialHandActive());
    EXPECT_TRUE(log->ContainsFragment("no tutorial hand"));
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
