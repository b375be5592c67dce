#pragma once

#include <initializer_list>
#include <string>
#include <string_view>


namespace Engine {

/// The 32 named layers of game objects. Names come from content (physics settings); unnamed layers are "".
struct LayerMask
{
    int value = 0;

    /// Index of a named layer, or -1.
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    /// Bit mask of the named layers (unknown names are ignored).
    static int GetMask(std::initializer_list<std::string_view> names);
    static void SetLayerName(int layer, std::string name);
    /// Back to the built-in names: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI".
    static void ResetNames();
    /// Called once, before the first lookup by name, to load the project's layer names (physics settings).
    static void SetNameLoader(void (*loader)());

    static constexpr int IGNORE_RAYCAST_LAYER = 2;
    static constexpr int ALL = ~0;
};

} // namespace Engine
