#include "ui/framework/NotchSaveArea.h"

#include "core/ads/AdsManager.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Lumora {

using namespace Engine;

REGISTER_COMPONENT(SafeAreaFitter);

namespace {
bool SameRect(Rect a, Rect b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool SameBanner(const std::optional<Rect>& a, const std::optional<Rect>& b)
{
    return a.has_value() == b.has_value() && (!a || SameRect(*a, *b));
}

/// The parent's rectangle on screen (pixels) and its units per pixel; none without a sized parent.
bool ParentArea(const RectTransform& panel, Rect& pixels, Vector2& unitsPerPixel)
{
    const RectTransform* parent = AsRectTransform(panel.parent());
    if (!parent) return false;
    Rect onScreen = parent->worldRect();
    Rect units = parent->rect();
    if (onScreen.width < 1 || onScreen.height < 1 || units.width <= 0 || units.height <= 0) return false;
    pixels = onScreen;
    unitsPerPixel = Vector2(units.width / onScreen.width, units.height / onScreen.height);
    return true;
}

/// The area without the banner's strip: a banner below the area's middle raises its bottom, one above it
/// lowers its top.
Rect WithoutBanner(Rect area, const std::optional<Rect>& banner)
{
    if (!banner || banner->width <= 0 || banner->height <= 0 || !banner->Overlaps(area)) return area;
    float bottom = area.yMin(), top = area.yMax();
    if (banner->center().y < area.center().y)
        bottom = std::max(bottom, banner->yMax());
    else
        top = std::min(top, banner->yMin());
    return {area.x, bottom, area.width, std::max(0.0f, top - bottom)};
}

Rect Intersect(Rect a, Rect b)
{
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void FitLayoutPanel(RectTransform& panel, Rect area, Vector2 layoutSize)
{
    Rect parent;
    Vector2 unitsPerPixel;
    if (!ParentArea(panel, parent, unitsPerPixel)) return;
    area = Intersect(area, parent);
    if (area.width < 1 || area.height < 1) return;
    Vector2 units(area.width * unitsPerPixel.x, area.height * unitsPerPixel.y);
    float scale = 1;
    if (layoutSize.x > 0) scale = std::min(scale, units.x / layoutSize.x);
    if (layoutSize.y > 0) scale = std::min(scale, units.y / layoutSize.y);
    Vector2 lower((area.x - parent.x) / parent.width, (area.y - parent.y) / parent.height);
    Vector2 upper((area.xMax() - parent.x) / parent.width, (area.yMax() - parent.y) / parent.height);
    // Anchored to the area, then grown about its centre so that scaled by `scale` it covers the area again.
    Vector2 grown(units.x / scale - units.x, units.y / scale - units.y);
    panel.Set(lower, upper, Vector2(0.5f, 0.5f), Vector2::zero(), grown);
    panel.SetLocalScale({scale, scale, 1});
}
} // namespace

void NotchSaveArea::Refresh()
{
    Rect safeArea = Screen::safeArea();
    Vector2Int size{Screen::width(), Screen::height()};
    ScreenOrientation orientation = Screen::orientation();
    std::optional<Rect> banner = AdsManager::BannerScreenRect();
    if (SameRect(safeArea, lastSafeArea) && size == lastScreenSize && lastOrientation == orientation &&
        SameBanner(banner, lastBanner))
        return;

    lastScreenSize = size;
    lastOrientation = orientation;
    ApplySafeArea(safeArea, banner);
}

void NotchSaveArea::ApplySafeArea(Rect r, std::optional<Rect> banner)
{
    lastSafeArea = r;
    lastBanner = banner;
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

    // A safe area outside the screen is a platform glitch: keep the panels as they are.
    if (r.x < 0 || r.y < 0 || r.xMax() < 0 || r.yMax() < 0) return;

    for (const Ref<RectTransform>& panel : safePanels) {
        if (!panel) continue;
        // Relative to the parent, which is the whole screen unless the canvas is a column of a wider one.
        Rect parent(0, 0, screenWidth, screenHeight);
        Vector2 unitsPerPixel;
        ParentArea(*panel, parent, unitsPerPixel);
        panel->SetAnchorMax({(r.xMax() - parent.x) / parent.width, (r.yMax() - parent.y) / parent.height});
    }
    Rect layoutArea = avoidBanner ? WithoutBanner(r, banner) : r;
    for (const Ref<RectTransform>& panel : layoutPanels)
        if (panel) FitLayoutPanel(*panel, layoutArea, layoutSize);
}

void SafeAreaFitter::OnEnable()
{
    // Fit at once, so that the first frame drawn is already in place.
    LateUpdate();
}

void SafeAreaFitter::LateUpdate()
{
    if (auto* canvas = GetComponent<Canvas>()) canvas->FitToScreen();
    notchSaveArea.Refresh();
}

} // namespace Lumora
