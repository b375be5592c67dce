/*
 * Stores a clamped position and share and turns them into the thumb's anchors along the track.
 */
#include "engine/ui/Scrollbar.h"

#include "engine/content/Registry.h"

#include <algorithm>

namespace Engine {

REGISTER_COMPONENT(Scrollbar);

void Scrollbar::Set(float value, float size)
{
    value_ = std::clamp(value, 0.0f, 1.0f);
    size_ = std::clamp(size, 0.0f, 1.0f);
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals()
{
    RectTransform* handle = handleRect.Get();
    if (!handle) return;
    // Example: size 0.25 at value 0.5 starts at 0.5 * 0.75 = 0.375, giving anchors 0.375 and
    // 0.625; value 1 ends exactly at 1.
    const float length = std::clamp(std::max(size_, minimumSize), 0.0f, 1.0f);
    const float start = value_ * (1.0f - length);
    const int axis = direction == Direction::BottomToTop ? 1 : 0;
    Vector2 min(0, 0), max(1, 1);
    min[axis] = start;
    max[axis] = start + length;
    if (handle->anchorMin() != min || handle->anchorMax() != max) handle->SetAnchors(min, max);
}

void Scrollbar::Fields(FieldVisitor& v)
{
    v("handleRect", handleRect);
    v("direction", direction);
    v("minimumSize", minimumSize, FieldMeta::Range(0, 1));
}

} // namespace Engine
