/*
 * Keeps a list of the enabled sprite renderers and works out where each one's quad lies in the
 * world. OnEnable and OnDisable maintain the list, in which every entry knows its own index, so
 * leaving takes constant time. GetWorldCorners takes the camera as an argument because a
 * billboard's corners differ from view to view.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/content/FieldVisitor.h"
#include "engine/content/Registry.h"
#include "engine/render/CameraMath.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <cmath>

namespace Engine {

REGISTER_COMPONENT(SpriteRenderer);

namespace {
std::vector<SpriteRenderer*>& Registry()
{
    static std::vector<SpriteRenderer*> list;
    return list;
}

// Corner offsets in picture space (u right, v up as the viewer reads it), measured from the pivot.
void PictureCorners(Vector2 size, Vector2 pivot, Vector2 out[4])
{
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        out[i] = Vector2((uv[i].x - pivot.x) * size.x, (uv[i].y - pivot.y) * size.y);
}
} // namespace

// Takes the object off the list if it is still there, since the list holds plain pointers that
// would otherwise dangle.
SpriteRenderer::~SpriteRenderer()
{
    if (registryIndex_ >= 0) SpriteRenderer::OnDisable();
}

void SpriteRenderer::Fields(FieldVisitor& v)
{
    Behaviour::Fields(v);
    v("sprite", sprite);
    v("color", color);
    v("size", size, FieldMeta::Range(0));
    v("billboard", billboard);
    v("depthTest", depthTest);
    v("sortingOrder", sortingOrder);
}

void SpriteRenderer::OnEnable()
{
    if (registryIndex_ >= 0) return;
    registryIndex_ = static_cast<int>(Registry().size());
    Registry().push_back(this);
}

// The last entry moves into the freed slot: removing A from A, B, C leaves C, B with C's index now
// 0. The index is reset at the very end because `last` may be this object. A second call does
// nothing.
void SpriteRenderer::OnDisable()
{
    if (registryIndex_ < 0) return;
    auto& list = Registry();
    SpriteRenderer* last = list.back();
    list[registryIndex_] = last;
    last->registryIndex_ = registryIndex_;
    list.pop_back();
    registryIndex_ = -1;
}

const std::vector<SpriteRenderer*>& SpriteRenderer::all()
{
    return Registry();
}

Rect SpriteRenderer::uvRect() const
{
    return sprite && sprite->texture ? sprite->uvRect() : Rect(0, 0, 1, 1);
}

bool SpriteRenderer::isDrawn() const
{
    return enabled() && gameObject()->activeInHierarchy() && color.a > 0 && size.x > 0 && size.y > 0;
}

void SpriteRenderer::GetWorldCorners(const CameraView& view, Vector3 out[4]) const
{
    const Transform* t = transform();
    Vector2 pivot = sprite ? sprite->pivot : Vector2(0.5f, 0.5f);
    Vector2 offsets[4];

    if (billboard == BillboardMode::None) {
        // Seen from +z the object's +x runs to the viewer's left, so the picture's u runs along -x.
        PictureCorners(size, pivot, offsets);
        for (int i = 0; i < 4; ++i)
            out[i] = t->TransformPoint(Vector3(-offsets[i].x, offsets[i].y, 0));
        return;
    }

    // Billboards take only size and position from the transform, not its rotation. Absolute scale
    // keeps a mirrored object from mirroring its picture.
    Vector3 scale = t->lossyScale();
    PictureCorners(Vector2(size.x * std::fabs(scale.x), size.y * std::fabs(scale.y)), pivot, offsets);
    Vector3 centre = t->position();
    Vector3 right, up;
    if (billboard == BillboardMode::Camera) {
        right = view.rotation * Vector3::right();
        up = view.rotation * Vector3::up();
    } else {
        up = Vector3::up();
        Vector3 toViewer = view.position - centre;
        toViewer.y = 0;
        // A camera straight above or below: face against its view direction instead.
        if (toViewer.sqrMagnitude() < 1e-8f) toViewer = -(view.rotation * Vector3::forward());
        toViewer.y = 0;
        // Looking straight down, the forward direction has no horizontal part either, but the
        // camera's up direction then does.
        if (toViewer.sqrMagnitude() < 1e-8f) toViewer = -(view.rotation * Vector3::up());
        toViewer.y = 0;
        Vector3 viewing = -toViewer.normalized();
        // `viewing` points from the camera into the scene. For a camera at -z it is +z, and up x
        // viewing gives +x, the viewer's right.
        right = Vector3::Cross(up, viewing).normalized();
    }
    for (int i = 0; i < 4; ++i)
        out[i] = centre + right * offsets[i].x + up * offsets[i].y;
}

} // namespace Engine
