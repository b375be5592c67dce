#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <vector>

namespace Engine {

/// Space kept free inside a layout group's rectangle, reference pixels.
struct RectOffset
{
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    void Fields(FieldVisitor& v)
    {
        v("left", left);
        v("right", right);
        v("top", top);
        v("bottom", bottom);
    }
};

/// Overrides the sizes a layout group reads from an element; -1 leaves a value unset.
class LayoutElement : public Behaviour
{
public:
    /// The groups above leave this element where it is.
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;

    void Awake() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& v) override;
};

/// Base of the components that place their children. An enabled group lays its active children out once a
/// frame (after Update, before LateUpdate) and at `Canvas::ForceUpdateCanvases`; a disabled group leaves
/// them where they were last put.
class LayoutGroup : public Behaviour
{
public:
    RectOffset padding;
    /// Where the block of children sits when it is smaller than the group.
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    RectTransform* rectTransform() const;
    /// Places the children now.
    virtual void SetLayout() = 0;
    /// The children that take part: active, with a RectTransform, not ignoring layout.
    std::vector<RectTransform*> LayoutChildren() const;

    /// Every enabled group, parents before children.
    static void LayoutAll();

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

protected:
    /// Puts a child at `position` from the group's left (axis 0) or top (axis 1) edge with `size`.
    static void SetChildAlongAxis(RectTransform& child, int axis, float position, float size);
    /// Offset of a block of `required` size on an axis inside the padding, by the alignment.
    float StartOffset(int axis, float required) const;
};

/// Places children in a grid of equal cells, row by row from the upper left.
class GridLayoutGroup : public LayoutGroup
{
public:
    enum class Corner
    {
        UpperLeft,
        UpperRight,
        LowerLeft,
        LowerRight
    };
    enum class Axis
    {
        Horizontal,
        Vertical
    };
    enum class Constraint
    {
        Flexible,
        FixedColumnCount,
        FixedRowCount
    };

    Vector2 cellSize = Vector2(100, 100);
    Vector2 spacing;
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    /// Columns (FixedColumnCount) or rows (FixedRowCount).
    int constraintCount = 2;

    void SetLayout() override;
    void Fields(FieldVisitor& v) override;
};

/// Stacks children top to bottom. With childControlHeight each child gets its preferred height (a
/// LayoutElement's, else a Text's, else its own height); with childControlWidth it spans the group's width.
class VerticalLayoutGroup : public LayoutGroup
{
public:
    float spacing = 0;
    bool childControlWidth = true;
    bool childControlHeight = true;

    /// The height a child asks for.
    static float PreferredHeight(const RectTransform& child);
    void SetLayout() override;
    void Fields(FieldVisitor& v) override;
};

} // namespace Engine

REGISTER_ENUM_NAMES(Engine::GridLayoutGroup::Corner, "UpperLeft", "UpperRight", "LowerLeft", "LowerRight")
REGISTER_ENUM_NAMES(Engine::GridLayoutGroup::Axis, "Horizontal", "Vertical")
REGISTER_ENUM_NAMES(Engine::GridLayoutGroup::Constraint, "Flexible", "FixedColumnCount", "FixedRowCount")
