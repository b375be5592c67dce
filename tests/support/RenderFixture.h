#pragma once

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Window.h"
#include "tests/support/HeadlessFixture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Engine::Testing {

struct Pixel
{
    int r, g, b;
};
inline std::ostream& operator<<(std::ostream& os, Pixel p)
{
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

/// A test that draws: one hidden window of WIDTH x HEIGHT per suite (skipped without a display or GL 3.3
/// context), a renderer per test, and the pixels of the last frame. Set SUDSFIRE_RENDER_SNAPSHOTS to a
/// folder to keep what the tests draw as PNG files.
template <int WIDTH, int HEIGHT, class Base = HeadlessFixture>
class RenderFixture : public Base
{
protected:
    static void SetUpTestSuite()
    {
        WindowSettings settings;
        settings.hidden = true;
        settings.width = WIDTH;
        settings.height = HEIGHT;
        window = Window::Open(settings);
    }
    static void TearDownTestSuite() { window.reset(); }

    void SetUp() override
    {
        Base::SetUp();
        if (!window) GTEST_SKIP() << "no display or GL 3.3 context";
        Screen::Override(WIDTH, HEIGHT);
        renderer = std::make_unique<ForwardRenderer>();
    }
    void TearDown() override
    {
        ForwardRenderer::SetCanvasDraw(nullptr);
        renderer.reset();
        Base::TearDown();
    }

    /// Renders a frame and reads it back; `snapshotName` names the PNG kept for a look.
    void Render(const char* snapshotName)
    {
        renderer->RenderFrame(false);
        pixels = renderer->ReadFramePixels(frameWidth, frameHeight);
        ASSERT_EQ(frameWidth, WIDTH);
        ASSERT_EQ(frameHeight, HEIGHT);
        if (const char* dir = std::getenv("SUDSFIRE_RENDER_SNAPSHOTS"))
            renderer->CaptureScreenshot(std::string(dir) + "/" + snapshotName + ".png");
    }
    /// Screen pixel (origin bottom left).
    Pixel At(int x, int y) const
    {
        size_t i = (static_cast<size_t>(frameHeight - 1 - y) * frameWidth + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    Pixel Centre() const { return At(frameWidth / 2, frameHeight / 2); }
    /// How many pixels within `radius` of a world point's place on the main camera's screen pass `test`.
    template <class Test> int CountNear(Vector3 world, int radius, Test test) const
    {
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        int n = 0;
        for (int y = std::max(0, int(s.y) - radius); y <= std::min(HEIGHT - 1, int(s.y) + radius); ++y)
            for (int x = std::max(0, int(s.x) - radius); x <= std::min(WIDTH - 1, int(s.x) + radius); ++x)
                if (test(At(x, y))) ++n;
        return n;
    }

    static inline std::unique_ptr<Window> window;
    std::unique_ptr<ForwardRenderer> renderer;
    std::vector<uint8_t> pixels;
    int frameWidth = 0, frameHeight = 0;
};

} // namespace Engine::Testing
