#pragma once

struct SDL_Window;

namespace Engine {

/// Feeds SDL's events to Input and Application: the first touch and the left mouse button drive the
/// primary pointer, the mouse wheel becomes Input::mouseScrollDelta, Escape (and Android's back key, AC_BACK) is the back key, window focus changes become
/// OnApplicationFocus and closing the window asks the application to quit. F11 and Alt+Enter switch the
/// window between desktop fullscreen and a window. Positions are converted to drawable pixels with the
/// origin at the bottom left.
class SdlInput
{
public:
    static void Pump(SDL_Window* window);
};

} // namespace Engine
