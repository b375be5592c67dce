#pragma once

#include <memory>
#include <string>

namespace Engine {

/// How a window is opened.
struct WindowSettings
{
    std::string title = "Sudsfire";
    /// Window points, portrait 9:16 by default. A hidden window has exactly this size; a shown one keeps its
    /// aspect and is sized to the display (Window::PlaceOnDisplay).
    int width = 540;
    int height = 960;
    bool resizable = true;
    bool vsync = true;
    /// Hidden windows still own a GL context; render tests and screenshots of headless runs use them.
    bool hidden = false;
    /// An OpenGL ES 3.0 context instead of desktop GL 3.3 core (phones; also checks the shaders' ES subset).
    bool gles = false;
};

/// A rectangle on the desktop in window points, origin top left as the window system counts.
struct DesktopRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const DesktopRect&) const = default;
};

/// The window system's frame around a window's drawable area, in window points.
struct WindowBorders
{
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

/// An SDL2 window with an OpenGL 3.3 core context, or OpenGL ES 3.0 (libepoxy loads the entry points).
///
/// Open returns none when there is no display or no usable GL context; it then logs exactly one line and the
/// caller keeps running headless. A shown window needs a real display: SDL's fallback video drivers that show
/// nothing (offscreen, dummy) count as none, unless SDL_VIDEODRIVER names them. Hidden windows may use them.
/// One window exists at a time; it keeps `Screen` up to date with its drawable size (pixels, high-DPI aware)
/// and the display's dpi.
class Window
{
public:
    /// Opens the window and makes its context current; none (with one log line) when that is not possible.
    static std::unique_ptr<Window> Open(const WindowSettings& settings = {});

    /// Share of a display's usable height that a new shown window takes.
    static constexpr float DISPLAY_HEIGHT_SHARE = 0.9f;
    /// Where a shown window of the aspect `width` : `height` goes on a display whose usable area (the
    /// desktop without its panels and docks) is `usable`, its frame `borders` round it: DISPLAY_HEIGHT_SHARE
    /// of the usable height, narrower and lower when the width or the frame asks, centred, the frame never
    /// past the usable area. An area too small for any window gives the asked size at the area's origin.
    static DesktopRect PlaceOnDisplay(DesktopRect usable, int width, int height, WindowBorders borders = {});
    /// The open window, or null when running headless.
    static Window* current();

    /// Runs when the display connection is lost (the X server went away), from inside the SDL call that
    /// found out. It must end the process and never return into the display code: the display library
    /// would exit() from there, with the scene still alive. Without a handler the application is told to
    /// quit (its quit path saves), torn down, and the process exits with 1.
    using DisplayLostHandler = void (*)();
    static void SetDisplayLostHandler(DisplayLostHandler handler);
    /// True once the display connection is lost: closing the window and SDL then skip the display calls.
    static bool displayLost();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Drawable size in pixels (differs from the window size on high-DPI displays).
    int drawableWidth() const { return drawableWidth_; }
    int drawableHeight() const { return drawableHeight_; }
    /// Re-reads the drawable size after a resize and updates `Screen`; cheap, call once per frame.
    void Refresh();
    /// Shows the frame that was drawn.
    void SwapBuffers();
    void SetTitle(const std::string& title);
    /// Refresh rate of the display the window is on, in frames per second; 0 when the display does not say.
    int refreshRate() const;
    /// Whether buffer swaps wait for the display (vsync asked for and granted).
    bool vsync() const;
    /// Whether the window covers the display (desktop fullscreen).
    bool isFullscreen() const;
    /// Covers the display without changing its mode, or returns to the window; false when SDL refuses.
    bool SetFullscreen(bool fullscreen);
    /// The SDL_Window, for the input backend.
    void* nativeHandle() const { return window_; }

private:
    Window() = default;
    void* window_ = nullptr;  // SDL_Window*
    void* context_ = nullptr; // SDL_GLContext
    int drawableWidth_ = 0;
    int drawableHeight_ = 0;
};

} // namespace Engine
