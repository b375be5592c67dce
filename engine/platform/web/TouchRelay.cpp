#include "engine/platform/TouchRelay.h"

#include "engine/platform/Screen.h"

#include <emscripten.h>

// The page turns the drawable pixel into a CSS position on the canvas and queues it; a test harness sends
// it as a touch screen event, which comes back through SDL's touch handling like a finger's.
EM_JS(void, SudsfireRequestTouch, (float x, float y, int width, int height), {
    if (window.SudsfireShell) SudsfireShell.RequestTouch(x, y, width, height);
});

namespace Engine {

void TouchRelay::Tap(Vector2 p) { SudsfireRequestTouch(p.x, p.y, Screen::width(), Screen::height()); }

} // namespace Engine
