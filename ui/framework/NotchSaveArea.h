#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Vector.h"
#include "engine/content/FieldVisitor.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/RectTransform.h"

#include <optional>
#include <vector>

namespace Engine {
class RectTransform;
}

namespace Lumora {

/// Fits panels to the part of the screen that no notch or rounded corner covers.
///
/// `safePanels` get their upper anchors moved to the top and right of the safe area; their lower anchors stay
/// as authored. `layoutPanels` hold a page's widgets: they cover the whole safe area of their parent (both
/// corners) less the ad banner's strip, and keep at least `layoutSize` units, scaled down as a whole when the
/// area is smaller, so that a layout authored for the reference screen fits in any window. Both work in the
/// panel's parent rectangle (the canvas, which may be a column of a wider screen).
struct NotchSaveArea
{
    std::vector<Engine::Ref<Engine::RectTransform>> safePanels;
    std::vector<Engine::Ref<Engine::RectTransform>> layoutPanels;
    Engine::Vector2 layoutSize = Engine::Vector2(1080, 1920); // parent units a layout panel keeps at least
    /// Layout panels keep clear of the ad banner's strip; off for screens drawn over the banner (the ads').
    bool avoidBanner = true;
    bool ConformX = true; // follow the safe area across the width
    bool ConformY = true; // follow the safe area along the height

    Engine::Rect lastSafeArea;         // pixels, as last applied
    Engine::Vector2Int lastScreenSize; // pixels, as last applied
    /// None until the first refresh: no screen reports it, so the first refresh always applies.
    std::optional<Engine::ScreenOrientation> lastOrientation;
    std::optional<Engine::Rect> lastBanner; // pixels, the banner's strip as last applied

    /// Applies the screen's safe area (and the banner's strip) when it, the screen size, the orientation or
    /// the banner changed since last time.
    void Refresh();
    /// Fits every panel to the area (pixels of the current screen); `banner` is the strip the layout panels
    /// keep clear of.
    void ApplySafeArea(Engine::Rect safeArea, std::optional<Engine::Rect> banner = std::nullopt);

    void Fields(Engine::FieldVisitor& v)
    {
        v("safePanels", safePanels);
        v("layoutPanels", layoutPanels);
        v("layoutSize", layoutSize);
        v("avoidBanner", avoidBanner);
        v("ConformX", ConformX);
        v("ConformY", ConformY);
    }
};

/// Keeps the safe-area panels of a canvas other than the main one (an overlay that outlives the game scene)
/// fitted, every frame after its canvas is laid out.
class SafeAreaFitter : public Engine::Behaviour
{
public:
    NotchSaveArea notchSaveArea;

    void Fields(Engine::FieldVisitor& v) override { v("notchSaveArea", notchSaveArea); }
    void OnEnable() override;
    void LateUpdate() override;
};

} // namespace Lumora
