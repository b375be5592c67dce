/*
 * Exercises what a bullet can strike: plain hit points, a fluid leak and a wall button. Each test
 * builds its target by hand, calls OnObjectHitted directly with no bullet in flight, and reads the
 * outcome from the enemy's hit count, the foam pool, the playing sounds or the button's action. A
 * hit point passes hits on only to the owner named in Init, so that call comes between building
 * the spot and hitting it.
 */
#include "game/hits/HitPoint.h"
#include "engine/content/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "game/hits/InteractableButtonBehaviour.h"
#include "tests/game/hits/HitsFixture.h"

using namespace Engine;

namespace Lumora::Sudsfire::Testing {

/// What a wall button's authored action reaches.
class ButtonProbe : public Behaviour
{
public:
    int rings = 0;
    void Ring() { ++rings; }
};
// The button test names this component and its method as strings, and both registrations are
// needed for those names to lead to Ring.
REGISTER_COMPONENT(ButtonProbe);
REGISTER_ACTION(ButtonProbe, Ring);

namespace {

class HitPointTest : public HitsFixture
{
protected:
    static constexpr Vector3 DIRECTION{0, 0, 1};
    static constexpr Vector3 AT{0, 1, 2};

    // Leaves Init to the caller, who thereby decides whether the spot has an owner. The collider
    // and the body are there before the HitPoint, which hands them out through ObjectCollider and
    // ObjectRigidbody.
    HitPoint* MakeSpot(const char* name = "Spot")
    {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition({0, 1, 3});
        go->AddComponent<BoxCollider>();
        // A kinematic body is not moved by gravity, so the spot stays where it was put.
        go->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* spot = go->AddComponent<HitPoint>();
        GameObject* foamAt = GameObject::Create("Foam Spot", go->transform());
        // Set off from the spot's origin, so that foam placed at the origin by mistake would fail
        // the position check: the spot is at height 1, its foam at 1.2.
        foamAt->transform()->SetLocalPosition({0, 0.2f, 0});
        spot->foamSpawnTransform = foamAt->transform();
        return spot;
    }
};

TEST_F(HitPointTest, AHitGoesToTheOwnerAndASpotWithoutOneSwallowsIt)
{
    CountingEnemy* enemy = MakeEnemy();
    HitPoint* owned = MakeSpot();
    owned->Init(enemy);
    EXPECT_EQ(owned->ObjectRigidbody(), owned->GetComponent<Rigidbody>());
    EXPECT_EQ(owned->ObjectCollider(), owned->GetComponent<Collider>());
    owned->OnObjectHitted(DIRECTION, AT, BulletData(1, nullptr));
    EXPECT_EQ(enemy->hits, 1);

    // Without Init the spot still counts as hittable, but a hit on it reaches nobody.
    HitPoint* loose = MakeSpot("Loose");
    EXPECT_TRUE(loose->IsHittableObjectActive());
    loose->OnObjectHitted(DIRECTION, AT, BulletData(1, nullptr));
    EXPECT_EQ(enemy->hits, 1);
    // Covers both hits: a plain hit point makes no foam when struck, and SpawnFoam has to be
    // called for that.
    EXPECT_TRUE(ActiveFoams().empty());
}

TEST_F(HitPointTest, FoamingTwiceGrowsTheSameBlobInsteadOfAddingOne)
{
    HitPoint* spot = MakeSpot();
    spot->Init(MakeEnemy());
    spot->SpawnFoam();
    FoamBehaviour* blob = spot->FoamBehaviour();
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->transform()->parent(), spot->FoamSpawnTransform());
    EXPECT_EQ(blob->transform()->position(), spot->FoamSpawnTransform()->position());
    ASSERT_FALSE(blob->foamCases.empty());
    float size = blob->foamCases[0].targetScale.x;
    EXPECT_GE(size, HitPoint::FOAM_MIN_SIZE);
    EXPECT_LE(size, HitPoint::FOAM_MAX_SIZE);

    // The second call finds the blob of the first and multiplies its target size by FOAM_RESIZE,
    // so the result is known exactly although the first size was drawn from a range.
    spot->SpawnFoam();
    EXPECT_EQ(spot->FoamBehaviour(), blob);
    EXPECT_EQ(ActiveFoams().size(), 1u);
    EXPECT_NEAR(blob->foamCases[0].targetScale.x, size * HitPoint::FOAM_RESIZE, 1e-5f);
}

TEST_F(HitPointTest, ASpentFluidSpotTakesNoSecondHitAndItsStreamFadesOut)
{
    GameObject* go = GameObject::Create("Pipe Leak");
    go->transform()->SetPosition({1, 2, 4});
    auto* fluid = go->AddComponent<FluidHitPoint>();
    GameObject* streamObject = GameObject::Create("Stream", go->transform());
    auto* stream = streamObject->AddComponent<ParticleSystem>();
    // A looping stream does not run out by itself, so when it is gone at the end, the hit was the
    // cause.
    stream->settings().looping = true;
    fluid->streamParticleSystem = stream;
    GameObject* foamAt = GameObject::Create("Foam Spot", go->transform());
    fluid->foamSpawnTransform = foamAt->transform();
    CountingEnemy* enemy = MakeEnemy();
    fluid->Init(enemy);
    EXPECT_TRUE(stream->isPlaying());
    EXPECT_TRUE(fluid->IsHittableObjectActive());

    fluid->OnObjectHitted(DIRECTION, AT, BulletData(1, nullptr));
    EXPECT_EQ(enemy->hits, 1);
    EXPECT_FALSE(fluid->IsHittableObjectActive());
    // One plug in the world at the spot, one blob on the spot itself.
    std::vector<FoamBehaviour*> foams = ActiveFoams();
    ASSERT_EQ(foams.size(), 2u);
    int parentedToSpot = 0;
    for (FoamBehaviour* f : foams) {
        if (f->transform()->parent() == foamAt->transform())
            ++parentedToSpot;
        else
            EXPECT_EQ(f->transform()->parent(), nullptr);
        // Plug and spot foam are both held to one wide range, from the smallest plug to the
        // largest spot foam, whichever of the two this is.
        float size = f->foamCases[0].targetScale.x;
        EXPECT_GE(size, FluidHitPoint::PLUG_MIN_SIZE);
        EXPECT_LE(size, HitPoint::FOAM_MAX_SIZE);
    }
    EXPECT_EQ(parentedToSpot, 1);

    // The spot is spent, so neither the enemy's count nor the number of blobs may change.
    fluid->OnObjectHitted(DIRECTION, AT, BulletData(1, nullptr));
    EXPECT_EQ(enemy->hits, 1);
    EXPECT_EQ(ActiveFoams().size(), 2u);

    // The extra 0.05 s lets the fade take its last step, after which the stream object is switched
    // off at its end scale.
    StepSeconds(FluidHitPoint::STREAM_FADE_TIME + 0.05f);
    EXPECT_FALSE(streamObject->activeSelf());
    EXPECT_NEAR(streamObject->transform()->localScale().x, FluidHitPoint::STREAM_END_SCALE, 1e-5f);
}

TEST_F(HitPointTest, APressedButtonStaysSilentAndRunsItsActionsOnce)
{
    GameObject* go = GameObject::Create("Wall Button");
    go->transform()->SetPosition({0, 1.5f, 5});
    auto* button = go->AddComponent<InteractableButtonBehaviour>();
    GameObject* cap = GameObject::Create("Cap", go->transform());
    button->buttonTransform = cap->transform();
    GameObject* door = GameObject::Create("Door");
    auto* probe = door->AddComponent<ButtonProbe>();
    // An entry holds the target object, the component's name and the method's name, which the
    // button resolves when it is pressed.
    button->onButtonActivated.entries.push_back({Ref<GameObject>(door), "ButtonProbe", "Ring"});
    EXPECT_TRUE(button->IsHittableObjectActive());
    EXPECT_EQ(button->ObjectRigidbody(), nullptr);

    button->OnObjectHitted(DIRECTION, AT, BulletData(1, nullptr));
    EXPECT_EQ(probe->rings, 1);
    EXPECT_EQ(Playing(buttonClip), 1);
    ASSERT_EQ(ActiveFoams().size(), 1u);
    EXPECT_EQ(ActiveFoams()[0]->transform()->parent(), go->transform());
    StepSeconds(InteractableButtonBehaviour::PRESS_TIME + 0.05f);
    EXPECT_EQ(cap->transform()->localPosition(), InteractableButtonBehaviour::ACTIVE_POSITION);
    // Without this wait the first click could still be playing and spoil the count of zero below.
    StepSeconds(0.2f); // the click has played out

    button->OnObjectHitted(DIRECTION, AT, BulletData(1, nullptr));
    // Unlike a spent fluid spot, a pressed button stays hittable. It takes the second hit without
    // sound, foam or action.
    EXPECT_TRUE(button->IsHittableObjectActive());
    EXPECT_EQ(Playing(buttonClip), 0);
    EXPECT_EQ(ActiveFoams().size(), 1u);
    EXPECT_EQ(probe->rings, 1);
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
