/*
 * Positions the children of grid and vertical groups by writing their anchors, positions and
 * sizes. Enabled groups keep themselves in one shared list; LayoutAll walks it from the shallowest
 * group down and calls SetLayout on each. A SetLayout gathers the children that take part, works
 * out the space they need, asks StartOffset where that block begins, and places them with
 * SetChildAlongAxis. Offsets are measured from the left edge and from the top edge downwards,
 * although the rectangles themselves have y up.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Engine {

REGISTER_COMPONENT(LayoutElement);
REGISTER_COMPONENT(GridLayoutGroup);
REGISTER_COMPONENT(VerticalLayoutGroup);

namespace {
std::vector<LayoutGroup*>& Groups()
{
    // Holds raw pointers, so a group must have passed through OnDisable before it is freed.
    static std::vector<LayoutGroup*> list;
    return list;
}
int Depth(const Transform* t)
{
    // Counts the transform itself, so a root has depth 1.
    int d = 0;
    for (; t; t = t->parent())
        ++d;
    return d;
}
} // namespace

void LayoutElement::Awake()
{
    RectTransform* rt = RectTransform::Require(*this);
    if (!rt->ui.layoutElement) rt->ui.layoutElement = this;
}

void LayoutElement::OnDestroy()
{
    if (RectTransform* rt = AsRectTransform(transform()); rt && rt->ui.layoutElement == this)
        rt->ui.layoutElement = nullptr;
}

void LayoutElement::Fields(FieldVisitor& v)
{
    v("ignoreLayout", ignoreLayout);
    v("minWidth", minWidth);
    v("minHeight", minHeight);
    v("preferredWidth", preferredWidth);
    v("preferredHeight", preferredHeight);
    v("flexibleWidth", flexibleWidth);
    v("flexibleHeight", flexibleHeight);
}

RectTransform* LayoutGroup::rectTransform() const
{
    return AsRectTransform(transform());
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const
{
    std::vector<RectTransform*> result;
    for (Transform* child : transform()->children()) {
        RectTransform* rt = AsRectTransform(child);
        if (!rt || !child->gameObject()->activeSelf()) continue;
        // Only an enabled element can take its child out of the layout; disabling the element puts
        // the child back in.
        if (LayoutElement* e = rt->ui.layoutElement; e && e->enabled() && e->ignoreLayout) continue;
        result.push_back(rt);
    }
    return result;
}

void LayoutGroup::LayoutAll()
{
    std::vector<LayoutGroup*> groups;
    for (LayoutGroup* g : Groups())
        if (g->IsAlive() && g->isActiveAndEnabled()) groups.push_back(g);
    // Parents go first because their layout may resize a nested group, which then reads its own
    // new rectangle in SetLayout. The stable sort keeps groups of equal depth in the order they
    // were enabled.
    std::stable_sort(groups.begin(), groups.end(), [](LayoutGroup* a, LayoutGroup* b) {
        return Depth(a->transform()) < Depth(b->transform());
    });
    for (LayoutGroup* g : groups)
        g->SetLayout();
}

void LayoutGroup::OnEnable()
{
    auto& list = Groups();
    // The search keeps a group from being listed, and so laid out, twice.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void LayoutGroup::OnDisable()
{
    std::erase(Groups(), this);
}

void LayoutGroup::Fields(FieldVisitor& v)
{
    v("padding", padding);
    v("childAlignment", childAlignment);
}

// Pins the child to the parent's left (axis 0) or top (axis 1) edge and places its near edge
// `position` units from there. The other axis is read and written back unchanged, so the two axes
// can be set in either order.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float position, float size)
{
    Vector2 anchorMin = child.anchorMin(), anchorMax = child.anchorMax();
    Vector2 sizeDelta = child.sizeDelta(), anchored = child.anchoredPosition();
    Vector2 pivot = child.pivot();
    if (axis == 0) {
        // With both anchors on one point, sizeDelta is the size itself.
        anchorMin.x = anchorMax.x = 0;
        sizeDelta.x = size;
        // The anchored position refers to the pivot: position 10, size 100 and pivot 0.5 give 60.
        anchored.x = position + size * pivot.x;
    } else {
        anchorMin.y = anchorMax.y = 1;
        sizeDelta.y = size;
        // Down is negative here: position 10, size 40 and pivot 0.5 give -30.
        anchored.y = -position - size * (1 - pivot.y);
    }
    child.Set(anchorMin, anchorMax, pivot, anchored, sizeDelta);
}

float LayoutGroup::StartOffset(int axis, float required) const
{
    RectTransform* rt = rectTransform();
    if (!rt) return 0;
    Rect r = rt->rect();
    float available = axis == 0 ? r.width - padding.horizontal() : r.height - padding.vertical();
    int a = static_cast<int>(childAlignment);
    // The alignment value counts through a 3 x 3 table row by row, so 5 is column 2, row 1: right
    // and middle.
    float alignment = axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f; // 0 left/top, 0.5 centre, 1 right/bottom
    // Padding 10, available 300, required 200 and centring give 60. When the content is too large
    // the rest is negative, and centred content sticks out on both sides.
    return (axis == 0 ? padding.left : padding.top) + (available - required) * alignment;
}

void GridLayoutGroup::SetLayout()
{
    RectTransform* rt = rectTransform();
    if (!rt) return;
    std::vector<RectTransform*> children = LayoutChildren();
    const int n = static_cast<int>(children.size());
    if (n == 0) return;
    Rect r = rt->rect();

    int cellsX = 1, cellsY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = std::max(1, constraintCount);
        // Rounds up so a partly filled line still counts: 7 children in 3 columns need 3 rows.
        cellsY = (n + cellsX - 1) / cellsX;
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = std::max(1, constraintCount);
        cellsX = (n + cellsY - 1) / cellsY;
    } else {
        // A row of k cells has k - 1 gaps, so one spacing is added before dividing: width 320,
        // cell 100 and spacing 10 give 330 / 110 = 3 columns. The small extra keeps an exact fit
        // from being rounded down.
        float w = r.width - padding.horizontal() + spacing.x + 0.001f;
        cellsX = cellSize.x + spacing.x > 0
                     ? std::max(1, static_cast<int>(std::floor(w / (cellSize.x + spacing.x))))
                     : n;
        float h = r.height - padding.vertical() + spacing.y + 0.001f;
        cellsY = cellSize.y + spacing.y > 0
                     ? std::max(1, static_cast<int>(std::floor(h / (cellSize.y + spacing.y))))
                     : n;
    }

    int perMainAxis = 0, actualX = 0, actualY = 0;
    if (startAxis == Axis::Horizontal) {
        perMainAxis = cellsX;
        // Limited to the child count, so two children in a five-column grid are aligned as a block
        // two cells wide. The other axis follows from the number of lines needed.
        actualX = std::clamp(cellsX, 1, n);
        actualY = (n + perMainAxis - 1) / perMainAxis;
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, n);
        actualX = (n + perMainAxis - 1) / perMainAxis;
    }
    Vector2 required(actualX * cellSize.x + (actualX - 1) * spacing.x,
                     actualY * cellSize.y + (actualY - 1) * spacing.y);
    Vector2 start(StartOffset(0, required.x), StartOffset(1, required.y));
    const bool flipX = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    const bool flipY = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;

    for (int i = 0; i < n; ++i) {
        // With three per line, child 5 lands at column 2, row 1 when rows fill first, and at
        // column 1, row 2 when columns do.
        int x = startAxis == Axis::Horizontal ? i % perMainAxis : i / perMainAxis;
        int y = startAxis == Axis::Horizontal ? i / perMainAxis : i % perMainAxis;
        // Mirrors within the cells in use, so column 0 of 3 becomes 2 and a short last line stays
        // on the start corner's side.
        if (flipX) x = actualX - 1 - x;
        if (flipY) y = actualY - 1 - y;
        SetChildAlongAxis(*children[i], 0, start.x + (cellSize.x + spacing.x) * x, cellSize.x);
        SetChildAlongAxis(*children[i], 1, start.y + (cellSize.y + spacing.y) * y, cellSize.y);
    }
}

void GridLayoutGroup::Fields(FieldVisitor& v)
{
    LayoutGroup::Fields(v);
    v("cellSize", cellSize, FieldMeta::Range(0));
    v("spacing", spacing);
    v("startCorner", startCorner);
    v("startAxis", startAxis);
    v("constraint", constraint);
    v("constraintCount", constraintCount, FieldMeta::Range(1));
}

float VerticalLayoutGroup::PreferredHeight(const RectTransform& child)
{
    GameObject* go = child.gameObject();
    // A negative preferredHeight means unset. The order is a set element value, raised to
    // minHeight if lower, then an enabled text's own height, then the current height.
    if (LayoutElement* e = child.ui.layoutElement; e && e->enabled() && e->preferredHeight >= 0) {
        return std::max(e->preferredHeight, e->minHeight);
    }
    if (auto* text = go->GetComponent<Text>(); text && text->enabled()) return text->preferredHeight();
    return child.rect().height;
}

void VerticalLayoutGroup::SetLayout()
{
    RectTransform* rt = rectTransform();
    if (!rt) return;
    std::vector<RectTransform*> children = LayoutChildren();
    if (children.empty()) return;
    Rect r = rt->rect();
    std::vector<float> heights;
    float total = 0;
    for (RectTransform* c : children) {
        // Heights are measured once, before any child is moved, and reused below, so the placed
        // children add up to the total that was aligned.
        float h = childControlHeight ? PreferredHeight(*c) : c->rect().height;
        heights.push_back(h);
        total += h;
    }
    // The early return for no children keeps this unsigned subtraction from wrapping. Heights 20,
    // 30 and 40 with spacing 5 need 100.
    total += spacing * (children.size() - 1);
    float y = StartOffset(1, total);
    const float innerWidth = r.width - padding.horizontal();
    int a = static_cast<int>(childAlignment);
    float hAlign = (a % 3) * 0.5f;
    for (size_t i = 0; i < children.size(); ++i) {
        RectTransform& c = *children[i];
        float w = childControlWidth ? innerWidth : c.rect().width;
        // Widths can differ, so each child is aligned by itself: 100 wide in 200, centred, starts
        // 50 after the padding. A controlled width leaves no rest to share out.
        SetChildAlongAxis(c, 0, padding.left + (innerWidth - w) * hAlign, w);
        SetChildAlongAxis(c, 1, y, heights[i]);
        y += heights[i] + spacing;
    }
}

void VerticalLayoutGroup::Fields(FieldVisitor& v)
{
    LayoutGroup::Fields(v);
    v("spacing", spacing);
    v("childControlWidth", childControlWidth);
    v("childControlHeight", childControlHeight);
}

} // namespace Engine
