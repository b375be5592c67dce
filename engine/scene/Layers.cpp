/*
 * Keeps one table of 32 layer names, starting from built-in defaults, and converts between names,
 * indices and bit masks. Lookups first run the registered loader, at most once per registration,
 * so project names can replace the defaults.
 */
#include "engine/scene/Layers.h"

#include <array>

namespace Engine {

namespace {
std::array<std::string, 32> DefaultNames()
{
    std::array<std::string, 32> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}
std::array<std::string, 32>& Names()
{
    static std::array<std::string, 32> names = DefaultNames();
    return names;
}
void (*nameLoader)() = nullptr;
bool namesLoaded = false;

void EnsureNames()
{
    if (namesLoaded || !nameLoader) return;
    // Set before the call, so a loader that itself looks up a layer does not recurse.
    namesLoaded = true;
    nameLoader();
}
} // namespace

void LayerMask::SetNameLoader(void (*loader)())
{
    nameLoader = loader;
    namesLoaded = false;
}

int LayerMask::NameToLayer(std::string_view name)
{
    // Unnamed slots hold empty strings, so an empty name would otherwise match slot 3.
    if (name.empty()) return -1;
    EnsureNames();
    for (int i = 0; i < 32; ++i)
        if (Names()[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer)
{
    EnsureNames();
    return layer >= 0 && layer < 32 ? Names()[layer] : std::string();
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names)
{
    int mask = 0;
    for (std::string_view n : names) {
        int l = NameToLayer(n);
        // For example, "Default" and "UI" give 1 | 32 = 33; a repeated name changes nothing.
        if (l >= 0) mask |= 1 << l;
    }
    return mask;
}

void LayerMask::SetLayerName(int layer, std::string name)
{
    if (layer >= 0 && layer < 32) Names()[layer] = std::move(name);
}

void LayerMask::ResetNames() { Names() = DefaultNames(); }

} // namespace Engine
