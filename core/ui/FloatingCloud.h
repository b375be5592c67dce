#pragma once

#include "engine/scene/Event.h"

#include <string_view>

namespace Engine {
class RectTransform;
}

namespace Lumora {

/// The flying-currency effect: icons of a registered cloud case (FloatingCloudCases: a currency's icon or
/// its custom object, two sounds, a spread radius) burst out around one rectangle and fly into another,
/// the appear sound as they show, the collect sound and one callback once the last one has arrived. The
/// icons are drawn on the canvas of the target, above its page; they are plain UI objects that go away
/// when they land (or with their scene). Game time: the flight stops while the game is paused.
class FloatingCloud
{
public:
    static constexpr float FLIGHT_TIME = 0.5f; // seconds for one icon to reach the target
    static constexpr float STAGGER = 0.025f;   // seconds between two icons' starts
    static constexpr float TEXT_RISE = 120.0f; // reference pixels the optional text floats up
    static constexpr int TEXT_FONT_SIZE = 64;  // the optional text's size

    /// Flies count icons of the case named cloudName from `from` to `to`; text, when not empty, floats up
    /// from `from` meanwhile. onCurrencyHittedTarget runs once, after the last icon has landed. When nothing
    /// can fly (an unknown case, no icon, a missing rectangle, a count of 0 or less) it runs at once and the
    /// result is false.
    static bool SpawnCurrency(std::string_view cloudName, Engine::RectTransform* from,
                              Engine::RectTransform* to, int count, std::string_view text,
                              Engine::SimpleCallback onCurrencyHittedTarget);
};

} // namespace Lumora
