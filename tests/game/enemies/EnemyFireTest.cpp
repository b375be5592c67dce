// Armed enemies fight back: the random wait, the raised gun, the warning over the head and the one shot at
// the player; what delays, cancels or never starts it; the gun in the fist; the target marker and the shared
// tutorial hand. The game's own enemy, player and marker prefabs in a headless scene with physics.
#include "engine/animation/Animator.h"
#include "engine/content/Prefab.h"
#include "game/enemies/TargetBehaviour.h"
#include "game/enemies/TutorialHandBehaviour.h"
#include "game/player/PlayerController.h"
#include "tests/game/enemies/EnemyFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

using Kind = BodyHitPoint::Type;

// Three chained waits each end on the first frame at or past their length.
constexpr float FRAME_SLACK = 3.0f / 60.0f + 1e-3f;

// Puts a floor, the player prefab and running play into the scene before each test, so a test only
// has to spawn enemies. Most timing tests follow one path: Armed spawns an enemy with a known
// wait, OnCombatStart begins its sequence, Watch steps frames and notes when each stage appeared,
// and Clear removes what is left. Play has to run again before a new round, because a shot that
// lands fails the level and clears the player's isActive.
class EnemyFireTest : public EnemyFixture
{
protected:
    void SetUp() override
    {
        EnemyFixture::SetUp();
        Box("Floor", {0, -0.5f, 5}, {20, 1, 30}, PhysicsHelper::LAYER_FLOOR);
        GameObject* root = Prefab::Spawn("prefabs/player");
        ASSERT_NE(root, nullptr);
        player = root->GetComponent<PlayerController>();
        player->Init();
        Play();
    }

    /// Level play on with a living player (again, after a shot has failed the level).
    void Play()
    {
        StartPlay();
        player->isActive = true;
    }

    /// The armed enemy at `at`, facing the player at the origin, with a fixed wait unless `configure` says
    /// otherwise.
    CharacterEnemy* Armed(Vector3 at = {0.5f, 0, 6},
                          const std::function<void(CharacterEnemy&)>& configure = {})
    {
        // With five hits to kill, a spine hit costs one health and leaves the enemy fighting, and
        // with moveOnHit off it stays where it was put. `configure` runs last, so a test's own
        // values win over these defaults.
        CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_armed", at, [&](CharacterEnemy& e) {
            e.hitsToKill = 5;
            e.moveOnHit = false;
            e.minMaxAimDelay = {0.5f, 0.5f};
            if (configure) configure(e);
        });
        // The half turn makes the enemy look down -Z, towards the origin from its usual place at z
        // = 6. A failed spawn is passed on as null.
        if (enemy) enemy->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
        return enemy;
    }

    // Reaches the pool through the gun, so the enemy must have one. The unarmed row further down
    // checks gunBehaviour before it calls this.
    static Pool* Shots(CharacterEnemy* enemy) { return enemy->gunBehaviour->data->BulletsPool(); }
    static bool Raised(CharacterEnemy* enemy)
    {
        return enemy->CharacterAnimator()->GetBool(CharacterEnemy::ANIMATION_AIM_HASH);
    }

    /// When, counted from now, the gun went up, the warning showed and the shot left.
    struct Timeline
    {
        // A value of -1 means the event was not seen while watching, so tests check for below 0 to
        // prove that something did not happen.
        float raised = -1, warned = -1, fired = -1;
    };
    // Steps the whole scene, not just this enemy, and records the first frame on which each event
    // is visible. Times are therefore frame ends and can lie a little past the exact moment, which
    // FRAME_SLACK allows for. `from` shifts the clock, and `everyFrame` runs after the frame's
    // events have been recorded.
    Timeline Watch(CharacterEnemy* enemy, float seconds, float from = 0,
                   const std::function<void(float)>& everyFrame = {})
    {
        Timeline t;
        // A wait of zero raises the gun inside OnCombatStart, before any frame is stepped. Looking
        // here first reports that as `from` instead of one frame late.
        if (Raised(enemy)) t.raised = from;
        Pool* shots = Shots(enemy);
        int steps = static_cast<int>(std::lround(seconds / FRAME));
        for (int i = 1; i <= steps; ++i) {
            StepFrames(1);
            float now = from + i * FRAME;
            if (t.raised < 0 && Raised(enemy)) t.raised = now;
            if (t.warned < 0 && enemy->warningActiveTransform) t.warned = now;
            if (t.fired < 0 && ActiveCount(shots) > 0) t.fired = now;
            if (everyFrame) everyFrame(now);
        }
        return t;
    }

    /// Takes a finished row's enemy and its shot out of the scene.
    static void Clear(CharacterEnemy* enemy)
    {
        // The pool is reached through the enemy's gun, so it has to be fetched before either is
        // destroyed. Its objects are switched off rather than destroyed, which leaves them in the
        // pool for the next row.
        Pool* shots = Shots(enemy);
        for (const auto& o : shots->PooledObjects())
            if (o) o->SetActive(false);
        // A knocked-out gun is removed by itself, and before its enemy, because the path to it
        // runs through enemy->gunBehaviour.
        if (enemy->isGunKnockedOut) Object::DestroyImmediate(enemy->gunBehaviour->gameObject());
        Object::DestroyImmediate(enemy->gameObject());
    }

    static int ActiveWarnings()
    {
        return LevelController::warningPool ? ActiveCount(LevelController::warningPool) : 0;
    }

    PlayerController* player = nullptr;
};

// The wait is drawn between 0.1 and 1.0 s and the rest of the sequence takes SHOOT_TIME, 3 s, so
// the shot must leave between 3.1 and 4.0 s. Each seed checks one whole sequence, and the spread
// over all seeds shows that the wait is random.
TEST_F(EnemyFireTest, UndisturbedTheGunRisesWarnsAndFiresOnceBetween3_1And4SecondsAfterCombatStart)
{
    struct Case
    {
        uint64_t seed;
        bool warning;
    };
    const Case cases[] = {{1, true}, {2, true}, {3, true}, {4, false},
                          {5, true}, {6, true}, {7, true}, {8, false}};
    float earliest = 1e9f, latest = -1e9f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << (c.warning ? "" : ", warning off"));
        // The previous row's shot failed the level, and no enemy aims outside play, so each row
        // has to start play again.
        Play();
        CharacterEnemy* enemy = Armed({0.5f, 0, 6}, [&](CharacterEnemy& e) {
            e.minMaxAimDelay = {0.1f, 1.0f};
            e.enableWarning = c.warning;
        });
        ASSERT_NE(enemy, nullptr);
        // Seeded after the spawn and directly before combat starts, so random numbers used while
        // spawning cannot shift the wait that this seed gives.
        Random::InitState(c.seed);
        enemy->OnCombatStart();
        EXPECT_TRUE(enemy->isAiming);
        // Keeps hold of the marker after the enemy has let go of it, so that its return to the
        // pool can be checked once the sequence is over.
        Ref<GameObject> marker;
        bool markerShownAtShot = false;
        // The latest shot leaves at 1.0 + 3.0 = 4.0 s. The remaining 0.4 s lets it reach the
        // player and lets the marker finish its 0.2 s shrink.
        Timeline t = Watch(enemy, 4.4f, 0, [&](float) {
            if (enemy->warningActiveTransform) marker = enemy->warningActiveTransform->gameObject();
            // Once a shot is in flight, this asks whether the marker is still visible. The enemy
            // may already have dropped its reference by then, so the marker saved on an earlier
            // frame is used.
            if (!markerShownAtShot && ActiveCount(Shots(enemy)) > 0)
                markerShownAtShot = marker && marker->activeSelf();
        });

        ASSERT_GE(t.fired, 0) << "no shot";
        // Lower bounds get only a rounding tolerance because a wait cannot end early. Upper bounds
        // get the full FRAME_SLACK because each chained wait may end up to a frame late.
        EXPECT_GE(t.raised, 0.1f - 1e-3f);
        EXPECT_LE(t.raised, 1.0f + FRAME_SLACK);
        EXPECT_GE(t.fired, 3.1f - 1e-3f);
        EXPECT_LE(t.fired, 4.0f + FRAME_SLACK);
        EXPECT_NEAR(t.fired - t.raised, CharacterEnemy::SHOOT_TIME, FRAME_SLACK);
        if (c.warning) {
            EXPECT_NEAR(t.fired - t.warned, CharacterEnemy::WARNING_TIME, FRAME_SLACK) << "the last 2 s";
            EXPECT_TRUE(markerShownAtShot);
            ASSERT_TRUE(marker);
            EXPECT_EQ(marker->transform()->parent(), nullptr) << "shrunk away and given back";
            EXPECT_FALSE(marker->activeSelf());
        } else {
            EXPECT_LT(t.warned, 0) << "no marker, same timing";
        }
        EXPECT_FALSE(enemy->isAiming);
        EXPECT_FALSE(Raised(enemy)) << "the gun comes down with the shot";
        EXPECT_FALSE(player->isActive) << "the shot reached the player";
        EXPECT_FALSE(GameController::IsGameActive()) << "and failed the level";
        EXPECT_EQ(ActiveCount(Shots(enemy)), 0) << "one shot, ended on the player";
        earliest = std::min(earliest, t.fired);
        latest = std::max(latest, t.fired);
        Clear(enemy);
    }
    // The waits can differ by at most 0.9 s. A fixed wait would keep this difference within frame
    // rounding, far below 0.3 s.
    EXPECT_GT(latest - earliest, 0.3f) << "the first wait is drawn, not fixed";
}

TEST_F(EnemyFireTest, TheWaitRunsInScaledTimeAndAWaitOfNothingRaisesTheGunAtOnce)
{
    struct Case
    {
        float wait;
        float timeScale;
        float raised; // seconds of real time after combat start
    };
    // The last row traces the scaling: 0.5 s at half speed takes 1.0 s of real time, and the 3 s
    // up to the shot take 6 s, so it fires at 7.0 s. Watch then runs for (0.5 + 3 + 0.2) / 0.5 =
    // 7.4 s, just past it.
    for (const Case& c : {Case{0, 1, 0}, Case{0.5f, 1, 0.5f}, Case{0.5f, 0.5f, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "wait " << c.wait << " at time scale " << c.timeScale);
        Play();
        Time::timeScale = c.timeScale;
        CharacterEnemy* enemy = Armed({0.5f, 0, 6}, [&](CharacterEnemy& e) {
            e.minMaxAimDelay = {c.wait, c.wait};
        });
        enemy->OnCombatStart();
        EXPECT_EQ(Raised(enemy), c.wait == 0) << "raised in the same call";
        Timeline t = Watch(enemy, (c.wait + CharacterEnemy::SHOOT_TIME + 0.2f) / c.timeScale);
        EXPECT_NEAR(t.raised, c.raised, FRAME_SLACK);
        EXPECT_NEAR(t.fired, c.raised + CharacterEnemy::SHOOT_TIME / c.timeScale, FRAME_SLACK);
        // Normal speed comes back before the extra second, which gives the shot time to land
        // before Clear and keeps the scale from reaching the next row.
        Time::timeScale = 1;
        StepSeconds(1.0f);
        Clear(enemy);
    }
}

TEST_F(EnemyFireTest, TheFirstWaitCountsFromTheMomentThePlayerCanAnswer)
{
    // Before play (and after a loss) nobody can answer a shot: the wait does not run.
    GameController::LevelFailed(LossCause::Unknown);
    // Combat starts while the level is lost. The enemy must remember that its stage was reached
    // without aiming yet, since the test later calls Play and not OnCombatStart again.
    CharacterEnemy* enemy = Armed();
    enemy->OnCombatStart();
    EXPECT_FALSE(enemy->isAiming);
    Timeline waiting = Watch(enemy, 3.0f);
    EXPECT_LT(waiting.raised, 0) << "no gun raised before play";
    EXPECT_LT(waiting.fired, 0);
    Hit(enemy, Kind::Spine);
    EXPECT_FALSE(enemy->isAiming) << "nor after a hit";

    Play();
    // The 3 s spent waiting and the hit must not count towards the wait. It starts whole when play
    // does, giving 0.5 s for the gun, 1.5 s for the warning and 3.5 s for the shot.
    Timeline t = Watch(enemy, 0.5f + CharacterEnemy::SHOOT_TIME + 0.2f);
    EXPECT_NEAR(t.raised, 0.5f, FRAME_SLACK) << "the wait counts from the start of play";
    EXPECT_NEAR(t.warned, 0.5f + CharacterEnemy::GUN_RAISED_TIME, FRAME_SLACK);
    EXPECT_NEAR(t.fired, 0.5f + CharacterEnemy::SHOOT_TIME, FRAME_SLACK);
    EXPECT_GE(CharacterEnemy::WARNING_TIME, 2.0f) << "time to see the warning and tap the enemy";
    Clear(enemy);
}

TEST_F(EnemyFireTest, AHitBeforeTheStageIsReachedMovesTheEnemyButStartsNoFight)
{
    CharacterEnemy* enemy = Armed({0.5f, 0, 6}, [](CharacterEnemy& e) { e.moveOnHit = true; });
    Vector3 before = enemy->transform()->position();
    Hit(enemy, Kind::Spine, {0, 0, 1});
    EXPECT_EQ(enemy->health, 4) << "the hit counts";
    EXPECT_FALSE(enemy->isAiming) << "the stage has not been reached";
    // A sequence started by the hit would have fired at 3.5 s, so 4 s is long enough to show that
    // none began.
    Timeline t = Watch(enemy, 4.0f);
    EXPECT_LT(t.raised, 0);
    EXPECT_LT(t.fired, 0);
    EXPECT_TRUE(player->isActive);
    EXPECT_NE(enemy->transform()->position(), before) << "pushed back all the same";

    // Its stage reached, it fights as any other.
    enemy->OnCombatStart();
    Timeline fight = Watch(enemy, 0.5f + CharacterEnemy::SHOOT_TIME + 0.2f);
    EXPECT_NEAR(fight.raised, 0.5f, FRAME_SLACK);
    EXPECT_NEAR(fight.fired, 0.5f + CharacterEnemy::SHOOT_TIME, FRAME_SLACK);
    Clear(enemy);
}

// A hit restarts only the wait in progress and keeps the stages already reached: a raised gun
// stays up and a shown warning is not shown afresh. The second Watch counts from the hit, so the
// expected times do too.
TEST_F(EnemyFireTest, AHitStartsTheWaitUnderWayAgain)
{
    enum class During
    {
        FirstWait,
        GunRaised,
        Warning
    };
    struct Case
    {
        // Used only to label the trace. It is hitAt that decides which wait the hit falls into.
        During during;
        float hitAt;                                         // seconds after combat start (the wait is 0.5 s)
        float raisedAfterHit, warnedAfterHit, firedAfterHit; // -1: before the hit
    };
    // With a 0.5 s wait the gun rises at 0.5 s and the warning shows at 1.5 s. A hit at 0.3 s
    // starts the first wait over, so the shot follows 0.5 + 1 + 2 = 3.5 s later; at 1.3 s it
    // follows after 1 + 2 = 3 s, and at 2.5 s after the 2 s warning alone.
    const Case cases[] = {
        {During::FirstWait, 0.3f, 0.5f, 1.5f, 3.5f},
        {During::GunRaised, 1.3f, -1, 1.0f, 3.0f}, // 0.8 s into the 1 s wait
        {During::Warning, 2.5f, -1, -1, 2.0f},     // 1 s into the 2 s warning
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.during));
        Play();
        CharacterEnemy* enemy = Armed();
        enemy->OnCombatStart();
        Watch(enemy, c.hitAt);
        Hit(enemy, Kind::Spine);
        EXPECT_TRUE(enemy->isAiming) << "the same sequence goes on";
        Timeline t = Watch(enemy, 3.8f);
        // A stage passed before the hit is marked -1 and skipped, because Watch would report a gun
        // that is already up as raised at 0.
        if (c.raisedAfterHit >= 0) EXPECT_NEAR(t.raised, c.raisedAfterHit, FRAME_SLACK);
        if (c.warnedAfterHit >= 0) EXPECT_NEAR(t.warned, c.warnedAfterHit, FRAME_SLACK);
        EXPECT_NEAR(t.fired, c.firedAfterHit, FRAME_SLACK);
        Clear(enemy);
    }
}

TEST_F(EnemyFireTest, DeathOrAKnockedOutGunEndsTheSequenceAndNothingFiresLater)
{
    enum class Stop
    {
        Death,
        LeftArm,
        Destroyed
    };
    struct Case
    {
        const char* name;
        Stop stop;
        float at;          // seconds after combat start: wait 0.5, raised until 1.5, warning until 3.5
        bool raisedBefore; // the gun was up when it happened
        bool warnedBefore;
    };
    const Case cases[] = {
        {"death in the first wait", Stop::Death, 0.3f, false, false},
        {"death with the gun raised", Stop::Death, 1.1f, true, false},
        {"death during the warning", Stop::Death, 2.0f, true, true},
        {"left arm in the first wait", Stop::LeftArm, 0.3f, false, false},
        {"left arm with the gun raised", Stop::LeftArm, 1.1f, true, false},
        {"left arm during the warning", Stop::LeftArm, 2.0f, true, true},
        {"destroyed with the gun raised", Stop::Destroyed, 1.1f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play();
        CharacterEnemy* enemy = Armed();
        // Taken while the enemy exists, because the destroyed row still counts shots after the
        // enemy and its path to the pool are gone.
        Pool* shots = Shots(enemy);
        enemy->OnCombatStart();
        Timeline before = Watch(enemy, c.at);
        EXPECT_EQ(before.raised >= 0, c.raisedBefore);
        EXPECT_EQ(before.warned >= 0, c.warnedBefore);
        Ref<GameObject> marker =
            enemy->warningActiveTransform ? enemy->warningActiveTransform->gameObject() : nullptr;

        if (c.stop == Stop::Death) Hit(enemy, Kind::Head);
        if (c.stop == Stop::LeftArm) Hit(enemy, Kind::LeftArm);
        // Held separately so the cleanup of the destroyed row can tell whether the gun outlived
        // its enemy and remove it if so.
        Ref<GameObject> gun = enemy->gunBehaviour->gameObject();
        if (c.stop == Stop::Destroyed) Object::Destroy(enemy->gameObject());
        StepFrames(1);
        // In the destroyed row the enemy pointer must not be used after the frame above, so every
        // later use of it sits behind a check of c.stop.
        if (c.stop != Stop::Destroyed) {
            EXPECT_FALSE(enemy->isAiming);
            EXPECT_FALSE(enemy->isWarningEnabled);
        }

        // Frames are counted over 5 s, well past the 3.5 s at which an undisturbed enemy would
        // fire. A shot that came and went in between would still be caught, which a look at the
        // end would miss.
        int shotFrames = 0, warnedFrames = 0;
        for (int i = 0; i < 5 * 60; ++i) {
            StepFrames(1);
            if (ActiveCount(shots) > 0) ++shotFrames;
            if (ActiveWarnings() > 0) ++warnedFrames;
            if (c.stop == Stop::LeftArm && i == 60) Hit(enemy, Kind::Spine); // no new sequence either
        }
        EXPECT_EQ(shotFrames, 0) << "no shot, not even from the gun on the floor";
        // The shrink's 0.2 s is 12 frames at 60 frames a second. Rows stopped before the warning
        // have no marker and count 0.
        EXPECT_LE(warnedFrames, 12) << "a shown warning only shrinks away (0.2 s)";
        if (marker) {
            EXPECT_FALSE(marker->activeSelf());
            EXPECT_EQ(marker->transform()->parent(), nullptr);
        }
        EXPECT_TRUE(player->isActive);
        if (c.stop == Stop::LeftArm) {
            EXPECT_TRUE(enemy->isGunKnockedOut);
            EXPECT_FALSE(enemy->isAiming) << "a later hit does not aim a gun it no longer holds";
            EXPECT_FALSE(Raised(enemy)) << "the empty hand comes down";
        }
        if (c.stop == Stop::Destroyed) {
            if (gun) Object::DestroyImmediate(gun.Get());
        } else {
            Clear(enemy);
        }
        StepFrames(1);
    }
}

TEST_F(EnemyFireTest, UnarmedRunningDeadAndAlreadyAimingEnemiesStartNoSequence)
{
    struct Case
    {
        const char* name;
        const char* prefab;
        std::function<void(CharacterEnemy&)> before; // on the live enemy, before combat start
        int shots;
    };
    const Case cases[] = {
        {"unarmed", "prefabs/enemies/enemy_standing", {}, 0},
        {"running", "prefabs/enemies/enemy_armed", [](CharacterEnemy& e) { e.isRunning = true; }, 0},
        {"dead", "prefabs/enemies/enemy_armed", [](CharacterEnemy& e) { e.Die(); }, 0},
        {"aiming twice", "prefabs/enemies/enemy_armed", [](CharacterEnemy& e) { e.EnableAiming(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play();
        // One setup serves all rows: aiming is enabled even on the unarmed prefab, so what stops
        // it is the lack of a gun, and a running speed of 0 keeps the running enemy in place.
        CharacterEnemy* enemy = SpawnEnemy(c.prefab, {0.5f, 0, 14}, [](CharacterEnemy& e) {
            e.enableAiming = true;
            e.hitsToKill = 5;
            e.runningSpeed = 0;
            e.minMaxAimDelay = {0.5f, 0.5f};
        });
        enemy->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
        if (c.before) c.before(*enemy);
        enemy->OnCombatStart();
        // In the row that aims twice this hit starts the 0.5 s wait again at time 0, so its single
        // shot leaves at 3.5 s, inside the 4 s watched below.
        Hit(enemy, Kind::Spine); // a later hit starts no sequence either
        int launched = 0;
        Pool* shots = enemy->gunBehaviour ? Shots(enemy) : nullptr;
        for (int i = 0; i < 4 * 60; ++i) {
            int before = ActiveCount(shots);
            StepFrames(1);
            // Counts rises in the number of active shots, so one shot in flight for many frames
            // counts once and a second sequence would show as 2.
            if (ActiveCount(shots) > before) ++launched;
        }
        EXPECT_EQ(launched, c.shots);
        EXPECT_EQ(enemy->isAiming, false);
        if (shots)
            Clear(enemy);
        else
            Object::DestroyImmediate(enemy->gameObject());
    }
}

TEST_F(EnemyFireTest, TheShotLeavesTheMuzzleForThePlayersBodyAndKillsWithoutTouchingItsEnemy)
{
    CharacterEnemy* enemy = Armed({1.6f, 0, 7});
    Transform* muzzle = enemy->gunBehaviour->ShootPoint();
    ASSERT_NE(muzzle, nullptr);
    enemy->OnCombatStart();
    // Stops at 3.4 s, 0.1 s before the shot is due, so the muzzle can be measured in its firing
    // pose. The 12 frames searched next cover that 0.1 s and the frame slack.
    Watch(enemy, 0.5f + CharacterEnemy::SHOOT_TIME - 0.1f);
    ASSERT_EQ(ActiveCount(Shots(enemy)), 0);
    Vector3 from = muzzle->position();
    GameObject* shot = nullptr;
    for (int i = 0; i < 12 && !shot; ++i) {
        StepFrames(1);
        for (const auto& o : Shots(enemy)->PooledObjects())
            if (o && o->activeSelf()) shot = o.Get();
    }
    ASSERT_NE(shot, nullptr);
    EXPECT_LT((shot->transform()->position() - from).magnitude(), 0.5f) << "from the enemy's muzzle";
    Vector3 velocity = shot->GetComponent<Rigidbody>()->velocity();
    Vector3 body = player->GetComponent<CapsuleCollider>()->bounds().center;
    // Compares the direction of flight with the line from the muzzle to the centre of the player's
    // capsule, so aiming at the root on the floor would fail.
    EXPECT_LT(Vector3::Angle(velocity, body - from), 2.0f) << "straight at the player's body";
    EXPECT_GT(body.y, 0.5f) << "not at the feet";

    StepSeconds(1.0f);
    EXPECT_FALSE(player->isActive);
    EXPECT_FALSE(GameController::IsGameActive());
    EXPECT_EQ(GameController::LastLossCause(), LossCause::Shot) << "the game-over page says so";
    EXPECT_EQ(enemy->health, 5) << "its own body is not in the way";
    EXPECT_FALSE(shot->activeSelf());
}

TEST_F(EnemyFireTest, TwoWarningsTakeTwoMarkersAndAShrinkGivesBackTheMarkerItStartedWith)
{
    CharacterEnemy* left = Armed({-1.5f, 0, 7});
    CharacterEnemy* right = Armed({1.5f, 0, 7});
    left->OnCombatStart();
    right->OnCombatStart();
    // Both warnings appear at 1.5 s and last 2 s, so both are up at 1.9 s. Watching the left enemy
    // moves the right one on as well, since the scene steps as a whole.
    Watch(left, 1.9f);
    ASSERT_TRUE(left->warningActiveTransform);
    ASSERT_TRUE(right->warningActiveTransform);
    EXPECT_NE(left->warningActiveTransform.Get(), right->warningActiveTransform.Get());
    EXPECT_EQ(left->warningActiveTransform->parent(), left->warningTransform.Get());
    EXPECT_EQ(right->warningActiveTransform->parent(), right->warningTransform.Get());
    EXPECT_EQ(ActiveWarnings(), 2);
    // Dead, they give their markers back before they leave the scene.
    left->Die();
    right->Die();
    StepSeconds(0.3f);
    EXPECT_EQ(ActiveWarnings(), 0);
    Clear(left);
    Clear(right);

    // The next warning pops in while the last one still shrinks (at this time scale the sequence outruns
    // the shrink's 0.2 s of real time): the shrink gives back its own marker, not the new one.
    player->isActive = false; // shots are ignored: only the markers matter here
    // At ten times speed the 1 s between raised gun and warning takes 0.1 s of real time, so with
    // no first wait the second warning arrives halfway through the first marker's 0.2 s shrink.
    Time::timeScale = 10;
    CharacterEnemy* enemy = Armed({0.5f, 0, 6}, [](CharacterEnemy& e) { e.minMaxAimDelay = {0, 0}; });
    enemy->OnCombatStart();
    Ref<GameObject> first;
    while (!enemy->warningActiveTransform)
        StepFrames(1);
    first = enemy->warningActiveTransform->gameObject();
    while (enemy->isAiming)
        StepFrames(1); // the shot; the first marker starts shrinking
    EXPECT_TRUE(first->activeSelf());
    Hit(enemy, Kind::Spine); // aims again at once
    ASSERT_TRUE(enemy->isAiming);
    while (!enemy->warningActiveTransform)
        StepFrames(1);
    Ref<GameObject> second = enemy->warningActiveTransform->gameObject();
    EXPECT_NE(second.Get(), first.Get()) << "the shrinking marker is not free yet";
    EXPECT_TRUE(first->activeSelf()) << "still shrinking";
    // At normal speed the second warning has nearly its whole 2 s left, so after 0.4 s the old
    // marker must be back in the pool while the new one is still up at full size.
    Time::timeScale = 1;
    StepSeconds(0.4f);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->transform()->parent(), nullptr);
    EXPECT_TRUE(second->activeSelf()) << "the new warning stays";
    EXPECT_EQ(second->transform()->parent(), enemy->warningTransform.Get());
    EXPECT_NEAR(second->transform()->localScale().x, 1.0f, 1e-3f);
    EXPECT_EQ(enemy->warningActiveTransform->gameObject(), second.Get());
}

TEST_F(EnemyFireTest, TheGunSitsInTheLeftFistAtItsOwnSizeAndPointsAlongTheRaisedArmAtThePlayer)
{
    // Without a first wait the gun rises in OnCombatStart itself. The test can thus measure the
    // resting pose before that call and the aim pose 0.6 s after it, while the warning is still to
    // come.
    CharacterEnemy* enemy = Armed({1.6f, 0, 7}, [](CharacterEnemy& e) { e.minMaxAimDelay = {0, 0}; });
    Animator* animator = enemy->CharacterAnimator();
    Transform* hand = animator->GetBoneTransform(HumanBodyBones::LeftHand);
    Transform* forearm = animator->GetBoneTransform(HumanBodyBones::LeftLowerArm);
    Transform* gun = enemy->gunBehaviour->transform();
    StepFrames(2);
    EXPECT_EQ(gun->parent(), enemy->gunHolderTransfrom.Get());
    EXPECT_EQ(enemy->gunHolderTransfrom->parent(), hand);
    EXPECT_NEAR(gun->lossyScale().x, 1.0f, 1e-3f) << "the gun's own size";
    // The grip (0.08 m under the gun's origin) in the fist, a little below the wrist.
    Vector3 grip = gun->TransformPoint({0, -0.08f, -0.01f});
    // The fist is taken as the point 7 cm beyond the wrist along the line of the forearm, and the
    // grip must lie within 4 cm of it.
    EXPECT_LT((grip - (hand->position() + (hand->position() - forearm->position()).normalized() * 0.07f))
                  .magnitude(),
              0.04f);

    enemy->OnCombatStart();
    StepSeconds(0.6f); // into the aim pose
    Vector3 arm = (hand->position() - forearm->position()).normalized();
    EXPECT_LT(Vector3::Angle(gun->forward(), arm), 12.0f) << "the barrel runs along the arm";
    EXPECT_GT(gun->up().y, 0.7f) << "upright";
    Vector3 toPlayer = player->GetComponent<CapsuleCollider>()->bounds().center - gun->position();
    EXPECT_LT(Vector3::Angle(gun->forward(), toPlayer), 25.0f) << "pointing at the player";
}

TEST_F(EnemyFireTest, TheSharedTutorialHandStaysWithTheEnemyItPointsAt)
{
    // Two enemies that teach with the hand: it stands at the one that showed it last.
    struct Case
    {
        const char* name;
        bool handEnemyDiesFirst;
    };
    for (const Case& c :
         {Case{"the other enemy dies first", false}, Case{"the hand's enemy dies first", true}}) {
        SCOPED_TRACE(c.name);
        auto teach = [](CharacterEnemy& e) {
            e.enableTarget = true;
            e.showHandClickingTarget = true;
            e.hitsToKill = 1;
        };
        CharacterEnemy* first = SpawnEnemy("prefabs/enemies/enemy_standing", {-1.5f, 0, 6}, teach);
        CharacterEnemy* second = SpawnEnemy("prefabs/enemies/enemy_standing", {1.5f, 0, 6}, teach);
        first->OnCombatStart();
        // The order matters: the second enemy starts combat last and so takes the shared hand from
        // the first.
        second->OnCombatStart();
        TutorialHandBehaviour& hand = *LevelController::tutorialHandBehaviour;
        ASSERT_TRUE(LevelController::IsTutorialHandActive());
        EXPECT_EQ(hand.pointTarget.Get(), second->targetTransform.Get());
        // The markers are saved now because a kill clears the enemy's activeTargetBehaviour at
        // once, while the marker itself goes on fading.
        Ref<TargetBehaviour> firstMarker = first->activeTargetBehaviour;
        Ref<TargetBehaviour> secondMarker = second->activeTargetBehaviour;
        ASSERT_TRUE(firstMarker && secondMarker);
        EXPECT_NE(firstMarker.Get(), secondMarker.Get());

        CharacterEnemy* dying = c.handEnemyDiesFirst ? second : first;
        CharacterEnemy* staying = c.handEnemyDiesFirst ? first : second;
        TargetBehaviour* dyingMarker = c.handEnemyDiesFirst ? secondMarker.Get() : firstMarker.Get();
        Hit(dying, Kind::Spine);
        EXPECT_FALSE(dying->activeTargetBehaviour);
        // The hand goes only when the enemy it points at dies. Another enemy's death leaves it,
        // and it does not move over to the survivor.
        EXPECT_EQ(LevelController::IsTutorialHandActive(), !c.handEnemyDiesFirst);
        StepSeconds(0.2f);
        EXPECT_TRUE(dyingMarker->gameObject()->activeSelf()) << "a kill fades the marker out over 0.4 s";
        // Together with the 0.2 s above this makes 0.45 s, just past the 0.4 s fade, so the marker
        // is seen both during the fade and after it.
        StepSeconds(0.25f);
        EXPECT_FALSE(dyingMarker->gameObject()->activeSelf());
        EXPECT_TRUE(staying->activeTargetBehaviour->gameObject()->activeSelf())
            << "the other keeps its marker";
        EXPECT_EQ(LevelController::IsTutorialHandActive(), !c.handEnemyDiesFirst);

        Hit(staying, Kind::Spine);
        EXPECT_FALSE(LevelController::IsTutorialHandActive()) << "gone with the last enemy that taught";
        // Outlasts the second kill's 0.4 s fade, so no marker is still fading when the enemies are
        // destroyed and the next row begins.
        StepSeconds(0.5f);
        Object::DestroyImmediate(first->gameObject());
        Object::DestroyImmediate(second->gameObject());
    }
}

TEST_F(EnemyFireTest, ShowingTheTargetAgainKeepsOneMarkerOnTheEnemy)
{
    CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 6},
                                       [](CharacterEnemy& e) { e.enableTarget = true; });
    enemy->OnCombatStart();
    Ref<TargetBehaviour> shown = enemy->activeTargetBehaviour;
    ASSERT_TRUE(shown);
    enemy->EnableTarget();
    StepFrames(1);
    EXPECT_EQ(ActiveCount(LevelController::targetPool), 1) << "the first marker is not left behind";
    EXPECT_EQ(enemy->activeTargetBehaviour->transform()->parent(), enemy->targetTransform.Get());
    // No frame is stepped between the tap and the check, so the marker must go back within the
    // call itself, unlike a kill, which fades it out.
    enemy->OnEnemyClicked();
    EXPECT_EQ(ActiveCount(LevelController::targetPool), 0) << "a tap removes it in the same frame";
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
