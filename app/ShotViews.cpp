// Review marks drawn over stage pictures: where taps reach, the travel path and how close it comes.
#include "app/ShotViews.h"

#include "app/TapReach.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "game/level/LevelStage.h"
#include "game/level/TravelClearance.h"
#include "game/shooting/ShootingController.h"

// The renderer keeps its PNG writer to itself: this file has its own copy.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>

namespace Lumora::Sudsfire {

using namespace Engine;

namespace {

// Less than 1, so the picture stays visible under the tint: a pixel keeps 55% of what it showed
// before.
constexpr float REACH_ALPHA = 0.45f;
constexpr int REACH_STEP = 8; // pixels between the taps tried
// One tint per thing, told apart at a glance.
const Color TINTS[] = {Color(0.1f, 0.9f, 0.2f), Color(0.1f, 0.6f, 1.0f), Color(1.0f, 0.85f, 0.1f),
                       Color(0.9f, 0.3f, 1.0f), Color(0.1f, 1.0f, 0.9f), Color(1.0f, 0.55f, 0.1f)};
const Color MISS = Color(1.0f, 0.1f, 0.1f);
const Color PATH = Color(1.0f, 0.95f, 0.2f);
const Color BODY = Color(1.0f, 1.0f, 1.0f);
const Color CONTROL = Color(0.2f, 0.9f, 1.0f);

// Blends one 8-bit channel. Only `over` is clamped, so `alpha` must already be within 0 to 1 for
// the result to fit a byte. Example: under 100, over 1, alpha 0.45 gives 0.392 * 0.55 + 0.45 =
// 0.666, stored as 170.
uint8_t Mix(uint8_t under, float over, float alpha)
{
    float v = under / 255.0f * (1.0f - alpha) + std::clamp(over, 0.0f, 1.0f) * alpha;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

/// Camera pixels to image pixels (the framebuffer may differ from the screen's size).
Vector2 ToImage(const ShotImage& image, Vector3 screen)
{
    // A screen without a size gives a scale of 1 instead of a division by zero. An image 1080 wide
    // on a screen 540 wide gives 2, so screen x 100 lands on image x 200.
    float sx = Screen::width() > 0 ? static_cast<float>(image.width) / Screen::width() : 1.0f;
    float sy = Screen::height() > 0 ? static_cast<float>(image.height) / Screen::height() : 1.0f;
    return Vector2(screen.x * sx, screen.y * sy);
}

} // namespace

void ShotImage::Blend(int x, int y, Color colour, float alpha)
{
    // The other drawing methods all paint through here, so this test is what lets them pass shapes
    // that hang over the edge.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // Rows are stored from the top while y counts from the bottom: in an image 100 high, y 0 is
    // row 99. The cast comes first so that the product is worked out in size_t.
    uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    // The fourth byte, the pixel's own alpha, keeps its value.
    p[0] = Mix(p[0], colour.r, alpha);
    p[1] = Mix(p[1], colour.g, alpha);
    p[2] = Mix(p[2], colour.b, alpha);
}

void ShotImage::FillRect(float x0, float y0, float x1, float y1, Color colour, float alpha)
{
    // The end is excluded, and a partly covered pixel is painted at full strength: 2.5 to 4.5
    // fills 2, 3 and 4. Two rectangles meeting at 4.5 therefore both blend into pixel 4.
    for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y1)); ++y)
        for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); ++x)
            Blend(x, y, colour, alpha);
}

void ShotImage::Line(Vector2 a, Vector2 b, Color colour, float thickness)
{
    float length = (b - a).magnitude();
    // One stamp for about each pixel of length leaves no gaps. The minimum of 1 keeps the division
    // below valid when both ends are the same point.
    int steps = std::max(1, static_cast<int>(std::ceil(length)));
    for (int i = 0; i <= steps; ++i) {
        Vector2 p = a + (b - a) * (static_cast<float>(i) / steps);
        // Neighbouring stamps overlap, so they are opaque: a lower alpha would build up along the
        // line.
        FillRect(p.x - thickness * 0.5f, p.y - thickness * 0.5f, p.x + thickness * 0.5f,
                 p.y + thickness * 0.5f, colour, 1.0f);
    }
}

void ShotImage::Disc(Vector2 centre, float radius, Color colour, float alpha)
{
    // The loops cover the square around the disc and the test on each pixel's centre cuts it
    // round. A pixel is visited once, so alpha applies once.
    for (int y = static_cast<int>(centre.y - radius); y <= static_cast<int>(centre.y + radius); ++y)
        for (int x = static_cast<int>(centre.x - radius); x <= static_cast<int>(centre.x + radius); ++x)
            if ((Vector2(x + 0.5f, y + 0.5f) - centre).magnitude() <= radius) Blend(x, y, colour, alpha);
}

ShotImage ShotImage::Shrunk(int factor) const
{
    ShotImage out;
    // A factor below 1 counts as 1, which gives a plain copy.
    factor = std::max(1, factor);
    // Whole division drops the remainder: 1081 wide by a factor of 2 gives 540, and the last
    // column is left out.
    out.width = width / factor;
    out.height = height / factor;
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 255);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                // Averages one channel over a factor by factor block, rounding down: 10, 20, 30
                // and 41 sum to 101 and give 25. Both images keep their rows from the top, so
                // nothing is flipped.
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum +=
                            rgba[((static_cast<size_t>(y) * factor + dy) * width + x * factor + dx) * 4 + c];
                out.rgba[(static_cast<size_t>(y) * out.width + x) * 4 + c] =
                    static_cast<uint8_t>(sum / (factor * factor));
            }
    return out;
}

bool ShotImage::WritePng(const std::string& path) const
{
    // An image without pixels is refused before the writer sees its pointer. The last argument is
    // the length of a row in bytes, with no padding between rows.
    return !rgba.empty() && stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

int DrawTapReach(ShotImage& image, const Camera& camera, const LevelStage& stage)
{
    const ShootingController* shooting = ShootingController::shootingController.Get();
    ShootingController::Muzzle muzzle;
    // The shots are measured from the gun, so without a muzzle nothing is drawn and the count is
    // 0.
    if (!shooting || !shooting->GunMuzzle(muzzle)) return 0;
    ReachOptions options;
    options.step = REACH_STEP;
    options.everyTap = true;
    int drawn = 0;
    // The misses go on top: a small thing's red must not hide under a neighbour's tint.
    std::vector<std::pair<Vector2, float>> misses;
    // Paints the square of screen pixels that one tried tap stands for. Its corners are converted,
    // not its size, so it also fits an image of another size than the screen.
    auto fill = [&](Vector2 pixel, float half, Color colour) {
        Vector2 a = ToImage(image, Vector3(pixel.x - half, pixel.y - half, 0));
        Vector2 b = ToImage(image, Vector3(pixel.x + half, pixel.y + half, 0));
        image.FillRect(a.x, a.y, b.x, b.y, colour, REACH_ALPHA);
    };
    for (const TapTarget& target : TapTargetsOf(stage)) {
        // A barrier's spots are lit one at a time: each is shown as it is when lit.
        Collider* spot = target.barrierSpot && !target.colliders.empty() ? target.colliders.front() : nullptr;
        // Remembered so that drawing leaves the barrier as it was found.
        const bool wasOn = spot && spot->enabled();
        if (spot) spot->SetEnabled(true);
        TapReach reach = MeasureTapReach(camera, muzzle, target, options);
        if (spot) spot->SetEnabled(wasOn);
        // The tints repeat after the sixth: the seventh target gets the first one's colour.
        const Color tint = TINTS[drawn % (sizeof TINTS / sizeof TINTS[0])];
        const float half = reach.step * 0.5f;
        for (Vector2 pixel : reach.hitPixels)
            fill(pixel, half, tint);
        for (Vector2 pixel : reach.missPixels)
            misses.push_back({pixel, half});
        // Counts targets measured, including one that has no pixel to paint.
        ++drawn;
    }
    for (const auto& [pixel, half] : misses)
        fill(pixel, half, MISS);
    return drawn;
}

void DrawTravel(ShotImage& image, const Camera& camera, const std::vector<Vector3>& controls,
                const std::vector<Vector3>& path, const TravelBody& body, const TravelClearance* closest)
{
    // Fails for a point not beyond the near plane, where a projection means nothing. Callers then
    // drop the whole segment; it is not clipped.
    auto project = [&](Vector3 world, Vector2& out) {
        Vector3 s = camera.WorldToScreenPoint(world);
        if (s.z <= camera.nearClipPlane) return false;
        out = ToImage(image, s);
        return true;
    };
    // Keeps strokes readable on large pictures: 1 up to 960 pixels high, 2 at 1920.
    const float scale = std::max(1.0f, image.height / 960.0f);
    // The control polygon: the curve passes near these points, not through them.
    for (size_t i = 1; i < controls.size(); ++i) {
        Vector2 a, b;
        if (project(controls[i - 1], a) && project(controls[i], b)) image.Line(a, b, CONTROL, 1.0f * scale);
    }
    for (size_t i = 1; i < path.size(); ++i) {
        Vector3 along = path[i] - path[i - 1];
        along.y = 0.0f;
        // Steps shorter than 0.01 mm on the level, straight up or down included, have no direction
        // to take a side from.
        if (along.sqrMagnitude() < 1e-10f) continue;
        // Up and a level unit vector are at right angles, so their cross product has length 1 and
        // the offset is exactly the body's radius.
        Vector3 side = Vector3::Cross(Vector3::up(), along.normalized()) * body.radius;
        Vector2 a, b;
        if (project(path[i - 1] + side, a) && project(path[i] + side, b))
            image.Line(a, b, BODY, 1.5f * scale);
        if (project(path[i - 1] - side, a) && project(path[i] - side, b))
            image.Line(a, b, BODY, 1.5f * scale);
        // Drawn after the segment's two edges so that the path lies over them.
        if (project(path[i - 1], a) && project(path[i], b)) image.Line(a, b, PATH, 3.0f * scale);
    }
    for (Vector3 c : controls) {
        Vector2 p;
        if (project(c, p))
            image.FillRect(p.x - 5 * scale, p.y - 5 * scale, p.x + 5 * scale, p.y + 5 * scale, CONTROL, 1.0f);
    }
    // Where the body comes too close to the scenery (the floor under it is always 0.1 m away).
    Vector2 p;
    if (closest && closest->clearance < TravelClearanceCheck::MINIMUM_CLEARANCE &&
        project(closest->position, p))
        image.Disc(p, 12.0f * scale, Color(1, 0.1f, 0.1f), 0.8f);
}

void LookDownOn(Camera& camera, const std::vector<Vector3>& points, Vector3 forward)
{
    // With no points there is no centre to divide out, and the camera stays where it is.
    if (points.empty()) return;
    forward.y = 0.0f;
    // A forward that was vertical has nothing left once flattened, so the world's forward takes
    // its place.
    forward = forward.sqrMagnitude() > 1e-8f ? forward.normalized() : Vector3::forward();
    const Vector3 right = Vector3::Cross(Vector3::up(), forward);
    Vector3 centre;
    for (Vector3 p : points)
        centre = centre + p;
    centre = centre / static_cast<float>(points.size());
    // The centre is the average of the points, not the middle of their extent, so the farthest
    // point on either side sets the half size for both.
    float halfAcross = 0.0f, halfAlong = 0.0f, top = -1e9f;
    for (Vector3 p : points) {
        Vector3 d = p - centre;
        halfAcross = std::max(halfAcross, std::fabs(Vector3::Dot(d, right)));
        halfAlong = std::max(halfAlong, std::fabs(Vector3::Dot(d, forward)));
        top = std::max(top, p.y);
    }
    float aspect = static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
    float tanHalf = std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad);
    // The distance at which each half extent fills its half of the view; the larger one wins, with
    // a tenth and a metre to spare. Example: field of view 60, aspect 0.5, 5 m along and 3 m
    // across give 8.66 and 10.39, so 10.39 * 1.1 + 1 = 12.43 m.
    float height = std::max(halfAlong / tanHalf, halfAcross / (tanHalf * aspect)) * 1.1f + 1.0f;
    Transform* t = camera.transform();
    // Measured from the highest point; lower points are farther from the camera and so take up
    // less of the view.
    t->SetPosition(Vector3(centre.x, top + height, centre.z));
    // Looking straight down, the usual up vector would be parallel to the view, so forward serves
    // as the picture's up.
    t->SetRotation(Quaternion::LookRotation(Vector3::down(), forward));
}

} // namespace Lumora::Sudsfire
