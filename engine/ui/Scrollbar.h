#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

/// A scroll view's bar: the track is this object's rectangle, the thumb (`handleRect`, a child stretched
/// between its anchors) is as long as the share of the content in view and sits where the view is. A
/// `ScrollRect` that names it as its scroll bar keeps both up to date.
class Scrollbar : public Behaviour
{
public:
    enum class Direction
    {
        BottomToTop,
        LeftToRight
    };

    Ref<RectTransform> handleRect;
    Direction direction = Direction::BottomToTop;
    /// The shortest thumb, as a share of the track, so that a long list still shows one.
    float minimumSize = 0.1f;

    /// The share of the content in view, 0..1: the thumb's length on the track.
    float size() const { return size_; }
    /// Where the view is, 0..1: 0 puts the thumb at the bottom (left) end, 1 at the top (right) end.
    float value() const { return value_; }
    /// Sets both (each clamped to 0..1) and places the thumb.
    void Set(float value, float size);

    void Awake() override { UpdateVisuals(); }
    void Fields(FieldVisitor& v) override;

private:
    void UpdateVisuals();

    float value_ = 1.0f;
    float size_ = 1.0f;
};

} // namespace Engine

REGISTER_ENUM_NAMES(Engine::Scrollbar::Direction, "BottomToTop", "LeftToRight")
