#pragma once

#include "engine/base/Vector.h"

#include <string>
#include <string_view>

namespace Engine {
class AudioClip;
class GameObject;
class Sprite;
} // namespace Engine

namespace Lumora {

/// What the floating-coin effect needs to fly a currency's icons from a point to a balance display.
struct FloatingCloudSettings
{
    std::string name;                                   // the case's name: the currency type's name
    Engine::GameObject* specialTemplate = nullptr;      // a custom effect object, or none
    Engine::Sprite* icon = nullptr;                     // sprite used when there is no custom object
    Engine::Vector2 iconSize = {100.0f, 100.0f};        // canvas units
    float radius = 200.0f;                              // spread of the icons, canvas units
    const Engine::AudioClip* appearAudioClip = nullptr;
    const Engine::AudioClip* collectAudioClip = nullptr;
};

/// The cases of the floating-coin effect, by name. Currencies register theirs at initialisation; the
/// effect spawns a case by the currency's type name.
class FloatingCloudCases
{
public:
    /// Adds the case, replacing one of the same name.
    static void Register(FloatingCloudSettings settings);
    /// The case of that name, or none.
    static const FloatingCloudSettings* Find(std::string_view name);
    static void Clear();
};

} // namespace Lumora
