/*
 * Drains SDL's event queue and passes what the engine uses to Input and Application. Mouse and
 * touch share one pointer: positions go through ToScreen, and two file-level variables remember
 * which finger or button press is being followed, so that a release is forwarded only for a press
 * that was. Pointer and key events wait in Input until its next BeginFrame, while quit and focus
 * changes reach Application at once.
 */
#include "engine/input/SdlInput.h"

#include "engine/input/Input.h"
#include "engine/scene/Application.h"

#include <SDL.h>

namespace Engine {

namespace {
// The finger that drives the pointer, or -1 while none does.
SDL_FingerID primaryFinger = -1;
// Set between a forwarded left press and its release; a release without it is dropped.
bool mouseDown = false;

// Mouse positions come in window units, touch positions as fractions from 0 to 1 (normalized),
// both from the top left. In an 800x600 window with a 1600x1200 drawable, mouse (100, 50) scales
// by 2 and flips to (200, 1100); touch (0.5, 0.5) first becomes (400, 300), then (800, 600).
Vector2 ToScreen(SDL_Window* window, float x, float y, bool normalized)
{
    int ww = 1, wh = 1, dw = 1, dh = 1;
    if (window) {
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        // Without a usable drawable size, window units are taken as pixels.
        if (dw <= 0 || dh <= 0) {
            dw = ww;
            dh = wh;
        }
    }
    if (normalized) {
        x *= ww;
        y *= wh;
    }
    float sx = static_cast<float>(dw) / ww, sy = static_cast<float>(dh) / wh;
    return {x * sx, dh - y * sy};
}

bool IsFullscreenToggle(const SDL_Keysym& key)
{
    if (key.sym == SDLK_F11) return true;
    return (key.mod & KMOD_ALT) && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER);
}

void ToggleFullscreen(SDL_Window* window)
{
    if (!window) return;
    // The desktop fullscreen flag contains the SDL_WINDOW_FULLSCREEN bit, so this test recognises
    // both fullscreen modes.
    bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// A click into the window is a tap even while another window has the focus (the click-through hint), and
// it brings the focus along, as a window manager does on a click; without one (a bare X server) the game
// would otherwise go on at the unfocused frame rate.
void TakeFocusOnClick(SDL_Window* window)
{
#ifndef __EMSCRIPTEN__
    if (window && !(SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS)) SDL_SetWindowInputFocus(window);
#else
    (void)window;
#endif
}

KeyCode MapKey(SDL_Keycode key)
{
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_F1: return KeyCode::F1;
    case SDLK_F2: return KeyCode::F2;
    case SDLK_F3: return KeyCode::F3;
    default: return KeyCode::None;
    }
}
} // namespace

void SdlInput::Pump(SDL_Window* window)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: Application::Quit(); break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events under this id. The finger cases handle
            // them, so letting these through would deliver one touch twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            TakeFocusOnClick(window);
            mouseDown = true;
            Input::InjectPointerDown(ToScreen(window, e.button.x, e.button.y, false));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown) break;
            mouseDown = false;
            Input::InjectPointerUp(ToScreen(window, e.button.x, e.button.y, false));
            break;
        case SDL_MOUSEMOTION:
            // Motion is forwarded with no button held too, so the pointer position follows a
            // hovering mouse.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Input::InjectPointerMove(ToScreen(window, e.motion.x, e.motion.y, false));
            break;
        case SDL_FINGERDOWN:
            if (primaryFinger != -1) break; // only the first touch is the pointer
            primaryFinger = e.tfinger.fingerId;
            Input::InjectPointerDown(ToScreen(window, e.tfinger.x, e.tfinger.y, true));
            break;
        case SDL_FINGERMOTION:
            if (e.tfinger.fingerId == primaryFinger)
                Input::InjectPointerMove(ToScreen(window, e.tfinger.x, e.tfinger.y, true));
            break;
        case SDL_FINGERUP:
            if (e.tfinger.fingerId != primaryFinger) break;
            // A finger still resting on the screen does not take over: its id does not match, so
            // its motion stays ignored. The next finger to land becomes the pointer.
            primaryFinger = -1;
            Input::InjectPointerUp(ToScreen(window, e.tfinger.x, e.tfinger.y, true));
            break;
        case SDL_KEYDOWN:
            // A held shortcut repeats; the window switches once per press.
            if (IsFullscreenToggle(e.key.keysym)) {
                if (!e.key.repeat) ToggleFullscreen(window);
                break;
            }
            // Input ignores repeats for a held key anyway, but its observer would see each of
            // them. The toggle test above comes first, so Alt+Enter does not also arrive as
            // Return.
            if (!e.key.repeat && MapKey(e.key.keysym.sym) != KeyCode::None)
                Input::InjectKeyDown(MapKey(e.key.keysym.sym));
            break;
        case SDL_KEYUP:
            if (MapKey(e.key.keysym.sym) != KeyCode::None) Input::InjectKeyUp(MapKey(e.key.keysym.sym));
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Application::SetFocus(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Application::SetFocus(false);
            // A window manager may minimise without taking the focus first.
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) Application::SetFocus(false);
            break;
        // Mobile systems report leaving and returning to the app with these events; they are
        // treated like window focus.
        case SDL_APP_WILLENTERBACKGROUND: Application::SetFocus(false); break;
        case SDL_APP_DIDENTERFOREGROUND: Application::SetFocus(true); break;
        default: break;
        }
    }
}

} // namespace Engine
