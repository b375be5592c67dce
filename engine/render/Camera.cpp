/*
 * Keeps a list of the enabled cameras and turns a camera's settings into a pixel rectangle and a
 * CameraView. OnEnable and OnDisable maintain the list, which main and allCameras go through
 * afresh on every call, so a changed depth counts at once. The size, aspect and view results all
 * start from pixelRect, and ScreenRectOf projects through that view.
 */
#include "engine/render/Camera.h"

#include "engine/content/FieldVisitor.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderFields.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

REGISTER_ENUM_NAMES(Engine::CameraClearFlags, "SolidColor", "Depth", "Nothing")

#include "engine/content/Registry.h"

namespace Engine {

REGISTER_COMPONENT(Camera);

namespace {
std::vector<Camera*>& Registry()
{
    static std::vector<Camera*> list;
    return list;
}
} // namespace

Camera::~Camera()
{
    // The list holds raw pointers, so a camera destroyed while still enabled must take itself out,
    // or later lookups would follow a dead one.
    if (registered_) Camera::OnDisable();
}

void Camera::OnEnable()
{
    if (registered_) return;
    registered_ = true;
    Registry().push_back(this);
}

void Camera::OnDisable()
{
    if (!registered_) return;
    registered_ = false;
    std::erase(Registry(), this);
}

std::vector<Camera*> Camera::allCameras()
{
    std::vector<Camera*> list = Registry();
    // Sorts the copy, leaving the list in enabling order; the sort is stable, so cameras of equal
    // depth stay in that order.
    std::stable_sort(list.begin(), list.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return list;
}

Camera* Camera::main()
{
    Camera* tagged = nullptr;
    Camera* screen = nullptr;
    for (Camera* c : Registry()) {
        // The strict comparison lets the camera enabled first win a tie. A tagged camera is taken
        // even if it draws into a texture.
        if (c->gameObject()->CompareTag("MainCamera") && (!tagged || c->depth < tagged->depth)) tagged = c;
        if (!c->targetTexture && (!screen || c->depth < screen->depth)) screen = c;
    }
    return tagged ? tagged : screen;
}

Rect Camera::pixelRect() const
{
    float w =
        targetTexture ? static_cast<float>(targetTexture->width()) : static_cast<float>(Screen::width());
    float h =
        targetTexture ? static_cast<float>(targetTexture->height()) : static_cast<float>(Screen::height());
    // Clamps the edges, not the size: x = -0.25 with width 0.5 covers 0 to 0.25 of the target.
    float x0 = Mathf::Clamp01(rect.x), y0 = Mathf::Clamp01(rect.y);
    float x1 = Mathf::Clamp01(rect.x + rect.width), y1 = Mathf::Clamp01(rect.y + rect.height);
    Rect r{x0 * w, y0 * h, std::max(x1 - x0, 0.0f) * w, std::max(y1 - y0, 0.0f) * h};
    return r.NarrowedTo(maxAspect);
}

int Camera::pixelWidth() const
{
    return static_cast<int>(pixelRect().width + 0.5f);
}
int Camera::pixelHeight() const
{
    return static_cast<int>(pixelRect().height + 0.5f);
}

float Camera::aspect() const
{
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

CameraView Camera::view() const
{
    CameraView v;
    v.position = transform()->position();
    v.rotation = transform()->rotation();
    v.fieldOfView = fieldOfView;
    v.nearClipPlane = nearClipPlane;
    v.farClipPlane = farClipPlane;
    v.orthographic = orthographic;
    v.orthographicSize = orthographicSize;
    v.pixelRect = pixelRect();
    return v;
}

void Camera::Fields(FieldVisitor& v)
{
    v("fieldOfView", fieldOfView, FieldMeta::Range(1, 179));
    v("nearClipPlane", nearClipPlane, FieldMeta::Range(0.01));
    v("farClipPlane", farClipPlane, FieldMeta::Range(0.01));
    v("orthographic", orthographic);
    v("orthographicSize", orthographicSize, FieldMeta::Range(0.001));
    v("clearFlags", clearFlags);
    v("backgroundColor", backgroundColor);
    v("depth", depth);
    v("cullingMask", cullingMask);
    v("rect", rect);
    v("maxAspect", maxAspect, FieldMeta::Range(0));
}

Rect Camera::ScreenRectOf(const Bounds& box) const
{
    // Starts inside out so that the first corner in front replaces both; with none, hi.x stays
    // below lo.x and the result is empty.
    Vector2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks min or max on one axis: i = 5 gives max x, min y, max z.
        Vector3 corner(i & 1 ? box.max().x : box.min().x, i & 2 ? box.max().y : box.min().y,
                       i & 4 ? box.max().z : box.min().z);
        Vector3 s = WorldToScreenPoint(corner);
        if (s.z <= 0) continue;
        lo = Vector2(std::min(lo.x, s.x), std::min(lo.y, s.y));
        hi = Vector2(std::max(hi.x, s.x), std::max(hi.y, s.y));
    }
    return hi.x > lo.x ? Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y) : Rect();
}

} // namespace Engine
