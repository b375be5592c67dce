/*
 * Converts a viewport point into a local position under the parent camera, working from the view's
 * half height and half width at the given depth.
 */
#include "game/player/ViewportAnchor.h"

#include "engine/content/Registry.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(ViewportAnchor);

void ViewportAnchor::Place()
{
    Transform* parent = transform()->parent();
    Camera* camera = parent ? parent->gameObject()->GetComponent<Camera>() : nullptr;
    if (!camera) return;
    const float halfHeight = depth * std::tan(camera->fieldOfView * 0.5f * Mathf::Deg2Rad);
    const float halfWidth = halfHeight * camera->aspect();
    // At depth 0.3 a 60 degree view has a half height of 0.173; with aspect 2 and x 0.8 the offset
    // is 0.208, which a widestOffset of 1 cuts to 0.173.
    const float side = std::clamp((viewportPoint.x * 2 - 1) * halfWidth, -widestOffset * halfHeight,
                                  widestOffset * halfHeight);
    transform()->SetLocalPosition(Vector3(side, (viewportPoint.y * 2 - 1) * halfHeight, depth));
}

void ViewportAnchor::Fields(FieldVisitor& v)
{
    v("viewportPoint", viewportPoint);
    v("depth", depth, FieldMeta::Range(0.01f));
    v("widestOffset", widestOffset, FieldMeta::Range(0));
}

} // namespace Lumora::Sudsfire
