/*
 * Checks a bursting pipe, the shock wave it sets off, and what a wave does to enemies, loose props
 * and bullets. Activate waits out a delay, then the clip and the splash play and the wave starts;
 * the wave sweeps from waveStart over a fixed distance and is switched off at the end. A living
 * enemy it meets dies at once but is pushed and foamed in the following physics step, so the tests
 * advance by frames, physics steps or seconds depending on which moment they look at.
 */
#include "tests/game/props/PropsFixture.h"

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

class PipeTest : public PropsFixture
{
protected:
    /// A pipe whose splash is at the wave's start point.
    PipeStreamBehaviour* MakePipe(ShockWaveBehaviour* wave)
    {
        GameObject* pipeObject = GameObject::Create("Pipe");
        auto* pipe = pipeObject->AddComponent<PipeStreamBehaviour>();
        GameObject* splashObject = GameObject::Create("Splash", waveStart);
        auto* splash = splashObject->AddComponent<ParticleSystem>();
        splash->settings().looping = false;
        pipe->splashParticleSystem = splash;
        pipe->shockWaveBehaviour = wave;
        return pipe;
    }

    /// A loose crate on the "Interactable" layer, weightless, with two colliders on its own object.
    Rigidbody* MakeCrate(Vector3 position, float mass = 10)
    {
        GameObject* crate = GameObject::Create("Crate");
        crate->SetLayer(PhysicsHelper::LAYER_INTERACTABLE);
        crate->transform()->SetPosition(position);
        crate->AddComponent<BoxCollider>()->SetSize({0.8f, 0.8f, 0.8f});
        // The lid covers y = 0.4 to 0.5 on top of the box, so one body enters a trigger with two
        // colliders; a push per collider would show as twice the speed.
        auto* lid = crate->AddComponent<BoxCollider>();
        lid->SetSize({0.9f, 0.1f, 0.9f});
        lid->SetCenter({0, 0.45f, 0});
        auto* body = crate->AddComponent<Rigidbody>();
        body->SetMass(mass);
        // With no gravity the crate hangs where it is placed, and its speed comes from the push
        // alone.
        body->SetUseGravity(false);
        crate->AddComponent<InteractablePropBehaviour>();
        return body;
    }
};

TEST_F(PipeTest, TwoActivationsWithinTheDelayBurstOnceAndALaterOneBurstsAgain)
{
    ShockWaveBehaviour* wave = MakeWave();
    PipeStreamBehaviour* pipe = MakePipe(wave);
    pipe->Activate();
    StepSeconds(0.3f);
    pipe->Activate();
    EXPECT_TRUE(pipe->isActive);
    EXPECT_FALSE(wave->gameObject()->activeSelf());
    EXPECT_EQ(Playing(burstClip), 0);

    // This is 0.05 s past the delay counted from the first activation. Had the second one
    // restarted it, the burst would still be 0.25 s away.
    StepSeconds(PipeStreamBehaviour::BURST_DELAY - 0.3f + 0.05f);
    EXPECT_FALSE(pipe->isActive);
    EXPECT_EQ(Playing(burstClip), 1);
    EXPECT_TRUE(pipe->splashParticleSystem->isPlaying());
    EXPECT_TRUE(wave->gameObject()->activeSelf()) << "the wave sweeps";
    StepSeconds(0.6f);
    EXPECT_EQ(Playing(burstClip), 1) << "the second activation was swallowed";
    EXPECT_FALSE(wave->gameObject()->activeSelf()) << "the sweep is over";
    EXPECT_NEAR((wave->transform()->position() - waveStart->position()).magnitude(),
                ShockWaveBehaviour::SWEEP_DISTANCE, 1e-3f);

    StepSeconds(PipeStreamBehaviour::SPLASH_SCALE_TIME);
    Transform* splash = pipe->splashParticleSystem->transform();
    EXPECT_NEAR(splash->localScale().x, PipeStreamBehaviour::SPLASH_END_SCALE, 1e-5f);
    pipe->Activate();
    StepSeconds(PipeStreamBehaviour::BURST_DELAY + 0.05f);
    EXPECT_EQ(Playing(burstClip), 1) << "a second burst (the first clip is over)";
    EXPECT_TRUE(wave->gameObject()->activeSelf()) << "a second sweep";
    // The scale change belongs to the first burst; a later one must not bring the full size back.
    EXPECT_NEAR(splash->localScale().x, PipeStreamBehaviour::SPLASH_END_SCALE, 1e-5f)
        << "the splash stays small";
}

TEST_F(PipeTest, ANewSweepCutsOffTheRunningOne)
{
    ShockWaveBehaviour* wave = MakeWave();
    wave->Explode(waveStart);
    // After the next wait 0.6 s have passed since the first call but 0.3 s since the second, so a
    // leftover end of the first sweep would switch the wave off too early.
    StepSeconds(0.3f);
    wave->Explode(waveStart);
    StepSeconds(0.3f); // past the first sweep's end
    EXPECT_TRUE(wave->gameObject()->activeSelf()) << "the first sweep's end does not stop the second";
    float travelled = (wave->transform()->position() - waveStart->position()).magnitude();
    EXPECT_LT(travelled, ShockWaveBehaviour::SWEEP_DISTANCE);
    StepSeconds(0.3f);
    EXPECT_FALSE(wave->gameObject()->activeSelf());
}

TEST_F(PipeTest, ASweepKillsALivingEnemyPushesItInTheNextPhysicsStepAndFoamsEveryPart)
{
    Box("Floor", {0, -0.5f, 10}, {20, 1, 40}, PhysicsHelper::LAYER_FLOOR);
    CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 6});
    ASSERT_NE(enemy, nullptr);
    StepFrames(2);
    int deaths = 0;
    int foamsAtDeath = -1;
    int stepAtDeath = -1;
    enemy->OnEnemyDied.Add([&] {
        ++deaths;
        foamsAtDeath = static_cast<int>(ActiveFoams().size());
        stepAtDeath = Tween::FixedUpdateFramesCount();
    });
    ShockWaveBehaviour* wave = MakeWave();
    wave->Explode(waveStart);
    // Goes frame by frame to stop right after the kill; larger steps would run past the gap
    // between the death and the next physics step.
    for (int i = 0; i < 60 && deaths == 0; ++i)
        StepFrames(1);
    ASSERT_EQ(deaths, 1);
    EXPECT_EQ(foamsAtDeath, 0) << "nothing is foamed in the step that kills";
    EXPECT_EQ(Tween::FixedUpdateFramesCount(), stepAtDeath) << "no physics step has followed yet";
    BodyHitPoint* hips = Part(enemy, BodyHitPoint::Type::Hips);
    ASSERT_NE(hips, nullptr);

    StepPhysicsStep();
    EXPECT_GT(hips->ObjectRigidbody()->velocity().z, 5.0f) << "thrown along the wave";
    std::vector<FoamBehaviour*> foams = ActiveFoams();
    EXPECT_EQ(foams.size(), enemy->BodyParts().size());
    // The equal totals above could hide two blobs on one part and none on another, so each part is
    // counted by itself.
    for (const auto& part : enemy->BodyParts()) {
        int on = 0;
        for (FoamBehaviour* f : foams)
            if (f->transform()->parent() == part->transform()) {
                ++on;
                float size = f->foamCases[0].targetScale.x;
                EXPECT_GE(size, ShockWaveBehaviour::BODY_FOAM_MIN_SIZE);
                EXPECT_LE(size, ShockWaveBehaviour::BODY_FOAM_MAX_SIZE);
            }
        EXPECT_EQ(on, 1) << part->gameObject()->name;
    }
    StepSeconds(0.6f);
    EXPECT_EQ(deaths, 1) << "one death however many parts the wave met";
}

TEST_F(PipeTest, ASweepLeavesADeadEnemyAloneAndPushesALoosePropOnce)
{
    Box("Floor", {0, -0.5f, 10}, {20, 1, 40}, PhysicsHelper::LAYER_FLOOR);
    CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {-1, 0, 8});
    int deaths = 0;
    enemy->OnEnemyDied.Add([&] { ++deaths; });
    // Killed before the wave exists, so the count of 1 comes from here and the sweep must not add
    // to it.
    enemy->Die();
    StepSeconds(2.0f); // the ragdoll comes to rest on the floor
    Rigidbody* hips = Part(enemy, BodyHitPoint::Type::Hips)->ObjectRigidbody();
    Rigidbody* crate = MakeCrate({1, 1, 8});
    const float mass = crate->mass();
    // Gives the crate time to fall asleep; a sleeping body has to be woken by the push to move at
    // all.
    StepSeconds(1.5f);
    EXPECT_TRUE(crate->IsSleeping()) << "a resting prop is pushed too";

    ShockWaveBehaviour* wave = MakeWave();
    wave->Explode(waveStart);
    StepSeconds(0.6f);
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(ActiveFoams().empty()) << "the dead enemy gets no foam";
    // Well under the 5 m/s that a living enemy's hips exceed after a sweep.
    EXPECT_LT(hips->velocity().magnitude(), 2.0f) << "nor a push";
    // One push of PROP_PUSH_FORCE for one physics step, although both colliders entered.
    float expected = ShockWaveBehaviour::PROP_PUSH_FORCE * Time::fixedDeltaTime / mass;
    EXPECT_NEAR(crate->velocity().z, expected, expected * 0.05f);
    EXPECT_NEAR(crate->velocity().x, 0.0f, 1e-3f);

    // The next sweep pushes it again.
    crate->SetVelocity(Vector3::zero());
    StepSeconds(1.5f);
    wave->Explode(waveStart);
    StepSeconds(0.6f);
    EXPECT_NEAR(crate->velocity().z, expected, expected * 0.05f);
}

TEST_F(PipeTest, AShotFoamsALoosePropAndKnocksItAlong)
{
    Rigidbody* crate = MakeCrate({0, 1, 5});
    auto* prop = crate->GetComponent<InteractablePropBehaviour>();
    // The hit point lies on the crate's front face, z = 5 - 0.4 = 4.6, and the shot travels along
    // +z.
    prop->OnObjectHitted({0, 0, 1}, {0, 1, 4.6f}, BulletData{});
    ASSERT_EQ(ActiveFoams().size(), 1u);
    EXPECT_EQ(ActiveFoams()[0]->transform()->parent(), crate->transform());
    StepPhysicsStep();
    EXPECT_GT(crate->velocity().z, 0.1f);
    prop->OnObjectHitted({0, 0, 1}, {0, 1, 4.6f}, BulletData{});
    EXPECT_EQ(ActiveFoams().size(), 1u) << "the blob on it grows instead";
}

TEST_F(PipeTest, AShotCaughtInASweepFliesOnToWhatItWasAimedAt)
{
    // The wave starts round the muzzle and overtakes the shot on its way to a spot 20 m ahead.
    GunData* data = MakeGun(BulletTemplate("Test Bullet"), Template("Test Splash"), 10.0f); // 20 m/s
    // Set back by MUZZLE_Z so that the muzzle is at (0, 1, 0), the point from which the wave is
    // made to start.
    GunBehaviour* gun = SpawnGun(data, {0, 1, -MUZZLE_Z});
    GameObject* spot = Box("Spot", {0, 1, 20}, {1, 1, 0.2f}, PhysicsHelper::LAYER_INTERACTABLE);
    CountingEnemy* owner = MakeEnemy();
    spot->AddComponent<HitPoint>()->Init(owner);
    StartPlay();
    for (bool player : {true, false}) {
        SCOPED_TRACE(player ? "a player's shot" : "an enemy's shot");
        const int hitsBefore = owner->hits;
        ShockWaveBehaviour* wave = MakeWave({0, 1, 0});
        gun->Shoot(Vector3::forward(), player);
        wave->Explode(waveStart);
        // At 20 m/s the shot is now about 4 m out; the spot's face at 19.9 m is reached after
        // about 1 s, inside the 1.2 s waited in all.
        StepSeconds(0.2f);
        int inFlight = 0;
        // Pooled bullets are switched off rather than destroyed, so the active ones are those in
        // flight.
        for (const auto& o : data->BulletsPool()->PooledObjects())
            inFlight += o->activeSelf() ? 1 : 0;
        EXPECT_EQ(inFlight, 1) << "the wave has passed it, and it flies on";
        StepSeconds(1.0f);
        EXPECT_EQ(owner->hits, hitsBefore + 1) << "it reached the spot";
        Object::DestroyImmediate(wave->gameObject());
    }
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
