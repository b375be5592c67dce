// World-space sprites under a real GL context: placed where the camera projects them, faded by their
// colour's alpha, hidden or not by what stands in front, and not mirrored.
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/engine/render/RenderScenes.h"
#include "tests/support/RenderFixture.h"

namespace Engine::Testing {
namespace {

using SpriteRenderTest = RenderFixture<270, 480>;

// Without a sprite the quad shows as plain colour, and the pixel checks for red markers depend on
// that.
SpriteRenderer* MakeSprite(Vector3 position, Color color, BillboardMode mode, Sprite* sprite = nullptr)
{
    GameObject* go = GameObject::Create("Marker");
    go->transform()->SetPosition(position);
    SpriteRenderer* sr = go->AddComponent<SpriteRenderer>();
    sr->color = color;
    sr->billboard = mode;
    sr->sprite = sprite;
    sr->size = Vector2(0.8f, 0.8f);
    return sr;
}

// Left half red, right half green, as the picture reads.
Sprite* HalvesSprite()
{
    SpriteImage image(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.Set(x, y, x < 16 ? Color::red() : Color::green());
    // The static is initialised on the first call only, so the picture is added to the atlas once,
    // and later calls return the same sprite.
    static Sprite sprite = *SpriteAtlas::Default().Add("test/halves", image);
    return &sprite;
}

TEST_F(SpriteRenderTest, RedMarkerDrawsWhereTheCameraProjectsItAndFadesWithItsAlpha)
{
    Camera* camera = MakeCamera({0, 0, -5}, Vector3::zero());
    camera->backgroundColor = Color::blue();
    // Off centre on both axes, so a flipped axis would be noticed: the marker reaches only 0.4 to
    // each side, and a mirrored position lies well outside it.
    const Vector3 where(1.0f, 0.8f, 0.0f);
    SpriteRenderer* marker = MakeSprite(where, Color::red(), BillboardMode::Camera);
    // Computed once, since neither the camera nor the marker moves between the cases.
    Vector3 s = camera->WorldToScreenPoint(where);
    auto markerPixel = [&] { return At(static_cast<int>(s.x), static_cast<int>(s.y)); };

    struct Case
    {
        float alpha;
        int minRed, maxRed, minBlue, maxBlue;
    };
    // Blending red over the blue background at alpha 0.5 gives about 127 in both channels, and the
    // range of 110 to 145 leaves room for rounding. Alpha 1 must be almost pure red and alpha 0
    // almost pure blue.
    const Case CASES[] = {{1.0f, 240, 255, 0, 10}, {0.5f, 110, 145, 110, 145}, {0.0f, 0, 10, 240, 255}};
    for (const Case& c : CASES) {
        marker->color = Color::red().WithAlpha(c.alpha);
        Render(c.alpha == 1.0f ? "sprite_red" : "sprite_faded");
        Pixel p = markerPixel();
        EXPECT_GE(p.r, c.minRed) << "alpha " << c.alpha << " " << p;
        EXPECT_LE(p.r, c.maxRed) << "alpha " << c.alpha << " " << p;
        EXPECT_GE(p.b, c.minBlue) << "alpha " << c.alpha << " " << p;
        EXPECT_LE(p.b, c.maxBlue) << "alpha " << c.alpha << " " << p;
        // A fully transparent sprite must be left out of the drawing altogether, not just blended
        // to nothing.
        EXPECT_EQ(renderer->stats().sprites, c.alpha > 0 ? 1 : 0);
    }
    // Away from the marker the background shows.
    Pixel centre = Centre();
    EXPECT_LT(centre.r, 20) << centre;
}

TEST_F(SpriteRenderTest, ABoxInFrontHidesTheMarkerUnlessItIgnoresDepth)
{
    Camera* camera = MakeCamera({0, 0, -5}, Vector3::zero());
    camera->backgroundColor = Color::black();
    // The wall stands at z = -1, between the camera at -5 and the marker at 0. It is both nearer
    // and larger than the marker, so it covers it completely. Being unlit, it shows its green
    // without any light in the scene.
    MakeMeshObject("Wall", std::make_shared<Mesh>(MeshBuilder::Box({1.5f, 1.5f, 0.2f})),
                   MakeMaterial(Color::green(), ShaderType::Unlit), {0, 0, -1});
    SpriteRenderer* marker = MakeSprite(Vector3::zero(), Color::red(), BillboardMode::Camera);
    // Both passes use the same scene and sample the same pixel, so the depth setting alone
    // accounts for the change of colour.
    for (bool depthTest : {true, false}) {
        marker->depthTest = depthTest;
        Render(depthTest ? "sprite_hidden" : "sprite_on_top");
        Pixel p = Centre();
        if (depthTest) {
            EXPECT_GT(p.g, 200) << "the wall hides the marker " << p;
            EXPECT_LT(p.r, 40) << p;
        } else {
            EXPECT_GT(p.r, 200) << "the marker draws over the wall " << p;
            EXPECT_LT(p.g, 40) << p;
        }
    }
}

TEST_F(SpriteRenderTest, PictureReadsTheRightWayRoundInEveryMode)
{
    Camera* camera = MakeCamera({0, 0, -5}, Vector3::zero());
    camera->backgroundColor = Color::black();
    for (BillboardMode mode : {BillboardMode::None, BillboardMode::Camera, BillboardMode::Vertical}) {
        // White leaves the picture's own red and green unchanged.
        SpriteRenderer* marker = MakeSprite(Vector3::zero(), Color::white(), mode, HalvesSprite());
        marker->size = Vector2(2, 2);
        // In the fixed mode the object's forward must point at the viewer to show its front.
        marker->transform()->LookAt(camera->transform()->position());
        Render("sprite_halves");
        // The quad is 2 wide and centred on the origin, so x = -0.5 and x = 0.5 fall in the middle
        // of its halves, away from the colour edge and the border. The camera looks along positive
        // z, so positive x is on its right.
        Vector3 left = camera->WorldToScreenPoint({-0.5f, 0, 0});
        Vector3 right = camera->WorldToScreenPoint({0.5f, 0, 0});
        Pixel l = At(static_cast<int>(left.x), static_cast<int>(left.y));
        Pixel r = At(static_cast<int>(right.x), static_cast<int>(right.y));
        EXPECT_GT(l.r, 200) << "mode " << static_cast<int>(mode) << " left " << l;
        EXPECT_LT(l.g, 40) << "mode " << static_cast<int>(mode) << " left " << l;
        EXPECT_GT(r.g, 200) << "mode " << static_cast<int>(mode) << " right " << r;
        EXPECT_LT(r.r, 40) << "mode " << static_cast<int>(mode) << " right " << r;
        // Removed at once, because the next mode puts its marker in the same place and a leftover
        // one could be what the pixels show.
        Object::DestroyImmediate(marker->gameObject());
    }
}

} // namespace
} // namespace Engine::Testing
