/*
 * Finishes a frame and makes its pixels available to the CPU. ResolveFrame leaves the finished
 * picture in resolveFbo and may copy it to the window. ReadFramePixels reads that same framebuffer
 * back and turns it the right way up, and CaptureScreenshot encodes the result as a PNG. Reading
 * therefore works only after a frame has been resolved, but does not need it to have been
 * presented.
 */
#include "engine/render/ForwardRenderer.h"

#include "engine/base/Log.h"
#include "engine/render/Window.h"
#include "engine/render/internal/ForwardGpu.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstring>

// After the passes: the multisampled frame resolved, shown on the window, read back for screenshots.

namespace Engine {

using namespace Internal;

void ForwardRenderer::ResolveFrame(bool present)
{
    Gpu& g = *gpu_;
    // Resolving samples requires source and destination rectangles of the same size, so any
    // scaling waits for the second blit. Without a multisampled target this step is skipped and
    // resolveFbo is used as it stands.
    if (g.msaaFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolveFbo);
        glBlitFramebuffer(0, 0, g.targetWidth, g.targetHeight, 0, 0, g.targetWidth, g.targetHeight,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    g.frameDrawn = true;
    Window* window = Window::current();
    if (present && window) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The window's drawable size can differ from the target's, so this copy may scale, hence
        // the linear filter.
        glBlitFramebuffer(0, 0, g.targetWidth, g.targetHeight, 0, 0, window->drawableWidth(),
                          window->drawableHeight(), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<uint8_t> ForwardRenderer::ReadFramePixels(int& width, int& height) const
{
    // Set first so that the early return below reports 0 x 0 along with the empty vector.
    width = height = 0;
    const Gpu& g = *gpu_;
    if (!Internal::GLDevice::available() || !g.ok || !g.frameDrawn || !g.resolveFbo) return {};
    width = g.targetWidth;
    height = g.targetHeight;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo);
    // Rows are written without padding, matching the width x 4 stride that the flip below uses.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom to top; images run top to bottom.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends towards the middle: with 5 rows, 0 and 4 then 1 and 3 change
    // places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = pixels.data() + y * row;
        uint8_t* b = pixels.data() + (height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255; // screenshots are opaque
    return pixels;
}

bool ForwardRenderer::CaptureScreenshot(const std::string& path) const
{
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = ReadFramePixels(w, h);
    if (pixels.empty()) {
        Log::Error("[Render]: no frame to write to '" + path + "' (headless, or nothing drawn yet)");
        return false;
    }
    // The last argument is the row stride in bytes, and a result of 0 means the write failed.
    if (!stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4)) {
        Log::Error("[Render]: cannot write screenshot '" + path + "'");
        return false;
    }
    Log::Info("[Render]: screenshot written to " + path);
    return true;
}

} // namespace Engine
