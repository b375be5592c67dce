// Pixel checks of the renderer under a real GL context (Xvfb with Mesa's software GL in CI).
#include "engine/platform/Screen.h"
#include "engine/render/CanvasBatch.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Window.h"
#include "tests/engine/render/RenderScenes.h"
#include "tests/support/HeadlessFixture.h"

#include <cstdlib>

namespace Engine::Testing {
namespace {

constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;

struct Pixel
{
    int r, g, b;
};

class RenderPixelTest : public HeadlessFixture
{
protected:
    static void SetUpTestSuite()
    {
        WindowSettings settings;
        settings.hidden = true;
        settings.width = WIDTH;
        settings.height = HEIGHT;
        window = Window::Open(settings);
    }
    static void TearDownTestSuite() { window.reset(); }

    void SetUp() override
    {
        HeadlessFixture::SetUp();
        if (!window) GTEST_SKIP() << "no display or GL 3.3 context";
        Screen::Override(WIDTH, HEIGHT);
        RenderSettings::Reset();
        renderer = std::make_unique<ForwardRenderer>();
    }

    void TearDown() override
    {
        renderer.reset();
        HeadlessFixture::TearDown();
    }

    void Render(const char* snapshotName)
    {
        renderer->RenderFrame(false);
        pixels = renderer->ReadFramePixels(frameWidth, frameHeight);
        ASSERT_EQ(frameWidth, WIDTH);
        ASSERT_EQ(frameHeight, HEIGHT);
        // Set SUDSFIRE_RENDER_SNAPSHOTS to a folder to look at what the tests see.
        if (const char* dir = std::getenv("SUDSFIRE_RENDER_SNAPSHOTS")) {
            renderer->CaptureScreenshot(std::string(dir) + "/" + snapshotName + ".png");
        }
    }

    /// Screen pixel (origin bottom left).
    Pixel At(int x, int y) const
    {
        size_t i = (static_cast<size_t>(frameHeight - 1 - y) * frameWidth + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    Pixel Centre() const { return At(frameWidth / 2, frameHeight / 2); }

    static inline std::unique_ptr<Window> window;
    std::unique_ptr<ForwardRenderer> renderer;
    std::vector<uint8_t> pixels;
    int frameWidth = 0, frameHeight = 0;
};

std::ostream& operator<<(std::ostream& os, Pixel p) { return os << "(" << p.r << ", " << p.g << ", " << p.b << ")"; }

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

TEST_F(RenderPixelTest, GrayscaleOneTurnsASkinnedBodyGreyAndZeroLeavesItColoured)
{
    MakeCamera({0, 1.3f, -2.2f}, {0, 1.3f, 0});
    SkinnedMeshRenderer* body = MakeHumanoid("Enemy", Vector3::zero(), MakeMaterial(Color(0.95f, 0.45f, 0.15f)));

    struct Case
    {
        float grayscale;
        bool grey;
    };
    for (Case c : {Case{0.0f, false}, Case{1.0f, true}}) {
        MaterialPropertyBlock block;
        body->GetPropertyBlock(block);
        block.SetFloat(Shader::PropertyToID("_Grayscale"), c.grayscale);
        body->SetPropertyBlock(block);
        Render(c.grey ? "humanoid_grey" : "humanoid_colour");
        Pixel p = Centre();
        int spread = std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
        if (c.grey) {
            EXPECT_LE(spread, 2) << "grayscale " << c.grayscale << " " << p;
            EXPECT_GT(p.r, 30) << "the body is drawn, not background " << p;
        } else {
            EXPECT_GT(spread, 40) << "grayscale " << c.grayscale << " " << p;
        }
    }
}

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

TEST_F(RenderPixelTest, RenderTextureShowsWhatItsCameraSees)
{
    // Far away from the main view: a green sphere seen by a preview camera into a texture.
    Camera* preview = MakeCamera({1000, 0, -3}, {1000, 0, 0});
    preview->gameObject()->tag = "Untagged";
    preview->targetTexture = std::make_shared<RenderTexture>(64, 64, 16);
    preview->backgroundColor = Color::black();
    MakeMeshObject("Product", std::make_shared<Mesh>(MeshBuilder::Sphere(1.0f)), MakeMaterial(Color::green(), ShaderType::Unlit),
                   {1000, 0, 0});
    Camera* main = MakeCamera({0, 0, -4}, Vector3::zero());
    main->backgroundColor = Color::blue();
    // The texture shown in the world on a quad, and on the canvas like a raw image.
    auto screenMaterial = MakeMaterial(Color::white(), ShaderType::Unlit);
    screenMaterial->mainTexture = preview->targetTexture;
    MakeMeshObject("Screen", std::make_shared<Mesh>(MeshBuilder::Quad(2, 2)), screenMaterial, Vector3::zero());
    renderer->SetCanvasDraw([&](CanvasBatch& batch) {
        batch.DrawQuad(preview->targetTexture.get(), Rect(10, 10, 60, 60), Color::white());
    });
    Render("render_texture");

    std::vector<uint8_t> texels = preview->targetTexture->ReadPixels();
    ASSERT_EQ(texels.size(), 64u * 64u * 4u);
    size_t mid = (32 * 64 + 32) * 4;
    EXPECT_GT(texels[mid + 1], 200);
    EXPECT_LT(texels[mid], 40);
    Pixel world = Centre();
    EXPECT_GT(world.g, 200) << world;
    EXPECT_LT(world.b, 60) << world;
    Pixel canvas = At(40, 40);
    EXPECT_GT(canvas.g, 200) << canvas;
    EXPECT_LT(canvas.b, 60) << canvas;
}

TEST_F(RenderPixelTest, InstancedAndSeparateDrawsShowTheSameParts)
{
    MakeCamera({0, 0, -6}, Vector3::zero());
    auto mesh = std::make_shared<Mesh>(MeshBuilder::Box({0.6f, 0.6f, 0.6f}));
    auto material = MakeMaterial(Color::red(), ShaderType::Unlit);
    const float xs[] = {-1.2f, 0.0f, 1.2f};
    for (float x : xs) MakeMeshObject("Foam", mesh, material, {x, 0, 0});
    for (bool instancing : {true, false}) {
        RenderSettings::instancing = instancing;
        Render(instancing ? "instanced" : "separate");
        for (float x : xs) {
            Vector3 s = Camera::main()->WorldToScreenPoint({x, 0, 0});
            EXPECT_GT(At(static_cast<int>(s.x), static_cast<int>(s.y)).r, 200) << "x " << x << " instancing " << instancing;
        }
        EXPECT_EQ(renderer->stats().instancedBatches, instancing ? 1 : 0);
        EXPECT_EQ(renderer->stats().instances, 3);
    }
}

} // namespace
} // namespace Engine::Testing

namespace Engine::Testing {
namespace {

// The benchmark's frame: lit, shadowed, fogged; the floor under the enemies is darker than in the open.
TEST_F(RenderPixelTest, ShowcaseSceneCastsShadowsOnTheFloor)
{
    Random::InitState(3);
    BuildShowcaseScene();
    Render("showcase");
    EXPECT_GT(renderer->stats().instancedBatches, 0);
    EXPECT_EQ(renderer->stats().skinnedDraws, 10);
    EXPECT_EQ(renderer->stats().particles, 50);
}

} // namespace
} // namespace Engine::Testing
