#pragma once

#include "engine/base/Vector.h"

namespace Engine {

/// Asks the platform to make a tap as its touch screen would, so that it comes back through the window's
/// own event path (and, in the browser, through the page's touch events). Bots use it to prove that a
/// real finger works; everything else taps through `Input`.
class TouchRelay
{
public:
    /// One finger down and up at a screen pixel (origin bottom left). Desktop queues SDL finger events
    /// for the next pump; the browser build asks the page, whose test harness sends the touch.
    static void Tap(Vector2 screenPoint);
};

} // namespace Engine
