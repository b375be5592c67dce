/*
 * Checks the camera's conversions between screen, viewport and world, the frustum test used to
 * cull boxes, and how Camera components choose the main camera and their pixel area. The first
 * tests fill in a plain CameraView and need no scene. The component tests create game objects
 * under the headless fixture and set the screen size with Screen::Override, from which the
 * expected pixel sizes follow.
 */
#include "engine/render/Camera.h"
#include "engine/platform/Screen.h"
#include "engine/render/CameraMath.h"
#include "tests/support/HeadlessFixture.h"

namespace Engine::Testing {
namespace {

// A screen point turned into a ray and a world point turned into a screen point are inverse operations.
TEST(CameraViewTest, ScreenPointToRayAndWorldToScreenPointAreInverse)
{
    // Inside this test the name hides the engine's Screen class.
    struct Screen
    {
        float width, height;
    };
    const Screen SCREENS[] = {{540, 960}, {1080, 1920}, {960, 540}, {64, 64}};
    // Points in camera space, where z is the distance in front of the camera; they are turned into
    // world space below.
    const Vector3 POINTS[] = {{0, 0, 5}, {1.5f, -2, 8}, {-3, 4, 20}, {0.2f, 0.1f, 0.5f}, {10, 3, 80}};
    for (bool ortho : {false, true}) {
        for (const Screen& s : SCREENS) {
            CameraView v;
            v.position = {0.5f, 1.7f, -3};
            v.rotation = Quaternion::Euler(12, -20, 3);
            v.orthographic = ortho;
            v.pixelRect = Rect(0, 0, s.width, s.height);
            for (Vector3 local : POINTS) {
                Vector3 world = v.position + v.rotation * local;
                Vector3 screen = v.WorldToScreenPoint(world);
                // The third screen coordinate is the depth along the view direction in world
                // units, in both projections. ScreenToWorldPoint below relies on it.
                EXPECT_NEAR(screen.z, local.z, 1e-3f);
                Ray ray = v.ScreenPointToRay(screen);
                // The ray passes through the world point.
                Vector3 toPoint = world - ray.origin;
                // With a direction of unit length, the dot product is the distance along the ray
                // to the spot nearest the point.
                float along = Vector3::Dot(toPoint, ray.direction);
                Vector3 closest = ray.GetPoint(along);
                // The allowed error grows with depth, since float errors do too: 0.002 up to depth
                // 1, 0.16 at depth 80.
                EXPECT_LT(Vector3::Distance(closest, world), 2e-3f * std::max(1.0f, local.z))
                    << "ortho " << ortho << " screen " << s.width << "x" << s.height << " point " << local;
                EXPECT_GT(along, 0.0f);
                // And back: the same screen point.
                Vector3 again = v.WorldToScreenPoint(ray.GetPoint(along));
                EXPECT_NEAR(again.x, screen.x, 0.05f);
                EXPECT_NEAR(again.y, screen.y, 0.05f);
                // ScreenToWorldPoint at the point's depth gives the point.
                EXPECT_LT(Vector3::Distance(v.ScreenToWorldPoint(screen), world),
                          2e-3f * std::max(1.0f, local.z));
            }
        }
    }
}

TEST(CameraViewTest, ScreenCentreLooksAlongTheCameraForward)
{
    CameraView v;
    v.position = {1, 2, 3};
    v.rotation = Quaternion::Euler(30, 45, 0);
    v.pixelRect = Rect(0, 0, 540, 960);
    // (270, 480) is the middle of the 540 by 960 screen.
    Ray ray = v.ScreenPointToRay({270, 480, 0});
    EXPECT_LT(Vector3::Distance(ray.direction, v.rotation * Vector3::forward()), 1e-4f);
    // Rays start on the near plane, not at the camera's position.
    EXPECT_NEAR(Vector3::Distance(ray.origin, v.position), v.nearClipPlane, 1e-4f);
    // Bottom left of the screen is the bottom left of the view: left of and below the centre.
    Vector3 corner = v.ViewportToWorldPoint({0, 0, 10});
    // Undoing the camera's position and rotation gives camera space, where left and below are
    // negative x and y and z is the depth asked for.
    Vector3 local = Quaternion::Inverse(v.rotation) * (corner - v.position);
    EXPECT_LT(local.x, 0);
    EXPECT_LT(local.y, 0);
    EXPECT_NEAR(local.z, 10, 1e-4f);
}

TEST(FrustumTest, KeepsBoxesInsideAndDropsBoxesOutside)
{
    CameraView v;
    v.pixelRect = Rect(0, 0, 100, 100);
    v.farClipPlane = 100;
    Frustum f = Frustum::FromMatrix(v.viewProjectionMatrix());
    struct Case
    {
        Vector3 centre;
        bool inside;
    };
    // The box at z 100.4 has its centre past the far plane at 100 but reaches back across it, so
    // it is kept: a box has to lie wholly outside to be dropped.
    const Case CASES[] = {{{0, 0, 10}, true},   {{0, 0, -10}, false},  {{0, 0, 150}, false},
                          {{50, 0, 10}, false}, {{6.2f, 0, 10}, true}, {{0, 0, 100.4f}, true}};
    for (const Case& c : CASES) {
        EXPECT_EQ(f.Intersects(Bounds(c.centre, Vector3::one())), c.inside) << c.centre;
    }
}

class CameraComponentTest : public HeadlessFixture
{
};

TEST_F(CameraComponentTest, MainPrefersTheTaggedCameraAndPixelSizeFollowsTheTarget)
{
    Screen::Override(540, 960);
    GameObject* a = GameObject::Create("Preview");
    Camera* preview = a->AddComponent<Camera>();
    preview->targetTexture = std::make_shared<RenderTexture>(256, 128);
    preview->depth = -5;
    EXPECT_EQ(Camera::main(), nullptr) << "a camera drawing into a texture is not the main camera";

    GameObject* b = GameObject::Create("Other");
    Camera* other = b->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), other);
    GameObject* c = GameObject::Create("Main Camera");
    c->tag = "MainCamera";
    Camera* tagged = c->AddComponent<Camera>();
    tagged->depth = 3;
    // The tag wins although the untagged camera was there first; once the tagged one is inactive,
    // the untagged one serves again.
    EXPECT_EQ(Camera::main(), tagged);
    c->SetActive(false);
    EXPECT_EQ(Camera::main(), other);

    // A camera with a target texture takes its size from the texture and ignores the 540 by 960
    // screen.
    EXPECT_EQ(preview->pixelWidth(), 256);
    EXPECT_EQ(preview->pixelHeight(), 128);
    // The rect is in fractions of the screen: half of 540 is 270 and half of 960 is 480.
    other->rect = Rect(0.5f, 0, 0.5f, 0.5f);
    EXPECT_EQ(other->pixelWidth(), 270);
    EXPECT_EQ(other->pixelHeight(), 480);
    // The inactive camera is left out, while the one drawing into a texture is listed even though
    // main passes it over.
    std::vector<Camera*> all = Camera::allCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], preview);
}

} // namespace
} // namespace Engine::Testing

namespace Engine::Testing {
namespace {

class CameraAspectTest : public HeadlessFixture
{
};

TEST_F(CameraAspectTest, AMaxAspectNarrowsTheViewToACentredColumnAndRaysFollowIt)
{
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->maxAspect = 9.0f / 16.0f;
    Screen::Override(1280, 720);
    // The full height of 720 allows a width of 720 * 9 / 16 = 405. The space left of it is (1280 -
    // 405) / 2 = 437.5, which becomes the whole pixel 437.
    Rect r = camera->pixelRect();
    EXPECT_EQ(r.x, 437.0f);
    EXPECT_EQ(r.width, 405.0f);
    EXPECT_EQ(r.height, 720.0f);
    EXPECT_NEAR(camera->aspect(), 0.5625f, 1e-3f);
    // The column's middle looks straight ahead, as the screen's middle does on a phone.
    Ray ray = camera->ScreenPointToRay({r.center().x, r.center().y, 0});
    EXPECT_NEAR(Vector3::Dot(ray.direction, camera->transform()->forward()), 1.0f, 1e-4f);
    // 540 / 960 is exactly the 9:16 limit, so nothing is cut off.
    Screen::Override(540, 960);
    EXPECT_EQ(camera->pixelRect().x, 0.0f) << "a portrait screen is left whole";
    EXPECT_EQ(camera->pixelRect().width, 540.0f);
    Screen::Override(Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT);
}

} // namespace
} // namespace Engine::Testing
