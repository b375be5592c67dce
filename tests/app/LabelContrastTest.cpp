// Every label the menu, the game page and the complete page draw reads against what is round it: the game is
// played to each page in every environment the levels use, at a phone's two sizes and in a landscape window,
// and each label's glyph pixels are compared with the pixels just outside its strokes (relative luminance, as
// for text on the web), which must be at least 4.5:1. SUDSFIRE_RENDER_SNAPSHOTS keeps the frames as PNG.
#include "app/BuildList.h"
#include "core/ads/AdsManager.h"
#include "core/save/SaveController.h"
#include "core/save/SimpleSaveObjects.h"
#include "core/startup/GameLoading.h"
#include "core/tween/Tween.h"
#include "engine/content/Assets.h"
#include "engine/physics/Physics.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Screen.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/Text.h"
#include "game/level/LevelController.h"
#include "game/level/LevelsDatabase.h"
#include "game/player/PlayerController.h"
#include "game/session/GameController.h"
#include "tests/integration/ConsentedStart.h"
#include "tests/support/HeadlessFixture.h"
#include "ui/framework/UIController.h"
#include "ui/pages/UIGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

constexpr float MINIMUM_CONTRAST = 4.5f;
// The share of the pixels round a label's strokes that may be below the mark (stray particles, corners).
constexpr float WORST_SHARE = 0.1f;

struct ScreenSize
{
    int width, height;
};
const ScreenSize SIZES[] = {{540, 960}, {1080, 1920}, {1280, 720}};

/// A frame read back, with the origin at the bottom left.
struct Frame
{
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    const uint8_t* At(int x, int y) const
    {
        return &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    }
};

float Linear(uint8_t channel)
{
    float c = channel / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float Luminance(const uint8_t* p)
{
    return 0.2126f * Linear(p[0]) + 0.7152f * Linear(p[1]) + 0.0722f * Linear(p[2]);
}
float Contrast(float a, float b)
{
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

struct Measure
{
    std::string label;
    float contrast = 0; // what all but the worst WORST_SHARE of the pixels round the strokes reach
    int strokes = 0;    // glyph pixels found
};

class LabelContrastTest : public Engine::Testing::HeadlessFixture
{
protected:
    void TearDown() override
    {
        Application::QuitNow();
        ForwardRenderer::Uninstall();
        Application::Reset();
        window.reset();
        Application::headless = true;
        HeadlessFixture::TearDown();
        Assets::UnloadAll();
    }

    /// The game in a hidden window of the given size, from its first scene; its loading screen is checked on
    /// the way to the main menu.
    bool Start(ScreenSize size)
    {
        Application::Reset();
        Assets::UnloadAll();
        WindowSettings settings;
        settings.hidden = true;
        settings.width = size.width;
        settings.height = size.height;
        window = Window::Open(settings);
        if (!window) return false;
        Screen::Override(size.width, size.height);
        Application::headless = false;
        ForwardRenderer::Install();
        // Frames are stepped without drawing; the checks draw what they look at.
        Application::headless = true;
        LoadConsented();
        StepSeconds(0.5f);
        CheckPage("loading", "start-up", size);
        return WaitForMenu();
    }

    bool WaitForMenu()
    {
        return StepToMenu([this](int n) { StepFrames(n); }, [this](float s) { StepSeconds(s); });
    }

    /// The first level (from 0) of every environment the levels use, in the levels' order.
    static std::vector<std::pair<int, std::string>> EnvironmentLevels()
    {
        std::vector<std::pair<int, std::string>> found;
        std::vector<const EnvironmentData*> seen;
        const LevelsDatabase* database = LevelController::instance->levelsDatabase;
        for (int i = 0; database && i < static_cast<int>(database->Levels().size()); ++i) {
            const EnvironmentData* environment = database->Levels()[i].Environment();
            if (std::find(seen.begin(), seen.end(), environment) != seen.end()) continue;
            seen.push_back(environment);
            found.emplace_back(i, environment ? Assets::NameOf(environment) : std::string("none"));
        }
        return found;
    }

    Frame Render() const
    {
        Frame f;
        ForwardRenderer* renderer = ForwardRenderer::instance();
        renderer->RenderFrame(false);
        f.rgba = renderer->ReadFramePixels(f.width, f.height);
        return f;
    }

    static void Snapshot(const std::string& name)
    {
        if (const char* dir = std::getenv("SUDSFIRE_RENDER_SNAPSHOTS"))
            ForwardRenderer::instance()->CaptureScreenshot(std::string(dir) + "/" + name + ".png");
    }

    /// The labels drawn now, well visible and with something to read; `covered` gets those that a widget
    /// drawn later lies over (flying coins, or widgets that overlap in a layout), which are left out.
    static std::vector<Text*> DrawnLabels(std::vector<std::string>& covered)
    {
        std::vector<CanvasElement> elements;
        CanvasSystem::Collect(elements);
        const float screenArea = static_cast<float>(Screen::width()) * Screen::height();
        std::vector<Text*> labels;
        for (size_t i = 0; i < elements.size(); ++i) {
            const CanvasElement& e = elements[i];
            auto* text = dynamic_cast<Text*>(e.graphic);
            if (!text || e.alpha * text->color.a < 0.5f) continue;
            if (text->text.find_first_not_of(" \n") == std::string::npos) continue;
            Rect r = text->rectTransform()->worldRect();
            if (r.xMax() < 0 || r.yMax() < 0 || r.x > Screen::width() || r.y > Screen::height()) continue;
            std::string over;
            for (size_t j = i + 1; j < elements.size() && over.empty(); ++j) {
                const CanvasElement& above = elements[j];
                if (dynamic_cast<Text*>(above.graphic) || above.alpha * above.graphic->color.a < 0.3f)
                    continue;
                Rect a = above.graphic->rectTransform()->worldRect();
                if (a.width * a.height > 0.6f * screenArea) continue;
                float w = std::min(r.xMax(), a.xMax()) - std::max(r.x, a.x);
                float h = std::min(r.yMax(), a.yMax()) - std::max(r.y, a.y);
                if (w > 0 && h > 0 && w * h > 0.05f * r.width * r.height)
                    over = above.graphic->gameObject()->name;
            }
            if (!over.empty()) {
                covered.push_back(text->gameObject()->name + " \"" + text->text + "\" under " + over);
                continue;
            }
            labels.push_back(text);
        }
        return labels;
    }

    /// Compares the label's strokes (found in `keyed`, where the label has a far-off colour) with the pixels
    /// just outside them.
    static Measure MeasureLabel(const Text& text, const Frame& shown, const Frame& keyed)
    {
        Measure m;
        m.label = text.gameObject()->name + " \"" + text.text + "\"";
        const Rect rect = text.rectTransform()->worldRect();
        const float fontPixels = text.fontSize * PixelScale(text);
        const float ring = std::max(2.0f, 0.06f * fontPixels);
        const int pad = static_cast<int>(std::ceil(0.6f * fontPixels + ring + 2));
        const int x0 = std::max(0, static_cast<int>(rect.x) - pad);
        const int y0 = std::max(0, static_cast<int>(rect.y) - pad);
        const int x1 = std::min(shown.width - 1, static_cast<int>(rect.xMax()) + pad);
        const int y1 = std::min(shown.height - 1, static_cast<int>(rect.yMax()) + pad);
        if (x1 <= x0 || y1 <= y0) return m;
        const int w = x1 - x0 + 1, h = y1 - y0 + 1;

        // How much of the label's own colour each pixel holds, 0..1.
        std::vector<float> cover(static_cast<size_t>(w) * h, 0.0f);
        float most = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* a = shown.At(x0 + x, y0 + y);
                const uint8_t* b = keyed.At(x0 + x, y0 + y);
                float d =
                    std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])}) / 255.0f;
                cover[static_cast<size_t>(y) * w + x] = d;
                most = std::max(most, d);
            }
        if (most < 0.2f) return m;
        for (float& c : cover)
            c /= most;

        std::vector<float> strokeLum;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (cover[static_cast<size_t>(y) * w + x] >= 0.9f)
                    strokeLum.push_back(Luminance(shown.At(x0 + x, y0 + y)));
        m.strokes = static_cast<int>(strokeLum.size());
        if (strokeLum.empty()) return m;
        std::nth_element(strokeLum.begin(), strokeLum.begin() + strokeLum.size() / 2, strokeLum.end());
        const float textLum = strokeLum[strokeLum.size() / 2];

        // The pixels from just past the strokes' anti-aliased edge out to `ring`.
        const int reach = static_cast<int>(std::ceil(ring));
        std::vector<float> contrasts;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (cover[static_cast<size_t>(y) * w + x] > 0.1f) continue;
                float nearest = 1e9f;
                for (int dy = -reach; dy <= reach; ++dy)
                    for (int dx = -reach; dx <= reach; ++dx) {
                        int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                        if (cover[static_cast<size_t>(sy) * w + sx] < 0.5f) continue;
                        nearest = std::min(nearest, std::sqrt(static_cast<float>(dx * dx + dy * dy)));
                    }
                if (nearest <= 1.5f || nearest > ring) continue;
                contrasts.push_back(Contrast(textLum, Luminance(shown.At(x0 + x, y0 + y))));
            }
        if (contrasts.empty()) return m;
        const size_t worst = static_cast<size_t>(contrasts.size() * WORST_SHARE);
        std::nth_element(contrasts.begin(), contrasts.begin() + worst, contrasts.end());
        m.contrast = contrasts[worst];
        return m;
    }

    /// Screen pixels to the label's local unit.
    static float PixelScale(const Text& text)
    {
        return text.rectTransform()->worldRect().height / std::max(text.rectTransform()->rect().height, 1.0f);
    }
    /// Where the label's pixels and those round them can be.
    static Rect Around(const Text& text)
    {
        Rect r = text.rectTransform()->worldRect();
        float grow = 0.7f * text.fontSize * PixelScale(text) + 4;
        return Rect(r.x - grow, r.y - grow, r.width + 2 * grow, r.height + 2 * grow);
    }
    static bool Overlap(const Rect& a, const Rect& b)
    {
        return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
    }

    void CheckPage(const std::string& page, const std::string& environment, ScreenSize size)
    {
        char tag[64];
        std::snprintf(tag, sizeof(tag), "%dx%d", size.width, size.height);
        std::string where = page + " in " + environment + " at " + tag;
        Frame shown = Render();
        std::string name = page + "_" + environment.substr(environment.find_last_of('/') + 1) + "_" + tag;
        Snapshot(name);
        std::vector<std::string> covered;
        std::vector<Text*> labels = DrawnLabels(covered);
        EXPECT_FALSE(labels.empty()) << where;
        for (const std::string& c : covered)
            std::printf("%-46s %s: not measured\n", where.c_str(), c.c_str());
        // Labels are recoloured in groups that lie apart, one frame a group.
        std::vector<bool> done(labels.size(), false);
        for (size_t first = 0; first < labels.size(); ++first) {
            if (done[first]) continue;
            std::vector<size_t> group;
            for (size_t i = first; i < labels.size(); ++i) {
                if (done[i]) continue;
                bool apart = true;
                for (size_t j : group)
                    apart = apart && !Overlap(Around(*labels[i]), Around(*labels[j]));
                if (apart) group.push_back(i);
            }
            std::vector<Color> colours;
            for (size_t i : group) {
                Color c = labels[i]->color;
                colours.push_back(c);
                const bool light = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b > 0.4f;
                labels[i]->color = light ? Color(0, 0, 0, c.a) : Color(1, 1, 1, c.a);
            }
            Frame keyed = Render();
            for (size_t k = 0; k < group.size(); ++k) {
                labels[group[k]]->color = colours[k];
                done[group[k]] = true;
            }
            for (size_t i : group) {
                Measure m = MeasureLabel(*labels[i], shown, keyed);
                std::printf("%-46s %-32s %6.2f:1 (%d px)\n", where.c_str(), m.label.c_str(), m.contrast,
                            m.strokes);
                if (m.strokes == 0) continue; // nothing of it on the screen
                EXPECT_GE(m.contrast, MINIMUM_CONTRAST) << m.label << " on the " << where;
            }
        }
    }

    std::unique_ptr<Window> window;
};

TEST_F(LabelContrastTest, EveryLabelOfTheMenuGameAndCompletePagesReadsInEveryEnvironment)
{
    for (ScreenSize size : SIZES) {
        if (!Start(size)) {
            if (!window) GTEST_SKIP() << "no display or GL 3.3 context";
            FAIL() << "the game did not reach its menu";
        }
        for (const auto& [level, environment] : EnvironmentLevels()) {
            GameController::SetLevelIndex(level);
            GameController::ReloadGame();
            ASSERT_TRUE(WaitForMenu()) << environment;
            CheckPage("menu", environment, size);

            GameController::OnTapToShoot();
            // No enemy may end the visit early.
            if (PlayerController* player = PlayerController::GetPlayer()) player->isActive = false;
            StepSeconds(1.0f);
            if (UIGame* game = UIController::GamePage()) game->ShowCongratulationText();
            StepSeconds(0.4f);
            CheckPage("game", environment, size);

            GameController::LevelComplete();
            // Counted up, the coins in, the continue button out.
            StepSeconds(4.5f);
            CheckPage("complete", environment, size);
        }
        Application::QuitNow();
        ForwardRenderer::Uninstall();
        Application::Reset();
        window.reset();
    }
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
