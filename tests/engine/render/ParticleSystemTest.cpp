/*
 * Checks particle emission, ageing and shutdown at two levels. The first tests fill in a
 * ParticleSimulation's settings, call Play and then hand Simulate a time step and the emitter's
 * matrix themselves, so counts and positions can be worked out by hand. The later ones put a
 * ParticleSystem component on a GameObject and let the fixture's frames advance it, to see how it
 * acts on the object's active state and on child systems. BurstOnly supplies common settings in
 * which bursts are the sole source of particles.
 */
#include "engine/render/ParticleSystem.h"
#include "tests/support/HeadlessFixture.h"

#include <algorithm>

namespace Engine::Testing {
namespace {

// Equal lifetime bounds make all particles die at the same age. The emission window is 1 s, which
// a caller must count in when it waits for a system to finish.
ParticleSystemSettings BurstOnly(int count, float lifetime = 0.5f)
{
    ParticleSystemSettings s;
    s.duration = 1;
    s.looping = false;
    s.rateOverTime = 0;
    s.startLifetime = {lifetime, lifetime};
    // In order: time, least and greatest count, cycles, seconds between cycles, probability. {0,
    // 4, 4, 3, 0.1f, 1} thus emits 4 at 0, 0.1 and 0.2 s, 12 in all.
    s.bursts.push_back({0, count, count, 1, 0.01f, 1});
    s.playOnAwake = false;
    return s;
}

TEST(ParticleSimulationTest, BurstsEmitTheirCountsAtTheirTimes)
{
    struct Case
    {
        const char* what;
        std::vector<ParticleBurst> bursts;
        float seconds;
        int expected;
    };
    const Case CASES[] = {
        {"one burst at the start", {{0, 25, 25, 1, 0.01f, 1}}, 0.05f, 25},
        {"a later burst has not fired yet", {{0.5f, 10, 10, 1, 0.01f, 1}}, 0.4f, 0},
        {"a later burst fires on time", {{0.5f, 10, 10, 1, 0.01f, 1}}, 0.55f, 10},
        {"three cycles of a burst", {{0, 4, 4, 3, 0.1f, 1}}, 0.35f, 12},
        {"two bursts add up", {{0, 5, 5, 1, 0.01f, 1}, {0.2f, 7, 7, 1, 0.01f, 1}}, 0.3f, 12},
        {"probability zero never fires", {{0, 9, 9, 1, 0.01f, 0}}, 0.3f, 0},
    };
    for (const Case& c : CASES) {
        ParticleSimulation sim;
        sim.settings = BurstOnly(0, 5.0f);
        sim.settings.bursts = c.bursts;
        sim.Play();
        // The small margin keeps float rounding in the summed t from adding a step: 0.3 s must be
        // 6 steps of 0.05, not 7. Lives of 5 s outlast every case, so the count is the number
        // emitted.
        for (float t = 0; t < c.seconds - 1e-6f; t += 0.05f)
            sim.Simulate(0.05f, Matrix4x4::identity());
        EXPECT_EQ(sim.particleCount(), c.expected) << c.what;
    }
}

TEST(ParticleSimulationTest, RandomBurstCountsStayInRangeAndMaxParticlesCaps)
{
    Random::InitState(7);
    for (int i = 0; i < 50; ++i) {
        ParticleSimulation sim;
        sim.settings = BurstOnly(0);
        sim.settings.bursts = {{0, 5, 9, 1, 0.01f, 1}};
        sim.Play();
        sim.Simulate(0.02f, Matrix4x4::identity());
        EXPECT_GE(sim.particleCount(), 5);
        EXPECT_LE(sim.particleCount(), 9);
    }
    ParticleSimulation capped;
    // A burst is cut at the cap, not refused whole: 100 asked, 30 emitted.
    capped.settings = BurstOnly(100);
    capped.settings.maxParticles = 30;
    capped.Play();
    capped.Simulate(0.02f, Matrix4x4::identity());
    EXPECT_EQ(capped.particleCount(), 30);
}

TEST(ParticleSimulationTest, RateOverTimeAndLoopingRepeatEmission)
{
    ParticleSimulation sim;
    sim.settings.duration = 1;
    sim.settings.looping = true;
    sim.settings.rateOverTime = 10;
    // No particle dies within the 2.5 s, so the count adds up all that was emitted.
    sim.settings.startLifetime = {100, 100};
    sim.settings.bursts = {{0, 3, 3, 1, 0.01f, 1}};
    sim.Play();
    for (int i = 0; i < 100; ++i)
        sim.Simulate(0.025f, Matrix4x4::identity()); // 2.5 s
    // 25 from the rate, 3 bursts (cycles at 0, 1 and 2 s).
    EXPECT_EQ(sim.particleCount(), 25 + 9);
    EXPECT_TRUE(sim.isPlaying());
}

TEST(ParticleSimulationTest, LifetimeGravitySizeAndColourOverLifetime)
{
    ParticleSimulation sim;
    sim.settings = BurstOnly(1, 1.0f);
    sim.settings.shape = ParticleShapeType::None;
    sim.settings.startSpeed = {0, 0};
    sim.settings.gravityModifier = 1;
    sim.settings.startSize = {2, 2};
    sim.settings.sizeOverLifetime.keys = {{0, 1}, {1, 0}};
    sim.settings.colorOverLifetime.keys = {{0, Color(1, 1, 1, 1)}, {1, Color(1, 1, 1, 0)}};
    sim.Play();
    sim.Simulate(0.01f, Matrix4x4::identity());
    ASSERT_EQ(sim.particleCount(), 1);
    // The step above gives birth to the particle at age 0, so these 50 bring it to 0.5 s, half its
    // life: size 2 * 0.5 = 1, alpha 0.5, and a fall of 0.5 * 9.81 * 0.5 * 0.5 = 1.23.
    for (int i = 0; i < 50; ++i)
        sim.Simulate(0.01f, Matrix4x4::identity());
    const Particle& p = sim.particles()[0];
    EXPECT_NEAR(p.age, 0.5f, 1e-3f);
    EXPECT_NEAR(p.size, 1.0f, 0.02f);
    EXPECT_NEAR(p.color.a, 0.5f, 0.02f);
    EXPECT_NEAR(p.position.y, -0.5f * 9.81f * 0.25f, 0.05f);
    EXPECT_TRUE(sim.isPlaying()) << "a finished burst keeps playing while particles live";
    // The age would now reach 1.1 s, past the lifetime of 1 s, and the emission window of 1 s is
    // over as well.
    for (int i = 0; i < 60; ++i)
        sim.Simulate(0.01f, Matrix4x4::identity());
    EXPECT_EQ(sim.particleCount(), 0);
    EXPECT_FALSE(sim.isPlaying());
    EXPECT_FALSE(sim.IsAlive());
}

TEST(ParticleSimulationTest, WorldSpaceParticlesStayBehindAMovingEmitter)
{
    for (ParticleSimulationSpace space : {ParticleSimulationSpace::World, ParticleSimulationSpace::Local}) {
        ParticleSimulation sim;
        sim.settings = BurstOnly(1, 5);
        sim.settings.shape = ParticleShapeType::None;
        sim.settings.startSpeed = {0, 0};
        sim.settings.simulationSpace = space;
        sim.Play();
        // The burst fires in this first step, with the emitter at x = 3; the second step only
        // moves the emitter.
        sim.Simulate(0.01f, Matrix4x4::Translate({3, 0, 0}));
        sim.Simulate(0.01f, Matrix4x4::Translate({10, 0, 0}));
        ASSERT_EQ(sim.particleCount(), 1);
        // World: stored where it was born; local: stored relative to the emitter (drawn wherever it is).
        EXPECT_EQ(sim.particles()[0].position,
                  space == ParticleSimulationSpace::World ? Vector3(3, 0, 0) : Vector3());
    }
}

TEST(ParticleSimulationTest, AMovingWorldEmitterSpreadsAFramesParticlesAlongItsWayButNotAcrossAJump)
{
    struct Case
    {
        float move;  // metres the emitter goes in the second frame
        bool spread; // its particles lie along the way
    };
    // The limit for one frame lies between the two cases: 1 m is still travel, 5 m is taken as a
    // jump, and all ten new particles are born at the new place.
    const Case CASES[] = {{1.0f, true}, {5.0f, false}};
    for (const Case& c : CASES) {
        ParticleSimulation sim;
        sim.settings.duration = 1;
        sim.settings.looping = true;
        sim.settings.rateOverTime = 600; // ten a frame
        sim.settings.startLifetime = {100, 100};
        sim.settings.shape = ParticleShapeType::None;
        sim.settings.startSpeed = {0, 0};
        sim.settings.simulationSpace = ParticleSimulationSpace::World;
        sim.Play();
        sim.Simulate(1.0f / 60, Matrix4x4::Translate({0, 0, 0}));
        // Nothing dies here and new particles go to the end of the list, so those from this index
        // on were born in the second frame.
        const int first = sim.particleCount();
        sim.Simulate(1.0f / 60, Matrix4x4::Translate({0, 0, c.move}));
        ASSERT_EQ(sim.particleCount(), 2 * first) << "move " << c.move;
        float nearest = c.move, farthest = 0;
        for (int i = first; i < sim.particleCount(); ++i) {
            nearest = std::min(nearest, sim.particles()[i].position.z);
            farthest = std::max(farthest, sim.particles()[i].position.z);
        }
        if (c.spread) {
            EXPECT_LT(nearest, 0.1f * c.move) << "from where the emitter was";
            EXPECT_GT(farthest, 0.9f * c.move) << "to where it is";
        } else {
            EXPECT_FLOAT_EQ(nearest, c.move) << "a jump leaves no streak";
        }
    }
}

// Runs the component in the engine's frames, where the fixture and not the test calls for each
// time step.
class ParticleSystemTest : public HeadlessFixture
{
};

TEST_F(ParticleSystemTest, StopActionDisableDeactivatesAfterTheLastParticleDies)
{
    GameObject* go = GameObject::Create("FoamSplash");
    ParticleSystem* ps = go->AddComponent<ParticleSystem>();
    ps->settings() = BurstOnly(20, 0.5f);
    ps->settings().startLifetime = {0.3f, 0.5f};
    ps->settings().stopAction = ParticleSystemStopAction::Disable;
    ps->Play();
    StepFrames(1);
    EXPECT_EQ(ps->particleCount(), 20);
    EXPECT_TRUE(ps->IsAlive());
    // Lifetimes end by 0.5 s; the emission window of 1 s ends later still.
    StepSeconds(0.45f);
    EXPECT_TRUE(go->activeSelf()) << "particles are still alive";
    StepSeconds(0.45f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(go->activeSelf()) << "the duration has not ended";
    // About 1.1 s after Play the window is over and the particles are gone, and only now does the
    // stop action run.
    StepSeconds(0.2f);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_FALSE(ps->IsAlive());

    // A pooled effect taken again plays again when asked and deactivates again.
    go->SetActive(true);
    EXPECT_EQ(ps->particleCount(), 0);
    // BurstOnly turns playOnAwake off, so activation alone leaves the system idle.
    ps->Play();
    StepSeconds(1.2f);
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(ParticleSystemTest, StopLetsParticlesLiveOutThenRunsTheStopAction)
{
    GameObject* go = GameObject::Create("Stream");
    ParticleSystem* ps = go->AddComponent<ParticleSystem>();
    // A looping system does not end by itself; at 50 a second and 0.4 s of life about 20 particles
    // are in the air until Stop.
    ps->settings().looping = true;
    ps->settings().rateOverTime = 50;
    ps->settings().startLifetime = {0.4f, 0.4f};
    ps->settings().stopAction = ParticleSystemStopAction::Disable;
    ps->Play();
    StepSeconds(1.0f);
    EXPECT_GT(ps->particleCount(), 10);
    // Stop only ends emission: isPlaying turns false at once, while IsAlive stays true until the
    // last particle has lived its 0.4 s.
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->IsAlive());
    StepSeconds(0.2f);
    EXPECT_TRUE(go->activeSelf());
    StepSeconds(0.3f);
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(ParticleSystemTest, PlayOnAwakeStartsOnActivationAndDeactivationClears)
{
    GameObject* go = GameObject::Create("Flash");
    // Switched off first, so that the settings are in place before the activation that plays them.
    go->SetActive(false);
    ParticleSystem* ps = go->AddComponent<ParticleSystem>();
    ps->settings() = BurstOnly(6, 2.0f);
    ps->settings().playOnAwake = true;
    go->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    StepFrames(2);
    EXPECT_EQ(ps->particleCount(), 6);
    // With lives of 2 s the particles cannot have aged out; it is the deactivation that removes
    // them.
    go->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    StepFrames(3);
    EXPECT_FALSE(go->activeSelf()) << "no stop action runs for an effect switched off from outside";
    go->SetActive(true);
    StepFrames(1);
    EXPECT_EQ(ps->particleCount(), 6);
}

} // namespace
} // namespace Engine::Testing

namespace Engine::Testing {
namespace {

class ParticleSystemChildrenTest : public HeadlessFixture
{
};

TEST_F(ParticleSystemChildrenTest, PlayAndIsAliveReachChildSystemsUnlessAskedNotTo)
{
    GameObject* root = GameObject::Create("Splash");
    ParticleSystem* main = root->AddComponent<ParticleSystem>();
    main->settings() = BurstOnly(3, 0.2f);
    GameObject* child = GameObject::Create("Droplets", root->transform());
    ParticleSystem* droplets = child->AddComponent<ParticleSystem>();
    droplets->settings() = BurstOnly(4, 1.0f);
    // The root is done after about 0.2 s while the droplets live 1 s, which leaves a time when
    // only the child is alive.
    main->settings().duration = 0.1f;
    // Both started on creation (play on awake is the default); start over.
    main->Stop(true);
    EXPECT_FALSE(droplets->isPlaying());

    // Passing false keeps the call to this system; the default takes in the children, for IsAlive
    // as for Play.
    main->Play(false);
    EXPECT_FALSE(droplets->isPlaying());
    main->Play();
    EXPECT_TRUE(droplets->isPlaying());
    StepFrames(1);
    EXPECT_EQ(droplets->particleCount(), 4);
    StepSeconds(0.4f);
    EXPECT_EQ(main->particleCount(), 0);
    EXPECT_FALSE(main->IsAlive(false));
    EXPECT_TRUE(main->IsAlive()) << "the child's droplets still fly";
    // Stop with true also removes the living particles, those of the child included, instead of
    // letting them live out.
    main->Stop(true);
    EXPECT_FALSE(main->IsAlive());
}

} // namespace
} // namespace Engine::Testing
