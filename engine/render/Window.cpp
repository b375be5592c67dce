#include "engine/render/Window.h"

#include "engine/base/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/internal/GLDevice.h"

#include "engine/scene/Application.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace Engine {

namespace {
Window* openWindow = nullptr;
Window::DisplayLostHandler displayLostHandler = nullptr;
std::atomic<bool> lostDisplay{false};

// Xlib's I/O error handler: the connection to the X server is gone. Xlib calls exit() when it returns.
int OnDisplayConnectionLost(void*)
{
    // The teardown touched the dead display again: the quit path already ran as far as it could.
    if (lostDisplay.exchange(true)) std::_Exit(1);
    Log::Error(
        "[Render]: the connection to the display is lost: saving and quitting as if the window closed");
    if (displayLostHandler) displayLostHandler();
    Application::QuitNow();
    Application::Reset();
    std::_Exit(1);
}

// SDL loads the X library itself; the handler is set through the copy it loaded, if it is the X11 driver.
void WatchDisplayConnection(const char* driver)
{
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (!driver || SDL_strcmp(driver, "x11") != 0) return;
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler")))
        set(&OnDisplayConnectionLost);
    dlclose(x11);
#else
    (void)driver;
#endif
}

void LogHeadless(const std::string& reason)
{
    Log::Warning("[Render]: running headless (" + reason + ")");
}

// SDL falls back to these when no display opens; a window on them is never seen.
bool ShowsNothing(const char* driver)
{
    if (!driver) return true;
    std::string name = driver;
    return name == "offscreen" || name == "dummy";
}

bool ChosenExplicitly(const char* driver)
{
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    return wanted && driver && SDL_strcasecmp(wanted, driver) == 0;
}
} // namespace

DesktopRect Window::PlaceOnDisplay(DesktopRect usable, int width, int height, WindowBorders borders)
{
    const int roomWidth = usable.width - borders.left - borders.right;
    const int roomHeight = usable.height - borders.top - borders.bottom;
    if (width <= 0 || height <= 0 || roomWidth <= 0 || roomHeight <= 0)
        return {usable.x, usable.y, std::max(width, 1), std::max(height, 1)};
    const double aspect = static_cast<double>(width) / height;
    int h = std::min(static_cast<int>(usable.height * DISPLAY_HEIGHT_SHARE), roomHeight);
    int w = static_cast<int>(std::lround(h * aspect));
    if (w > roomWidth) {
        w = roomWidth;
        h = std::min(static_cast<int>(std::lround(w / aspect)), roomHeight);
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    return {usable.x + borders.left + (roomWidth - w) / 2, usable.y + borders.top + (roomHeight - h) / 2, w,
            h};
}

namespace {

// The usable area of the first display (the primary one): SDL leaves out the panels and docks that the
// window manager announces. None when SDL cannot say, and in a browser.
std::optional<DesktopRect> UsableArea()
{
#ifdef __EMSCRIPTEN__
    // The page sizes the canvas.
    return std::nullopt;
#else
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) return std::nullopt;
    return DesktopRect{r.x, r.y, r.w, r.h};
#endif
}

} // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings)
{
    if (openWindow) {
        Log::Error("[Render]: a window is already open; close it before opening another");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LogHeadless(std::string("no display: ") + SDL_GetError());
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!settings.hidden && ShowsNothing(driver) && !ChosenExplicitly(driver)) {
        LogHeadless(std::string("no display: SDL fell back to its '") + (driver ? driver : "?") +
                    "' video driver, which shows nothing");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    WatchDisplayConnection(driver);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, settings.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        settings.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    // Anti-aliasing happens in the renderer's own multisampled target, so the window needs no samples.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // A click into the window while another has the focus is a tap, not only the click that focuses it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A hidden window draws at exactly the asked size (screenshots, render tests); a shown one fits the
    // display, which may be shorter than the asked height.
    DesktopRect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width, settings.height};
    const std::optional<DesktopRect> usable = settings.hidden ? std::nullopt : UsableArea();
    if (usable) place = PlaceOnDisplay(*usable, settings.width, settings.height);
    SDL_Window* window =
        SDL_CreateWindow(settings.title.c_str(), place.x, place.y, place.width, place.height, flags);
    if (!window) {
        LogHeadless(std::string("no window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        LogHeadless(
            std::string(settings.gles ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 core context: ") +
            SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    int needed = epoxy_is_desktop_gl() ? 33 : 30;
    if (epoxy_gl_version() < needed) {
        LogHeadless("OpenGL " + std::to_string(epoxy_gl_version()) + " is older than " +
                    std::to_string(needed));
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Late swap tearing when supported, plain vsync otherwise; a failure only costs smoothness.
    if (settings.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }

    // The frame is known once the window manager has framed the window; when it says, the frame fits too.
    WindowBorders frame;
    if (usable &&
        SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0 &&
        (frame.top > 0 || frame.left > 0 || frame.bottom > 0 || frame.right > 0)) {
        DesktopRect framed = PlaceOnDisplay(*usable, settings.width, settings.height, frame);
        if (!(framed == place)) {
            SDL_SetWindowSize(window, framed.width, framed.height);
            SDL_SetWindowPosition(window, framed.x, framed.y);
        }
    }
    if (usable)
        Log::Info("[Render]: window at " + std::to_string(place.x) + "," + std::to_string(place.y) + ", " +
                  std::to_string(place.width) + " x " + std::to_string(place.height) +
                  " points on a usable " + std::to_string(usable->width) + " x " +
                  std::to_string(usable->height) + " display");

    std::unique_ptr<Window> result(new Window());
    result->window_ = window;
    result->context_ = context;
    openWindow = result.get();
    Internal::GLDevice::OnContextCreated();
    float ddpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0) {
        Screen::SetDpi(ddpi);
    }
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 && mode.refresh_rate > 0) {
        Screen::SetRefreshRateRatio(RefreshRate{mode.refresh_rate, 1});
    }
    Screen::ApplySleepTimeout();
    result->Refresh();
    Log::Info(std::string("[Render]: OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
              " on " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return result;
}

Window* Window::current()
{
    return openWindow;
}

Window::~Window()
{
    Internal::GLDevice::OnContextDestroyed();
    // With the display gone every one of these would talk to it again.
    if (!lostDisplay) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (openWindow == this) openWindow = nullptr;
}

void Window::SetDisplayLostHandler(DisplayLostHandler handler)
{
    displayLostHandler = handler;
}

bool Window::displayLost()
{
    return lostDisplay;
}

void Window::Refresh()
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    if (w <= 0 || h <= 0) return; // minimised: keep the last size
    if (w != drawableWidth_ || h != drawableHeight_) {
        drawableWidth_ = w;
        drawableHeight_ = h;
        Screen::SetSize(w, h);
    }
}

void Window::SwapBuffers()
{
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

void Window::SetTitle(const std::string& title)
{
    SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str());
}

int Window::refreshRate() const
{
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(window_));
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

bool Window::vsync() const
{
    return SDL_GL_GetSwapInterval() != 0;
}

bool Window::isFullscreen() const
{
    return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window_)) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool Window::SetFullscreen(bool fullscreen)
{
    if (SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_),
                                fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("[Render]: cannot change fullscreen: ") + SDL_GetError());
        return false;
    }
    Refresh();
    return true;
}

} // namespace Engine
