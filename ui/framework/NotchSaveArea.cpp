/*
 * Turns the screen's safe area into upper anchors for the listed panels. Refresh compares the
 * area, size and orientation with the remembered ones and calls ApplySafeArea only on a change, so
 * it is cheap to call repeatedly.
 */
#include "ui/framework/NotchSaveArea.h"

#include "engine/ui/RectTransform.h"

namespace Lumora {

using namespace Engine;

namespace {
bool SameRect(Rect a, Rect b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
} // namespace

void NotchSaveArea::Refresh()
{
    Rect safeArea = Screen::safeArea();
    Vector2Int size{Screen::width(), Screen::height()};
    ScreenOrientation orientation = Screen::orientation();
    if (SameRect(safeArea, lastSafeArea) && size == lastScreenSize && lastOrientation == orientation) return;

    lastScreenSize = size;
    lastOrientation = orientation;
    ApplySafeArea(safeArea);
}

void NotchSaveArea::ApplySafeArea(Rect r)
{
    // Stored before the axes below are overridden, because Refresh compares it with the raw area.
    lastSafeArea = r;
    float screenWidth = static_cast<float>(Screen::width());
    float screenHeight = static_cast<float>(Screen::height());
    if (!ConformX) {
        r.x = 0;
        r.width = screenWidth;
    }
    if (!ConformY) {
        r.y = 0;
        r.height = screenHeight;
    }
    if (screenWidth < 1 || screenHeight < 1) return;

    Vector2 lower(r.x / screenWidth, r.y / screenHeight);
    // Anchors are fractions of the screen: an area from y = 0 with height 1800 on a 1920 pixel
    // screen gives an upper y of 0.9375.
    Vector2 upper((r.x + r.width) / screenWidth, (r.y + r.height) / screenHeight);
    // A safe area outside the screen is a platform glitch: keep the panels as they are.
    if (lower.x < 0 || lower.y < 0 || upper.x < 0 || upper.y < 0) return;

    for (const Ref<RectTransform>& panel : safePanels) {
        if (panel) panel->SetAnchorMax(upper);
    }
}

} // namespace Lumora
