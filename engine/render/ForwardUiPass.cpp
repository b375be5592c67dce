/*
 * Draws the canvas and an optional frame-rate line over the screen framebuffer, with depth testing
 * off so that later quads cover earlier ones. DrawCanvasPass opens the canvas, lets the installed
 * callback fill it, adds the readout on top, closes it and then takes its counts into the frame's
 * statistics. DrawCanvasVertices is the GL end: it uploads one list of triangles and draws it with
 * one texture and an optional clip.
 */
#include "engine/render/ForwardRenderer.h"

#include "engine/render/internal/CanvasGpu.h"
#include "engine/render/internal/ForwardGpu.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstdio>

// The UI canvas and the frame-rate overlay over the screen, and the canvas batch's GL side.

namespace Engine {

using namespace Internal;

void ForwardRenderer::DrawCanvasPass()
{
    Gpu& g = *gpu_;
    int w = g.targetWidth, h = g.targetHeight;
    glBindFramebuffer(GL_FRAMEBUFFER, g.screenFbo());
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque screen stays opaque: source alpha 0.5 over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    canvas_.Begin(w, h, true);
    if (const CanvasDraw& draw = canvasDraw()) draw(canvas_);
    // A clip the callback left set would otherwise cut off the readout.
    canvas_.ClearClipRect();
    if (showFps) {
        char text[64];
        // Time and draw count come from the previous frame, as this frame's are not complete yet.
        std::snprintf(text, sizeof text, "%.0f fps  %.2f ms  %d draws", fpsSmoothed_,
                      previousStats_.cpuMilliseconds, previousStats_.drawCalls);
        // A quad takes 64 bytes, four vertices of 16, so there is room for 270 quads.
        static char buffer[64 * 270];
        int quads = stb_easy_font_print(0, 0, text, nullptr, buffer, sizeof buffer);
        // Text grows with the screen but never below 2: a height of 1080 gives 2.25, and 960 or
        // less gives 2.
        float scale = std::max(2.0f, h / 480.0f);
        float left = 8, top = static_cast<float>(h) - 8;
        float width = stb_easy_font_width(text) * scale;
        canvas_.DrawQuad(nullptr, Rect(left - 4, top - 14 * scale, width + 8, 14 * scale + 4),
                         Color(0, 0, 0, 0.55f));
        for (int q = 0; q < quads; ++q) {
            const float* v = reinterpret_cast<const float*>(buffer + q * 64);
            Vector2 corners[4];
            // stb_easy_font gives four corners per quad, y down; each vertex is 16 bytes.
            const int order[4] = {3, 2, 1, 0};
            // The canvas has y up, so the font's corners are taken in reverse: bottom left, bottom
            // right, top right, top left, which matches uvs.
            for (int k = 0; k < 4; ++k) {
                const float* p = v + order[k] * 4;
                corners[k] = Vector2(left + p[0] * scale, top - 2 * scale - p[1] * scale);
            }
            const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            canvas_.DrawQuad(nullptr, corners, uvs, Color(1, 1, 0.6f, 1));
        }
    }
    canvas_.End();
    stats_.canvasQuads = canvas_.quadCount();
    stats_.drawCalls += canvas_.drawCalls();
    glDisable(GL_BLEND);
}

namespace Internal {
uint32_t WhiteTexture()
{
    return Texture2D::white()->GetNativeTexture();
}

void DrawCanvasVertices(const std::vector<CanvasBatch::Vertex>& vertices, uint32_t texture, bool clip,
                        Rect clipRect, int width, int height)
{
    // Does nothing without a renderer or a GL device; the test has to come before the dereference
    // below.
    if (!ActiveGpu() || !GLDevice::available()) return;
    auto& g = *ActiveGpu();
    glUseProgram(g.canvas);
    glUniform2f(g.canvasScreenSize, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(g.canvasMainTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (clip) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(std::floor(clipRect.x)), static_cast<GLint>(std::floor(clipRect.y)),
                  static_cast<GLsizei>(std::ceil(clipRect.width)),
                  static_cast<GLsizei>(std::ceil(clipRect.height)));
    }
    glBindVertexArray(g.canvasVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.canvasVertices);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(CanvasBatch::Vertex), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glBindVertexArray(0);
    // Switched off again so that the clip does not reach the next draw.
    if (clip) glDisable(GL_SCISSOR_TEST);
}
} // namespace Internal

} // namespace Engine
