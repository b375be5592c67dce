/*
 * Opens an SDL window with a GL context and publishes its drawable size, dpi and refresh rate to
 * `Screen`. Open works in stages (video subsystem, window, context, version check), and a stage
 * that fails logs why, undoes the earlier ones in reverse and returns null. On success the new
 * object is recorded in a file-wide pointer, which blocks a second Open until the destructor
 * clears it. GLDevice is told when the context appears and before it goes, so GPU code can tell
 * whether its GL names are still usable.
 */
#include "engine/render/Window.h"

#include "engine/base/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/internal/GLDevice.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace Engine {

namespace {
// Not an owner: the caller of Open holds the unique_ptr, and the destructor resets this.
Window* openWindow = nullptr;

void LogHeadless(const std::string& reason)
{
    Log::Warning("[Render]: running headless (" + reason + ")");
}
} // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings)
{
    // A second window is a caller's mistake, not a missing display, so this logs an error instead
    // of the headless warning.
    if (openWindow) {
        Log::Error("[Render]: a window is already open; close it before opening another");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LogHeadless(std::string("no display: ") + SDL_GetError());
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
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
    SDL_Window* window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
    if (!window) {
        // SDL_GetError is read before the cleanup calls, which could replace the message.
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
    // SDL leaves the new context current, which these epoxy queries need. The version is major
    // times 10 plus minor, so desktop 3.2 gives 32 and fails against 33.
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

    std::unique_ptr<Window> result(new Window());
    result->window_ = window;
    result->context_ = context;
    openWindow = result.get();
    // Needs the current context; it also starts a new generation, so GL names from an earlier
    // window count as stale.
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
    // The stored size starts at 0 x 0, so the first positive size always reaches `Screen`.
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
    // Comes before the context is deleted, so GLDevice already reports it unavailable while the
    // teardown runs. The window goes after its context, and the video subsystem last.
    Internal::GLDevice::OnContextDestroyed();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (openWindow == this) openWindow = nullptr;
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

} // namespace Engine
