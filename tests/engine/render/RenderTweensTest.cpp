// The tween cases whose targets are rendering objects, stepped by the real frame loop.
#include "core/tween/RenderTweens.h"
#include "core/tween/Tween.h"
#include "tests/support/HeadlessFixture.h"

using namespace Lumora;
using namespace Engine;

namespace {

// Tween times below are reached without rounding drift: two frames are exactly 0.25 s and four are
// exactly 0.5 s.
constexpr float FRAME_SECONDS = 0.125f; // exact in binary

class RenderTweensTest : public Engine::Testing::HeadlessFixture
{
protected:
    // The base fixture comes first, since the object that carries the tween component is created
    // on top of it. The fixed step of 1000 s is far longer than the second or so a test plays,
    // which keeps fixed updates from mixing into the stepped frames.
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        GameObject* runner = GameObject::Create("Initialiser");
        TweenInitModule module;
        module.CreateComponent(*runner);
        Time::fixedDeltaTime = 1000.0f;
    }
    void TearDown() override
    {
        HeadlessFixture::TearDown();
        Tween::Init(0, 0, 0);
    }
    void Frames(int n) { StepFrames(n, FRAME_SECONDS); }
};

// Two frames are half of the 0.5 s tween, so the float is midway from 0 to 1. Three more frames
// pass the end, at 0.625 s, and the final value is compared exactly because the tween must land on
// its target, not near it.
TEST_F(RenderTweensTest, PropertyBlockFloatKeepsOtherOverridesAndEndsExactly)
{
    GameObject* go = GameObject::Create("Body");
    MeshRenderer* r = go->AddComponent<MeshRenderer>();
    MaterialPropertyBlock block;
    r->GetPropertyBlock(block);
    const int gray = Shader::PropertyToID("_Grayscale");
    DOPropertyBlockFloat(r, gray, block, 1.0f, 0.5f);
    // Something else sets a colour on the renderer meanwhile; the tween must not wipe it.
    MaterialPropertyBlock other;
    other.SetColor(ShaderProperty::Color, Color::red());
    // This block has no grayscale value, so the next tween step has to add its float to what the
    // renderer holds now instead of writing back the block captured at the start.
    r->SetPropertyBlock(other);
    Frames(2);
    MaterialPropertyBlock now;
    r->GetPropertyBlock(now);
    EXPECT_NEAR(now.GetFloat(gray), 0.5f, 1e-4f);
    EXPECT_EQ(now.GetColor(ShaderProperty::Color), Color::red());
    Frames(3);
    r->GetPropertyBlock(now);
    EXPECT_EQ(now.GetFloat(gray), 1.0f);
}

TEST_F(RenderTweensTest, PropertyBlockColorStartsFromTheGivenBlock)
{
    GameObject* go = GameObject::Create("Foam");
    MeshRenderer* r = go->AddComponent<MeshRenderer>();
    MaterialPropertyBlock block;
    block.SetColor(ShaderProperty::Color, Color(0, 0, 0, 1));
    // The block is never set on the renderer, so black can only come from the argument. Four
    // frames are half of the 1 s tween, which gives 0.5 in each colour channel.
    DOPropertyBlockColor(r, ShaderProperty::Color, block, Color(1, 1, 1, 1), 1.0f);
    Frames(4);
    MaterialPropertyBlock now;
    r->GetPropertyBlock(now);
    EXPECT_EQ(now.GetColor(ShaderProperty::Color), Color(0.5f, 0.5f, 0.5f, 1));
}

TEST_F(RenderTweensTest, MaterialAndCameraCasesDriveTheirProperties)
{
    auto m = std::make_shared<Material>();
    m->grayscale = 0.2f;
    DoFloat(m, ShaderProperty::Grayscale, 1.0f, 0.5f);
    DOColor(m, ShaderProperty::Color, Color::black(), 0.5f);
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->orthographicSize = 4;
    DOFieldOfView(camera, 40.0f, 0.5f);
    DOSize(camera, 8.0f, 0.5f);
    // At 0.25 s of 0.5 s each value is midway: grayscale 0.2 to 1 gives 0.6, and size 4 to 8 gives
    // 6. The colour and field of view are not set beforehand, so their checks also rely on the
    // defaults, white and 60.
    Frames(2);
    EXPECT_NEAR(m->grayscale, 0.6f, 1e-4f);
    EXPECT_EQ(m->color, Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_NEAR(camera->fieldOfView, 50.0f, 1e-3f);
    EXPECT_NEAR(camera->orthographicSize, 6.0f, 1e-4f);
    Frames(3);
    EXPECT_EQ(m->grayscale, 1.0f);
    EXPECT_EQ(camera->fieldOfView, 40.0f);
}

TEST_F(RenderTweensTest, WaitForEndCompletesWhenTheEffectIsNoLongerAlive)
{
    GameObject* go = GameObject::Create("Emotion");
    ParticleSystem* ps = go->AddComponent<ParticleSystem>();
    ps->settings().looping = false;
    ps->settings().duration = 0.5f;
    ps->settings().rateOverTime = 0;
    ps->settings().startLifetime = {0.6f, 0.6f};
    ps->settings().bursts = {{0, 3, 3, 1, 0.01f, 1}};
    ps->Play();
    bool done = false;
    TweenCaseRef<ParticleSystemWaitTweenCase> wait = WaitForEnd(ps);
    wait->OnComplete([&] { done = true; });
    Frames(4); // 0.5 s: particles still alive
    EXPECT_TRUE(ps->IsAlive());
    EXPECT_FALSE(done);
    // Seven frames make 0.875 s, which is past both the duration of 0.5 s and the particles'
    // lifetime of 0.6 s.
    Frames(3);
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_TRUE(done);

    // A destroyed effect stops the wait without completing it.
    GameObject* other = GameObject::Create("Other");
    ParticleSystem* ps2 = other->AddComponent<ParticleSystem>();
    ps2->Play();
    bool completed = false;
    WaitForEnd(ps2)->OnComplete([&] { completed = true; });
    Object::Destroy(other);
    // These frames give a wait that mistook a destroyed effect for a finished one the time to call
    // back.
    Frames(3);
    EXPECT_FALSE(completed);
}

} // namespace
