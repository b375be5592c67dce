#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Vector.h"
#include "engine/content/FieldVisitor.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Object.h"
#include "engine/ui/RectTransform.h"

#include <optional>
#include <vector>

namespace Engine {
class RectTransform;
}

namespace Lumora {

/// Fits panels to the part of the screen that no notch or rounded corner covers, by moving their upper
/// anchors to the top and right of the safe area. Lower anchors stay as authored, so a bottom bar keeps
/// its place under a home indicator.
struct NotchSaveArea
{
    std::vector<Engine::Ref<Engine::RectTransform>> safePanels;
    bool ConformX = true; // follow the safe area across the width
    bool ConformY = true; // follow the safe area along the height

    Engine::Rect lastSafeArea;         // pixels, as last applied
    Engine::Vector2Int lastScreenSize; // pixels, as last applied
    /// None until the first refresh: no screen reports it, so the first refresh always applies.
    std::optional<Engine::ScreenOrientation> lastOrientation;

    /// Applies the screen's safe area when it, the screen size or the orientation changed since last time.
    void Refresh();
    /// Moves every safe panel's upper anchor to the area's top right (pixels of the current screen).
    void ApplySafeArea(Engine::Rect safeArea);

    void Fields(Engine::FieldVisitor& v)
    {
        v("safePanels", safePanels);
        v("ConformX", ConformX);
        v("ConformY", ConformY);
    }
};

} // namespace Lumora
