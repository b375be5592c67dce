// World-space sprites without a GPU: which ones a camera draws, in what order, and how their quads turn.
#include "engine/render/SpriteRenderer.h"
#include "engine/platform/Screen.h"
#include "engine/render/ForwardRenderer.h"
#include "tests/engine/render/RenderScenes.h"
#include "tests/support/HeadlessFixture.h"

#include <cmath>

namespace Engine::Testing {
namespace {

// Gives each test a camera at z = -10 looking at the origin and a fixed portrait screen, so that
// projected positions do not depend on an earlier test's screen size.
class SpriteRendererTest : public HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        Screen::Override(540, 960);
        camera = MakeCamera({0, 0, -10}, Vector3::zero());
    }

    SpriteRenderer* Make(const char* name, Vector3 position)
    {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        return go->AddComponent<SpriteRenderer>();
    }

    // Builds the camera's draw list without drawing it and returns the names in list order, so one
    // comparison checks both which sprites were kept and how they were sorted.
    std::vector<std::string> Drawn()
    {
        DrawList list;
        renderer.BuildDrawList(*camera, list);
        std::vector<std::string> names;
        for (const SpriteRenderer* s : list.sprites)
            names.push_back(s->gameObject()->name);
        return names;
    }

    Camera* camera = nullptr;
    ForwardRenderer renderer;
};

// Near is created before Far, so creation order alone would fail. Their distances from the camera
// are 5 and 15, so Far comes first. Overlay is farthest, at 30, yet comes last because its sorting
// order of 1 outranks distance. The other four are each left out for a different reason: zero
// alpha, inactive object, disabled component and masked layer.
TEST_F(SpriteRendererTest, CameraDrawsVisibleSpritesByOrderThenBackToFront)
{
    Make("Near", {0, 0, -5});
    Make("Far", {0, 0, 5});
    Make("Overlay", {0, 0, 20})->sortingOrder = 1;
    Make("Faded", {0, 0, 0})->color = Color::red().WithAlpha(0);
    Make("Off", {0, 0, 1})->gameObject()->SetActive(false);
    Make("Disabled", {0, 0, 2})->SetEnabled(false);
    SpriteRenderer* hiddenLayer = Make("Other Layer", {0, 0, 3});
    hiddenLayer->gameObject()->SetLayer(5);
    // Clears bit 5 alone, so the sprites on other layers stay visible.
    camera->cullingMask = ~(1 << 5);

    EXPECT_EQ(Drawn(), (std::vector<std::string>{"Far", "Near", "Overlay"}));
}

TEST_F(SpriteRendererTest, QuadsFaceTheViewerAndTakeTheObjectsScale)
{
    struct Case
    {
        BillboardMode mode;
        Vector3 viewer;
        bool upright; // the quad's up is world up
    };
    const Case CASES[] = {
        {BillboardMode::Camera, {3, 4, -6}, false},
        {BillboardMode::Vertical, {3, 4, -6}, true},
        {BillboardMode::Vertical, {-7, 0.5f, 2}, true},
    };
    for (const Case& c : CASES) {
        SpriteRenderer* sr = Make("Marker", {0, 1, 0});
        sr->billboard = c.mode;
        sr->size = Vector2(1, 0.5f);
        sr->transform()->SetLocalScale({2, 2, 2});
        camera->transform()->SetPosition(c.viewer);
        // Aiming at the sprite's own position makes the direction to the viewer the exact opposite
        // of the camera's forward, so one check covers facing either.
        camera->transform()->LookAt({0, 1, 0});
        Vector3 q[4];
        sr->GetWorldCorners(camera->view(), q);

        // Corner 0 is the bottom left, 1 the bottom right and 3 the top left. The size of 1 by 0.5
        // under a scale of 2 gives edges of 2 and 1.
        Vector3 across = q[1] - q[0], upward = q[3] - q[0];
        EXPECT_NEAR(across.magnitude(), 2.0f, 1e-4f) << "width times scale";
        EXPECT_NEAR(upward.magnitude(), 1.0f, 1e-4f) << "height times scale";
        Vector3 toViewer = c.viewer - Vector3(0, 1, 0);
        // The order of the operands sets the sign: up (0, 1, 0) crossed with right (1, 0, 0) gives
        // (0, 0, -1), which points at a viewer on the negative z side.
        Vector3 normal =
            Vector3::Cross(upward, across).normalized(); // towards whoever reads it (left-handed)
        if (c.upright) {
            EXPECT_NEAR(upward.normalized().y, 1.0f, 1e-4f);
            // Dropping the height leaves the only direction an upright quad can turn to. For the
            // first vertical case, (3, 3, -6) becomes (3, 0, -6).
            Vector3 flat(toViewer.x, 0, toViewer.z);
            EXPECT_GT(Vector3::Dot(normal, flat.normalized()), 0.999f) << "turns about the vertical only";
        } else {
            EXPECT_GT(Vector3::Dot(normal, toViewer.normalized()), 0.999f) << "square to the camera";
        }
        // The viewer's right is the picture's right: the bottom right corner is on the screen's right.
        EXPECT_GT(camera->WorldToScreenPoint(q[1]).x, camera->WorldToScreenPoint(q[0]).x);
        Object::DestroyImmediate(sr->gameObject());
    }
}

} // namespace
} // namespace Engine::Testing
