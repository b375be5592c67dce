/*
 * Checks two kinds of obstacle from build to death, with real shots or with hits reported
 * directly. A barrier lights one spot at a time in a shuffled order and flies apart after the
 * last; a fluid obstacle counts its plugged spots, even those plugged before its stage starts.
 * They come into play with OnCombatStart or through their stage's OnStageReached, and a death is
 * announced through OnEnemyDied once, however many further hits or Die calls follow.
 */
#include "engine/base/Random.h"
#include "tests/game/props/PropsFixture.h"

#include <algorithm>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

class ObstaclesTest : public PropsFixture
{
protected:
    /// A projectile fired from a gun at the origin towards a world point.
    void ShootAt(Vector3 point)
    {
        // The gun is made and play started on the first shot, so tests that report hits directly
        // run without either.
        if (!gun) {
            gunData = MakeGun(BulletTemplate("Test Bullet"), Template("Test Splash"), 10.0f);
            gun = SpawnGun(gunData);
            StartPlay();
        }
        // Aims from the muzzle, MUZZLE_Z ahead of the gun's origin, and not from the gun itself;
        // otherwise near spots off the axis could be missed.
        gun->Shoot((point - Vector3(0, 0, MUZZLE_Z)).normalized(), true);
    }

    GunData* gunData = nullptr;
    GunBehaviour* gun = nullptr;
};

TEST_F(ObstaclesTest, ABarrierStandsDarkUntilItsStageIsReached)
{
    Barrier b = MakeBarrier(3);
    for (HitPoint* spot : b.authoredSpots) {
        EXPECT_EQ(spot->Enemy(), b.obstacle);
        EXPECT_FALSE(spot->ObjectCollider()->enabled()) << spot->gameObject()->name;
    }
    EXPECT_TRUE(b.wall->activeSelf());
    for (Rigidbody* piece : b.pieces)
        EXPECT_TRUE(piece->isKinematic());
    EXPECT_FALSE(b.obstacle->IsDead());

    b.obstacle->OnCombatStart();
    HitPoint* lit = LitSpot(b);
    ASSERT_NE(lit, nullptr) << "exactly one spot is lit";
    // hitPoints holds the shuffled order and authoredSpots the built one, so the first lit spot
    // need not be "Spot 0".
    EXPECT_EQ(lit, b.obstacle->hitPoints[0].Get());
    EXPECT_EQ(b.obstacle->targetTransform.Get(), lit->transform());
    ASSERT_NE(b.obstacle->activeTargetBehaviour.Get(), nullptr);
    EXPECT_EQ(b.obstacle->activeTargetBehaviour->transform()->parent(), lit->transform());
    // lossyScale is the scale in the world, so the marker's size must not depend on the scale of
    // the spot it hangs under.
    EXPECT_NEAR(b.obstacle->activeTargetBehaviour->transform()->lossyScale().x, BarrierObstacle::TARGET_SCALE,
                1e-5f);
}

TEST_F(ObstaclesTest, ShotsAtTheLitSpotsInTurnBlowTheBarrierApartAndUnlitSpotsLetShotsThrough)
{
    Barrier b = MakeBarrier(3);
    int deaths = 0;
    b.obstacle->OnEnemyDied.Add([&] { ++deaths; });
    b.obstacle->OnCombatStart();
    // The wall would stop the shots at the unlit spots anyway; here they must pass the dark spots alone.
    b.wall->transform()->SetLocalPosition({0, 1, 3});

    for (int hit = 0; hit < 3; ++hit) {
        SCOPED_TRACE(hit);
        HitPoint* lit = LitSpot(b);
        ASSERT_NE(lit, nullptr);
        EXPECT_EQ(lit, b.obstacle->hitPoints[hit].Get()) << "the shuffled order is the order of play";
        // Spots already hit are shot at again here too, since they are as dark as the ones still
        // waiting.
        for (HitPoint* dark : b.authoredSpots)
            if (dark != lit) ShootAt(dark->transform()->position());
        StepSeconds(0.5f);
        EXPECT_EQ(b.obstacle->hitPointIndex, hit) << "a dark spot takes no hit";
        EXPECT_EQ(LitSpot(b), lit);

        // Kept for a comparison of addresses only; after the last hit the field is null, which
        // also differs from it.
        TargetBehaviour* marker = b.obstacle->activeTargetBehaviour.Get();
        ShootAt(lit->transform()->position());
        StepSeconds(0.5f);
        EXPECT_EQ(b.obstacle->hitPointIndex, hit + 1);
        EXPECT_NE(lit->FoamBehaviour(), nullptr) << "an accepted hit foams the spot";
        EXPECT_FALSE(lit->ObjectCollider()->enabled());
        EXPECT_NE(b.obstacle->activeTargetBehaviour.Get(), marker);
        if (hit < 2) {
            EXPECT_FALSE(b.obstacle->IsDead());
            EXPECT_NE(LitSpot(b), nullptr);
        }
    }
    EXPECT_TRUE(b.obstacle->IsDead());
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(b.obstacle->activeTargetBehaviour.Get(), nullptr);
    EXPECT_FALSE(b.wall->activeSelf());
    // Measured from here and not from the blast, as the pieces have been flying for part of the
    // last half second.
    std::vector<Vector3> before;
    for (Rigidbody* piece : b.pieces) {
        EXPECT_FALSE(piece->isKinematic());
        before.push_back(piece->transform()->position());
    }
    StepSeconds(0.3f);
    Vector3 centre = b.obstacle->explosionPoint->position();
    for (size_t i = 0; i < b.pieces.size(); ++i) {
        // The dot product is positive when the move points away from the centre, whichever side
        // the piece was on.
        Vector3 moved = b.pieces[i]->transform()->position() - before[i];
        EXPECT_GT(Vector3::Dot(moved, before[i] - centre), 0.0f)
            << "piece " << i << " flies away from the blast";
        EXPECT_GT(b.pieces[i]->angularVelocity().magnitude(), 0.1f) << "piece " << i << " spins";
    }

    // Dead: further reports and deaths change nothing.
    b.obstacle->OnHitPointTriggered({0, 0, 1}, {}, BulletData{});
    b.obstacle->Die();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(b.obstacle->hitPointIndex, 3);
}

TEST_F(ObstaclesTest, ABarrierWithFoamOffTakesItsHitsBare)
{
    Barrier b = MakeBarrier(2, false);
    b.obstacle->OnCombatStart();
    for (int hit = 0; hit < 2; ++hit)
        b.obstacle->hitPoints[hit]->OnObjectHitted({0, 0, 1}, {}, BulletData{});
    EXPECT_TRUE(b.obstacle->IsDead());
    EXPECT_TRUE(ActiveFoams().empty());
}

TEST_F(ObstaclesTest, TheSpotOrderIsShuffledFromTheSeededRandomSource)
{
    auto orderFor = [this](uint64_t seed) {
        // Seeded before the build, because the spots are already shuffled when MakeBarrier
        // returns: no combat start is needed to read the order.
        Random::InitState(seed);
        Barrier b = MakeBarrier(5);
        std::vector<std::string> names;
        for (const auto& spot : b.obstacle->hitPoints)
            names.push_back(spot->gameObject()->name);
        Object::DestroyImmediate(b.obstacle->gameObject());
        return names;
    };
    const std::vector<std::string> authored = {"Spot 0", "Spot 1", "Spot 2", "Spot 3", "Spot 4"};
    bool anyShuffled = false;
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        std::vector<std::string> first = orderFor(seed);
        EXPECT_EQ(orderFor(seed), first) << "seed " << seed;
        std::vector<std::string> sorted = first;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, authored) << "every spot once";
        // A shuffle may happen to return the authored order (one of 5! = 120), so one changed
        // order among the four seeds is enough.
        anyShuffled |= first != authored;
    }
    EXPECT_TRUE(anyShuffled);
}

TEST_F(ObstaclesTest, AFluidObstacleDiesOnItsLastPlugAndCountsOnceForItsStage)
{
    FluidObstacle* fluid = MakeFluid(2);
    ASSERT_EQ(fluid->hitPoints.size(), 2u);
    EXPECT_TRUE(fluid->IsDead()) << "dormant until its stage is reached";
    for (const auto& spot : fluid->hitPoints) {
        EXPECT_EQ(spot->Enemy(), fluid);
        EXPECT_TRUE(spot->streamParticleSystem->isPlaying()) << "the streams run from the start";
    }
    LevelStage* stage = MakeStage({fluid});
    // Brings the dormant obstacle to life; the count stays at 0 because being dead beforehand was
    // no death.
    stage->OnStageReached();
    EXPECT_FALSE(fluid->IsDead());
    EXPECT_EQ(stage->enemiesDiedAmount, 0);

    fluid->hitPoints[0]->OnObjectHitted({0, 0, 1}, {}, BulletData{});
    fluid->hitPoints[0]->OnObjectHitted({0, 0, 1}, {}, BulletData{}); // a plugged spot takes no second hit
    EXPECT_FALSE(fluid->IsDead());
    EXPECT_EQ(fluid->pointsHited, 1);
    fluid->hitPoints[1]->OnObjectHitted({0, 0, 1}, {}, BulletData{});
    EXPECT_TRUE(fluid->IsDead());
    EXPECT_EQ(stage->enemiesDiedAmount, 1);
    fluid->Die();
    EXPECT_EQ(stage->enemiesDiedAmount, 1);
    // The fade has to run out before the stream's object is switched off; the extra 0.1 s takes
    // the check past its end.
    StepSeconds(FluidHitPoint::STREAM_FADE_TIME + 0.1f);
    for (const auto& spot : fluid->hitPoints)
        EXPECT_FALSE(spot->streamParticleSystem->gameObject()->activeSelf()) << "the plugged spouts stop";
}

TEST_F(ObstaclesTest, SpotsPluggedBeforeTheStageIsReachedCount)
{
    // Partly plugged early: the stage waits for the rest.
    FluidObstacle* partly = MakeFluid(2);
    // A dormant obstacle still counts plugs, so after the stage starts one more is enough to
    // finish it.
    partly->hitPoints[0]->OnObjectHitted({0, 0, 1}, {}, BulletData{});
    EXPECT_EQ(partly->pointsHited, 1);
    LevelStage* waiting = MakeStage({partly});
    waiting->OnStageReached();
    EXPECT_FALSE(partly->IsDead());
    partly->hitPoints[1]->OnObjectHitted({0, 0, 1}, {}, BulletData{});
    EXPECT_TRUE(partly->IsDead());
    EXPECT_EQ(waiting->enemiesDiedAmount, 1);

    // All plugged early: the stage of that one obstacle is clear on arrival, and a second start brings
    // nothing back.
    FluidObstacle* plugged = MakeFluid(2, {0, 1, 9});
    int deaths = 0;
    plugged->OnEnemyDied.Add([&] { ++deaths; });
    for (const auto& spot : plugged->hitPoints)
        spot->OnObjectHitted({0, 0, 1}, {}, BulletData{});
    EXPECT_EQ(deaths, 0) << "a dormant obstacle does not die";
    LevelStage* clear = MakeStage({plugged});
    // With both spouts plugged, reaching the stage leads at once to the death that was held back,
    // and the stage counts it although no shot follows.
    clear->OnStageReached();
    EXPECT_TRUE(plugged->IsDead());
    EXPECT_EQ(clear->enemiesDiedAmount, 1);
    EXPECT_GE(clear->enemiesDiedAmount, static_cast<int>(clear->enemies.size()));
    // A restart finds no open spout left, so the obstacle stays dead.
    plugged->OnCombatStart();
    EXPECT_TRUE(plugged->IsDead());
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
