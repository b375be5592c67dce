// Pixel checks of the renderer under a real GL context (Xvfb with Mesa's software GL in CI).
#include "engine/platform/Screen.h"
#include "engine/render/CanvasBatch.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Window.h"
#include "tests/engine/render/RenderScenes.h"
#include "tests/support/RenderFixture.h"

#include <epoxy/gl.h>

#include <cstdlib>

namespace Engine::Testing {
namespace {

// Tests below give canvas rectangles and probe points in pixels of this frame. Rect(250, 460, 40,
// 40), for one, surrounds the middle at (270, 480), so another size would take Centre() off the
// quads expected there.
constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;

using RenderPixelTest = RenderFixture<WIDTH, HEIGHT>;

TEST_F(RenderPixelTest, RedBoxInFrontOfTheCameraIsRedAtTheCentre)
{
    MakeCamera({0, 0, -4}, Vector3::zero());
    auto box = std::make_shared<Mesh>(MeshBuilder::Box());
    MakeMeshObject("Box", box, MakeMaterial(Color::red()), Vector3::zero());
    Render("red_box");
    Pixel c = Centre();
    EXPECT_GT(c.r, 150) << c;
    EXPECT_LT(c.g, 60) << c;
    EXPECT_LT(c.b, 60) << c;
    // The corner shows the camera's clear colour, not the box.
    Pixel corner = At(2, 2);
    EXPECT_LT(corner.r, 100) << corner;
}

// One body is drawn twice and only the _Grayscale value in its property block changes between the
// frames. The material keeps its orange, so a grey picture can come only from the per-renderer
// value reaching the skinned shader.
TEST_F(RenderPixelTest, GrayscaleOneTurnsASkinnedBodyGreyAndZeroLeavesItColoured)
{
    MakeCamera({0, 1.3f, -2.2f}, {0, 1.3f, 0});
    SkinnedMeshRenderer* body =
        MakeHumanoid("Enemy", Vector3::zero(), MakeMaterial(Color(0.95f, 0.45f, 0.15f)));

    struct Case
    {
        float grayscale;
        bool grey;
    };
    for (Case c : {Case{0.0f, false}, Case{1.0f, true}}) {
        MaterialPropertyBlock block;
        // The block is filled from the renderer before one value is changed, because
        // SetPropertyBlock is handed the block as a whole and a fresh one would lack values set
        // earlier.
        body->GetPropertyBlock(block);
        block.SetFloat(Shader::PropertyToID("_Grayscale"), c.grayscale);
        body->SetPropertyBlock(block);
        Render(c.grey ? "humanoid_grey" : "humanoid_colour");
        Pixel p = Centre();
        // Grey has equal channels, so the gap between the largest and the smallest measures
        // colour: (120, 119, 118) gives 2 and passes as grey, (200, 95, 32) gives 168.
        int spread = std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
        if (c.grey) {
            EXPECT_LE(spread, 2) << "grayscale " << c.grayscale << " " << p;
            EXPECT_GT(p.r, 30) << "the body is drawn, not background " << p;
        } else {
            EXPECT_GT(spread, 40) << "grayscale " << c.grayscale << " " << p;
        }
    }
}

// The mesh is built once and the root stays put. Between the two frames only the bone's transform
// changes, so the block can move in the picture only if the bone's current matrix is applied when
// drawing.
TEST_F(RenderPixelTest, BonesMoveTheSkinnedMeshOnTheGpu)
{
    MakeCamera({0, 0, -5}, Vector3::zero());
    GameObject* root = GameObject::Create("Root");
    GameObject* bone = GameObject::Create("Bone", root->transform());
    MeshBuilder b;
    b.AddMesh(MeshBuilder::Box({0.8f, 0.8f, 0.8f}), Matrix4x4::identity(), Color::white(), 0);
    SkinnedMeshRenderer* r = root->AddComponent<SkinnedMeshRenderer>();
    r->sharedMesh = std::make_shared<Mesh>(b.Build("Block"));
    r->bones.push_back(bone->transform());
    r->SetSharedMaterial(MakeMaterial(Color::red(), ShaderType::Unlit));
    Render("skin_bind");
    EXPECT_GT(Centre().r, 200);

    bone->transform()->SetLocalPosition({1.5f, 0, 0});
    Render("skin_moved");
    Pixel centre = Centre();
    EXPECT_LT(centre.r, 100) << "the block left the centre " << centre;
    Vector3 moved = Camera::main()->WorldToScreenPoint({1.5f, 0, 0});
    Pixel there = At(static_cast<int>(moved.x), static_cast<int>(moved.y));
    EXPECT_GT(there.r, 200) << there;
}

// One Render call has to draw the preview camera into its texture before the main camera uses it.
// The two scenes stand 1000 units apart, so green in the main picture can have come only through
// the texture.
TEST_F(RenderPixelTest, RenderTextureShowsWhatItsCameraSees)
{
    // Far away from the main view: a green sphere seen by a preview camera into a texture.
    Camera* preview = MakeCamera({1000, 0, -3}, {1000, 0, 0});
    preview->gameObject()->tag = "Untagged";
    preview->targetTexture = std::make_shared<RenderTexture>(64, 64, 16);
    preview->targetTexture->antiAliasing = 4;
    preview->backgroundColor = Color::black();
    MakeMeshObject("Product", std::make_shared<Mesh>(MeshBuilder::Sphere(1.0f)),
                   MakeMaterial(Color::green(), ShaderType::Unlit), {1000, 0, 0});
    Camera* main = MakeCamera({0, 0, -4}, Vector3::zero());
    main->backgroundColor = Color::blue();
    // The texture shown in the world on a quad, and on the canvas like a raw image.
    auto screenMaterial = MakeMaterial(Color::white(), ShaderType::Unlit);
    screenMaterial->mainTexture = preview->targetTexture;
    MakeMeshObject("Screen", std::make_shared<Mesh>(MeshBuilder::Quad(2, 2)), screenMaterial,
                   Vector3::zero());
    ForwardRenderer::SetCanvasDraw([&](CanvasBatch& batch) {
        batch.DrawQuad(preview->targetTexture.get(), Rect(10, 10, 60, 60), Color::white());
    });
    Render("render_texture");

    std::vector<uint8_t> texels = preview->targetTexture->ReadPixels();
    ASSERT_EQ(texels.size(), 64u * 64u * 4u);
    // Four bytes per texel: row 32, column 32 is texel 2080, so its red is byte 8320 and its green
    // byte 8321.
    size_t mid = (32 * 64 + 32) * 4;
    EXPECT_GT(texels[mid + 1], 200);
    EXPECT_LT(texels[mid], 40);
    Pixel world = Centre();
    EXPECT_GT(world.g, 200) << world;
    EXPECT_LT(world.b, 60) << world;
    // (40, 40) is the centre of the quad, which spans 10 to 70 both ways; nearer its corners the
    // texture shows the black background instead of the sphere.
    Pixel canvas = At(40, 40);
    EXPECT_GT(canvas.g, 200) << canvas;
    EXPECT_LT(canvas.b, 60) << canvas;
}

TEST_F(RenderPixelTest, InstancedAndSeparateDrawsShowTheSameParts)
{
    MakeCamera({0, 0, -6}, Vector3::zero());
    // The three objects share this mesh and the material below, which lets the renderer put them
    // in one instanced batch.
    auto mesh = std::make_shared<Mesh>(MeshBuilder::Box({0.6f, 0.6f, 0.6f}));
    auto material = MakeMaterial(Color::red(), ShaderType::Unlit);
    const float xs[] = {-1.2f, 0.0f, 1.2f};
    for (float x : xs)
        MakeMeshObject("Foam", mesh, material, {x, 0, 0});
    for (bool instancing : {true, false}) {
        RenderSettings::instancing = instancing;
        Render(instancing ? "instanced" : "separate");
        for (float x : xs) {
            Vector3 s = Camera::main()->WorldToScreenPoint({x, 0, 0});
            EXPECT_GT(At(static_cast<int>(s.x), static_cast<int>(s.y)).r, 200)
                << "x " << x << " instancing " << instancing;
        }
        // The instance count covers the parts drawn whichever way they are submitted, so it stays
        // 3 while the batch count goes from 1 to 0.
        EXPECT_EQ(renderer->stats().instancedBatches, instancing ? 1 : 0);
        EXPECT_EQ(renderer->stats().instances, 3);
    }
}

} // namespace
} // namespace Engine::Testing

namespace Engine::Testing {
namespace {

// The benchmark's frame: every kind of draw in one scene.
TEST_F(RenderPixelTest, ShowcaseSceneDrawsInstancedSkinnedAndParticleBatches)
{
    // The seed is set before the scene is built, so anything drawn from Random comes out the same
    // on each run and the exact counts below can hold.
    Random::InitState(3);
    BuildShowcaseScene();
    Render("showcase");
    EXPECT_GT(renderer->stats().instancedBatches, 0);
    EXPECT_EQ(renderer->stats().skinnedDraws, 10);
    EXPECT_EQ(renderer->stats().particles, 50);
}

TEST_F(RenderPixelTest, DirectionalLightCastsAShadowAndDistanceFadesIntoFog)
{
    Camera* camera = MakeCamera({0, 6, -4}, {0.5f, 0, 0});
    camera->backgroundColor = Color::black();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(
        Quaternion::LookRotation(Vector3(1, -1, 0).normalized(), Vector3::forward()));
    sun->AddComponent<Light>()->shadowStrength = 1.0f;
    MeshRenderer* floor = MakeMeshObject("Floor", std::make_shared<Mesh>(MeshBuilder::Plane(20, 20)),
                                         MakeMaterial(Color::white()), Vector3::zero());
    MeshRenderer* block =
        MakeMeshObject("Block", std::make_shared<Mesh>(MeshBuilder::Box({0.6f, 0.6f, 0.6f})),
                       MakeMaterial(Color::white()), {0, 1.2f, 0});
    Render("shadow");
    auto pixelOf = [&](Vector3 world) {
        Vector3 s = camera->WorldToScreenPoint(world);
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    // The light travels along (1, -1, 0): the block's shadow falls 1.2 m to its right.
    Pixel shadowed = pixelOf({1.2f, 0, 0});
    Pixel lit = pixelOf({-2.5f, 0, 1});
    // The comparison is relative, so it doesn't hang on the light's intensity: a lit value of 200
    // asks for less than 140 in the shadow.
    EXPECT_LT(shadowed.r, lit.r * 0.7f) << "shadowed " << shadowed << " lit " << lit;
    EXPECT_GT(shadowed.r, 40) << "ambient light still reaches the shadow " << shadowed;

    // Beyond the fog's end an object shows only the fog colour, whatever its own colour.
    floor->gameObject()->SetActive(false);
    // The view line points down through the floor: 150 units along it lies about 118 units below,
    // so the floor would hide the sphere.
    block->gameObject()->SetActive(false);
    Vector3 far = camera->transform()->position() + camera->transform()->forward() * 150.0f;
    MakeMeshObject("Far", std::make_shared<Mesh>(MeshBuilder::Sphere(10.0f)),
                   MakeMaterial(Color::red(), ShaderType::Unlit), far);
    Render("fog");
    Pixel fogged = Centre();
    Color fog = RenderSettings::fogColor;
    EXPECT_NEAR(fogged.r, fog.r * 255, 3) << fogged;
    EXPECT_NEAR(fogged.g, fog.g * 255, 3) << fogged;
    EXPECT_NEAR(fogged.b, fog.b * 255, 3) << fogged;
}

// The 2D layer: drawn over the 3D view, clipped where asked, one call per run of quads with one texture.
TEST_F(RenderPixelTest, CanvasQuadsDrawLastClippedAndBatchedByTexture)
{
    Camera* camera = MakeCamera({0, 0, -4}, Vector3::zero());
    camera->backgroundColor = Color::black();
    MakeMeshObject("Box", std::make_shared<Mesh>(MeshBuilder::Box({3, 3, 3})),
                   MakeMaterial(Color::red(), ShaderType::Unlit), Vector3::zero());
    // The two textures hold the same pixels but are separate objects, so runs have to be split by
    // texture identity and not by content.
    auto a = std::make_shared<Texture2D>(2, 2, Color::white());
    auto b = std::make_shared<Texture2D>(2, 2, Color::white());
    int runCalls = 0;
    ForwardRenderer::SetCanvasDraw([&](CanvasBatch& batch) {
        // Over the box in the middle: the canvas wins.
        batch.DrawQuad(a.get(), Rect(250, 460, 40, 40), Color::blue());
        // Clipped to the lower left 100 x 100.
        batch.SetClipRect(Rect(0, 0, 100, 100));
        // With no texture the quad shows its plain colour. It reaches to 300 but the clip cuts it
        // at 100: (50, 50) turns green, while (150, 150) lies inside the quad and must stay
        // without it.
        batch.DrawQuad(nullptr, Rect(0, 0, 300, 300), Color::green());
        batch.ClearClipRect();
        for (int i = 0; i < 6; ++i)
            batch.DrawQuad(a.get(), Rect(400 + i * 10.0f, 900, 8, 8), Color::white());
        // The count is read while the six quads are still queued, so the difference after Flush is
        // what they alone cost. This needs the earlier quads to have been submitted already.
        int before = batch.drawCalls();
        batch.Flush();
        runCalls = batch.drawCalls() - before;
        // Alternating b and a ends a run at each quad. These are drawn after runCalls is taken and
        // affect only the quad total.
        for (int i = 0; i < 6; ++i)
            batch.DrawQuad((i % 2 ? a : b).get(), Rect(400 + i * 10.0f, 880, 8, 8), Color::white());
    });
    Render("canvas");
    Pixel middle = Centre();
    EXPECT_GT(middle.b, 200) << middle;
    EXPECT_LT(middle.r, 40) << middle;
    EXPECT_GT(At(50, 50).g, 200);
    EXPECT_LT(At(150, 150).g, 40) << "outside the clip rectangle";
    EXPECT_EQ(runCalls, 1) << "six quads of one texture are one call";
    // One blue, one clipped green, six white in a row and six alternating make 14; clipping
    // doesn't take a quad out of the count.
    EXPECT_EQ(renderer->stats().canvasQuads, 14);
}

// The game's effects as content describes them: an emotion face pops up where it was spawned.
TEST_F(RenderPixelTest, ContentEffectsDrawTheirParticles)
{
    RenderAssets::SetContentRoot(std::string(SUDSFIRE_SOURCE_DIR) + "/content");
    Camera* camera = MakeCamera({0, 1, -4}, {0, 1, 0});
    camera->backgroundColor = Color::black();
    struct Spawn
    {
        const char* effect;
        Vector3 position;
    };
    const Spawn SPAWNS[] = {{"emotion_angry", {-0.8f, 2.2f, 0}},
                            {"emotion_cry", {0.8f, 2.2f, 0}},
                            {"foam_splash", {-0.8f, 0.5f, 0}},
                            {"congratulation", {0.8f, 0.0f, 0}},
                            {"fluid_stream", {0, -0.2f, 0}}};
    std::vector<ParticleSystem*> systems;
    for (const Spawn& s : SPAWNS) {
        GameObject* go = GameObject::Create(s.effect);
        go->transform()->SetPosition(s.position);
        ParticleSystem* ps = go->AddComponent<ParticleSystem>();
        std::string error;
        ASSERT_TRUE(RenderAssets::GetEffect(s.effect, ps->settings(), error)) << error;
        if (std::string(s.effect) == "emotion_angry" || std::string(s.effect) == "emotion_cry")
            go->transform()->SetLocalScale(Vector3::one() * 2.2f);
        if (std::string(s.effect) == "fluid_stream")
            go->transform()->SetRotation(Quaternion::Euler(-60, 0, 0));
        ps->Play();
        systems.push_back(ps);
    }
    // Twenty fixed steps of 1/60 s advance each system by a third of a second, independent of the
    // wall clock, so particles have been emitted and moved by the time of the frame.
    for (int i = 0; i < 20; ++i)
        for (ParticleSystem* ps : systems)
            ps->Simulate(1.0f / 60.0f);
    Render("effects");
    EXPECT_GT(renderer->stats().particles, 30);
    // The angry face, risen a little since it was spawned: its skin colour is on screen near there.
    Vector3 s = camera->WorldToScreenPoint(systems[0]->simulation().particles().at(0).position);
    Pixel face = At(static_cast<int>(s.x), static_cast<int>(s.y) + 6);
    EXPECT_GT(face.r, 150) << face;
    RenderAssets::SetContentRoot("");
}

} // namespace
} // namespace Engine::Testing

namespace Engine::Testing {
namespace {

// An error is planted before each frame and looked for afterwards. glGetError clears the flag it
// returns, so whether the error is still pending tells whether the frame asked for it.
TEST_F(RenderPixelTest, FramesAskForGlErrorsOnlyWhenTheCheckIsOn)
{
    MakeCamera({0, 0, -4}, Vector3::zero());
    MakeMeshObject("Box", std::make_shared<Mesh>(MeshBuilder::Box()), MakeMaterial(Color::red()),
                   Vector3::zero());
    Render("error_check_warm_up");
    const bool saved = ForwardRenderer::checkErrorsEveryFrame;
    for (bool check : {false, true}) {
        ForwardRenderer::checkErrorsEveryFrame = check;
        log->Clear();
        // An error left pending before the frame: only a query during the frame takes it.
        glBindTexture(0x1234, 0);
        renderer->RenderFrame(false);
        // 0x0500 is GL_INVALID_ENUM, the error for binding to a target that doesn't exist.
        EXPECT_EQ(log->ContainsFragment("GL error 0x0500 after frame"), check) << "check " << check;
        EXPECT_EQ(glGetError() == GL_INVALID_ENUM, !check)
            << "without the check nothing may ask the GL for errors (it waits for the GPU)";
        // glGetError returns one flag per call, so it is repeated until none is left and the next
        // round starts with no error pending.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    ForwardRenderer::checkErrorsEveryFrame = saved;
    Render("error_check_after");
    EXPECT_GT(Centre().r, 150) << "the frames still draw";
}

// The same shaders and frame on an OpenGL ES 3.0 context: the GLSL stays in the subset phones compile.
class GlesRenderTest : public HeadlessFixture
{
protected:
    // googletest calls this once before the suite's first test, so its tests share one context.
    // The pointer is null when no such context can be made, and the test then skips.
    static void SetUpTestSuite()
    {
        WindowSettings settings;
        settings.hidden = true;
        settings.gles = true;
        settings.width = 128;
        settings.height = 128;
        window = Window::Open(settings);
    }
    static void TearDownTestSuite() { window.reset(); }
    static inline std::unique_ptr<Window> window;
};

TEST_F(GlesRenderTest, ShadersCompileAndALitShadowedFrameDrawsOnOpenGlEs)
{
    if (!window) GTEST_SKIP() << "no OpenGL ES 3.0 context";
    Screen::Override(128, 128);
    // Capture starts before the renderer exists, so shader errors logged by its constructor are
    // caught as well as those of the frame.
    LogCapture errors;
    ForwardRenderer renderer;
    MakeCamera({0, 2, -4}, Vector3::zero());
    MakeMeshObject("Floor", std::make_shared<Mesh>(MeshBuilder::Plane(10, 10)), MakeMaterial(Color::white()),
                   {0, -0.5f, 0});
    MakeMeshObject("Box", std::make_shared<Mesh>(MeshBuilder::Box()), MakeMaterial(Color::red()),
                   Vector3::zero());
    MakeHumanoid("Body", {1.5f, -0.5f, 0}, MakeMaterial(Color::white()));
    ForwardRenderer::SetCanvasDraw(
        [](CanvasBatch& batch) { batch.DrawQuad(nullptr, Rect(0, 0, 8, 8), Color::green()); });
    renderer.RenderFrame(false);
    for (const auto& e : errors.entries())
        EXPECT_NE(e.level, LogLevel::Error) << e.message;
    // The canvas hook is static and would outlive this test.
    ForwardRenderer::SetCanvasDraw(nullptr);
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = renderer.ReadFramePixels(w, h);
    ASSERT_EQ(w, 128);
    size_t centre = (static_cast<size_t>(64) * w + 64) * 4;
    EXPECT_GT(pixels[centre], 150);
    EXPECT_LT(pixels[centre + 1], 60);
}

} // namespace
} // namespace Engine::Testing
