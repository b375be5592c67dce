#include "engine/platform/TouchRelay.h"

#include "engine/platform/Screen.h"

#include <SDL.h>

namespace Engine {

namespace {
// Away from the ids a real touch screen hands out, which count up from 0.
constexpr SDL_FingerID RELAYED_FINGER = 0x7e1a;

void PushFinger(Uint32 type, float x, float y)
{
    SDL_Event e{};
    e.tfinger.type = type;
    e.tfinger.timestamp = SDL_GetTicks();
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = RELAYED_FINGER;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    SDL_PushEvent(&e);
}
} // namespace

void TouchRelay::Tap(Vector2 p)
{
    // Finger events count from the top left, as fractions of the window.
    const float x = Screen::width() > 0 ? p.x / static_cast<float>(Screen::width()) : 0.0f;
    const float y = Screen::height() > 0 ? 1.0f - p.y / static_cast<float>(Screen::height()) : 0.0f;
    PushFinger(SDL_FINGERDOWN, x, y);
    PushFinger(SDL_FINGERUP, x, y);
}

} // namespace Engine
