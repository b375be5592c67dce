// UI hot paths beside their baselines, on a store page's size (a 3-column grid of 30 cells, each with a
// background panel, a product image, a price badge with a currency icon and a price text, and a selection
// frame):
//  - layout and draw-list build of the whole page per frame vs a flat loop that writes the same cell quads
//    from precomputed rectangles (no scene graph, no text layout);
//  - the raycast of one pointer event (gather the canvases, test from the top) vs a flat scan of the same
//    targets' screen rectangles;
//  - a store cell's picture drawn from a gun's model (what loading a gun sprite costs) vs the flat drawn
//    gun icon of the same size.
#include "engine/content/Assets.h"
#include "engine/platform/Screen.h"
#include "engine/render/ModelIcon.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Engine;

namespace {

// Ten rows of three; the flat baseline's placement formula relies on the same three columns.
constexpr int CELLS = 30;
volatile double sink;

// Raw pointers into the scene, to be read before Application::Reset. The cells are in creation
// order, so cell i sits in column i % 3 and row i / 3.
struct StorePage
{
    Canvas* canvas = nullptr;
    GridLayoutGroup* grid = nullptr;
    std::vector<RectTransform*> cells;
};

// The pivot is the centre. Where the anchors span the parent, size is added to that span: a badge
// of width -40 in a 280 wide cell comes out 240 wide.
RectTransform* Child(const char* name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                     Vector2 position, Vector2 size)
{
    auto* rt = GameObject::Create(name, parent)->AddComponent<RectTransform>();
    rt->Set(anchorMin, anchorMax, {0.5f, 0.5f}, position, size);
    return rt;
}

// Starts from a reset application, so nothing of an earlier case's page remains. The objects stay
// in the scene after the return, which is why the raycast cases can ignore the result.
StorePage BuildStorePage()
{
    Application::Reset();
    Screen::Override(1080, 1920);
    StorePage page;
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<CanvasScaler>();
    page.canvas = root->AddComponent<Canvas>();
    root->AddComponent<GraphicRaycaster>();
    Sprite* panel = Assets::Get<Sprite>("sprites/roundedPanel");
    Sprite* coin = Assets::Get<Sprite>("sprites/coin");
    Sprite* lock = Assets::Get<Sprite>("sprites/lock");

    RectTransform* view = Child("Scroll", root->transform(), {0, 0}, {1, 0.7f}, {0, 0}, {0, 0});
    view->gameObject()->AddComponent<Image>()->color = Color(1, 1, 1, 0.1f);
    // Clips the grid to the view. Ten rows need 10 * 280 + 9 * 40 = 3160 units, far more than the
    // view shows, so the raycasts have clipped targets to deal with.
    view->gameObject()->AddComponent<RectMask2D>();
    RectTransform* content = Child("Grid", view, {0, 1}, {1, 1}, {0, 0}, {0, 10 / 3.0f * 40 + 3400});
    // With the pivot on the top edge, position zero lines the grid's top up with the view's top.
    // With the centre pivot from Child, half of the grid would stick out above.
    content->SetPivot({0.5f, 1});
    content->SetAnchoredPosition({0, 0});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->content = content;
    page.grid = content->gameObject()->AddComponent<GridLayoutGroup>();
    page.grid->cellSize = {280, 280};
    page.grid->spacing = {40, 40};
    page.grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    page.grid->constraintCount = 3;
    page.grid->childAlignment = TextAnchor::UpperCenter;
    for (int i = 0; i < CELLS; ++i) {
        // The position is only a placeholder, since the grid layout places the cells.
        RectTransform* cell = Child("Cell", content, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {280, 280});
        Image* background = cell->gameObject()->AddComponent<Image>();
        background->sprite = panel;
        background->type = Image::Type::Sliced;
        cell->gameObject()->AddComponent<Button>();
        Child("Product", cell, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {180, 180})
            ->gameObject()
            ->AddComponent<Image>()
            ->sprite = lock;
        RectTransform* badge = Child("Badge", cell, {0, 0}, {1, 0}, {0, 30}, {-40, 60});
        Image* badgeImage = badge->gameObject()->AddComponent<Image>();
        badgeImage->sprite = panel;
        badgeImage->type = Image::Type::Sliced;
        Child("Currency", badge, {0, 0.5f}, {0, 0.5f}, {40, 0}, {48, 48})
            ->gameObject()
            ->AddComponent<Image>()
            ->sprite = coin;
        Text* price =
            Child("Price", badge, {0, 0}, {1, 1}, {20, 0}, {-60, 0})->gameObject()->AddComponent<Text>();
        // Prices run from 100 to 3000, so the texts have three or four digits.
        price->text = std::to_string(100 * (i + 1));
        price->fontSize = 40;
        price->alignment = TextAnchor::MiddleCenter;
        Image* frame =
            Child("Selection", cell, {0, 0}, {1, 1}, {0, 0}, {8, 8})->gameObject()->AddComponent<Image>();
        frame->sprite = panel;
        frame->type = Image::Type::Sliced;
        // Only the border is drawn, so the frame doesn't cover the cell's content.
        frame->fillCenter = false;
        page.cells.push_back(cell);
    }
    // The layout has to be settled here, because the baselines read world rectangles without
    // laying the page out themselves.
    Canvas::ForceUpdateCanvases();
    return page;
}

// Weighting y double tells swapped coordinates apart: corner (1, 2) gives 5 and (2, 1) gives 4.
// The order of the quads hardly matters to the sum, so callers compare the quad count as well.
double Checksum(const UIDrawList& list)
{
    double sum = 0;
    for (const UIScreenQuad& q : list.quads)
        for (const Vector2& c : q.corners)
            sum += c.x + 2 * c.y;
    return sum;
}

void BM_StorePageLayoutAndDrawList(benchmark::State& state)
{
    StorePage page = BuildStorePage();
    UIDrawList list;
    for (auto _ : state) {
        // Nothing on the page changes between passes, so the layout is run by hand to make each
        // pass pay for it.
        page.grid->SetLayout();
        CanvasSystem::BuildDrawList(list);
        sink = static_cast<double>(list.quads.size());
    }
    state.counters["quads"] = static_cast<double>(list.quads.size());
    Application::Reset();
}

/// The same quads from flat data: each cell's quads kept relative to the cell, the cell placed by the grid
/// formula every frame, the quads moved with it (what the engine does, minus the scene graph, the anchors,
/// the canvases' walk and the text layout).
void BM_BaselineFlatQuads(benchmark::State& state)
{
    StorePage page = BuildStorePage();
    UIDrawList reference;
    CanvasSystem::BuildDrawList(reference);
    struct Owned
    {
        int cell; // -1: not in a cell
        UIScreenQuad quad;
    };
    std::vector<Owned> prepared;
    std::vector<CanvasElement> elements;
    CanvasSystem::Collect(elements);
    std::vector<Vector2> origins;
    // The lower left corner of each cell, taken while the scene still exists.
    for (RectTransform* cell : page.cells)
        origins.push_back(cell->worldRect().min());
    for (const CanvasElement& e : elements) {
        // The climb starts at the graphic's own transform, so a cell's background belongs to that
        // cell too. The view's own image meets no cell on the way up and keeps -1.
        int owner = -1;
        for (Transform* t = e.graphic->transform(); t && owner < 0; t = t->parent())
            for (int c = 0; c < CELLS; ++c)
                if (page.cells[c] == t) owner = c;
        // A separate list per element, so that its quads can be tagged with their owner.
        UIDrawList one;
        CanvasSystem::AppendQuads(e, one);
        // Each quad is a copy whose corners become relative to its cell. Quads outside the cells
        // keep their screen positions.
        for (UIScreenQuad q : one.quads) {
            if (owner >= 0)
                for (Vector2& corner : q.corners)
                    corner -= origins[owner];
            prepared.push_back({owner, q});
        }
    }
    // The top left corner of cell 0, which lies 280 above its lower left one. The loop subtracts
    // the 280 again, so cell 0 lands where it was and cell 4 lands 320 to the right and 600 below
    // this point.
    const Vector2 gridOrigin = origins[0] + Vector2(0, 280);
    // From here on the case uses only its flat copies, not the page.
    Application::Reset();
    std::vector<UIScreenQuad> out;
    // Reserved up front, so the timed passes don't allocate for the output.
    out.reserve(prepared.size());
    for (auto _ : state) {
        out.clear();
        // Worked out anew in each pass, as the counterpart of the engine's layout.
        Vector2 cellOrigin[CELLS];
        for (int i = 0; i < CELLS; ++i)
            cellOrigin[i] = gridOrigin + Vector2((i % 3) * 320.0f, -(i / 3) * 320.0f - 280.0f);
        for (const Owned& o : prepared) {
            UIScreenQuad& q = out.emplace_back(o.quad);
            if (o.cell >= 0)
                for (Vector2& c : q.corners)
                    c += cellOrigin[o.cell];
        }
        sink = static_cast<double>(out.size());
    }
    // Checks the last pass against the engine's quads. The counts must match exactly, while the
    // sums may differ by a thousandth, since moving corners to and from cell coordinates rounds. A
    // mismatch aborts the whole run, because the timings would then compare different work.
    UIDrawList check;
    check.quads = out;
    if (std::fabs(Checksum(check) - Checksum(reference)) > 1e-3 * std::fabs(Checksum(reference)) ||
        check.quads.size() != reference.quads.size()) {
        std::fprintf(stderr, "baseline and engine quads differ\n");
        std::abort();
    }
    state.counters["quads"] = static_cast<double>(out.size());
}

// The fixed seed gives both raycast cases the same 256 points, with x from 0 to 1079 and y from 0
// to 1919. The unsigned arithmetic wraps on purpose, and the low 8 bits are dropped because they
// repeat after short periods in such a generator.
std::vector<Vector2> PointerPoints()
{
    std::vector<Vector2> points;
    uint32_t s = 12345;
    for (int i = 0; i < 256; ++i) {
        s = s * 1664525u + 1013904223u;
        float x = (s >> 8) % 1080;
        s = s * 1664525u + 1013904223u;
        float y = (s >> 8) % 1920;
        points.push_back({x, y});
    }
    return points;
}

void BM_RaycastPerPointerEvent(benchmark::State& state)
{
    BuildStorePage();
    std::vector<Vector2> points = PointerPoints();
    size_t i = 0;
    long long hits = 0;
    for (auto _ : state) {
        // The mask walks the 256 points round and round, so the number of points must stay a power
        // of two that matches it.
        GameObject* hit = EventSystem::RaycastTop(points[i++ & 255]);
        hits += hit != nullptr;
    }
    sink = static_cast<double>(hits);
    Application::Reset();
}

/// The same targets as screen rectangles with their clip, scanned from the top.
void BM_BaselineRectScan(benchmark::State& state)
{
    BuildStorePage();
    std::vector<CanvasElement> elements;
    CanvasSystem::Collect(elements);
    struct Target
    {
        Rect rect;
        Rect clip;
        bool clipped;
        GameObject* go;
    };
    std::vector<Target> targets;
    // Graphics that don't take raycasts are left out here, so the timed scan needn't test for
    // them.
    for (const CanvasElement& e : elements)
        if (e.graphic->raycastTarget)
            targets.push_back(
                {e.graphic->rectTransform()->worldRect(), e.clipRect, e.clipped, e.graphic->gameObject()});
    std::vector<Vector2> points = PointerPoints();
    // Same answers as the engine for every point.
    for (Vector2 p : points) {
        GameObject* flat = nullptr;
        // The elements are in draw order, so going backwards meets the topmost target first and
        // the scan can stop at the first match.
        for (auto it = targets.rbegin(); it != targets.rend(); ++it)
            if ((!it->clipped || it->clip.Contains(p)) && it->rect.Contains(p)) {
                flat = it->go;
                break;
            }
        // Also compares misses, where both sides must give null. It runs before the timing, so the
        // scan below is known to answer as the engine does for these points.
        if (flat != EventSystem::RaycastTop(p)) {
            std::fprintf(stderr, "baseline and engine raycasts differ\n");
            std::abort();
        }
    }
    size_t i = 0;
    long long hits = 0;
    for (auto _ : state) {
        Vector2 p = points[i++ & 255];
        GameObject* flat = nullptr;
        for (auto it = targets.rbegin(); it != targets.rend(); ++it)
            if ((!it->clipped || it->clip.Contains(p)) && it->rect.Contains(p)) {
                flat = it->go;
                break;
            }
        hits += flat != nullptr;
    }
    sink = static_cast<double>(hits);
    Application::Reset();
}

void BM_GunPictureFromItsModel(benchmark::State& state)
{
    auto prefab = Assets::ReadJson("prefabs/guns/foam_blaster.json");
    // Reading the prefab and gathering its parts happen once, outside the timed loop, which
    // measures drawing alone. A missing prefab and one without usable parts both leave the list
    // empty and skip the case.
    std::string error;
    std::vector<ModelIcon::Part> parts = prefab ? ModelIcon::PartsOfPrefab(prefab.value(), error)
                                                : std::vector<ModelIcon::Part>{};
    if (parts.empty()) {
        state.SkipWithError(("no gun model: " + error).c_str());
        return;
    }
    double alpha = 0;
    for (auto _ : state) {
        SpriteImage img = ModelIcon::Draw(parts, 192);
        // Row 96, column 96 of a 192 pixel wide image with four bytes per pixel: byte 74112 starts
        // the centre pixel, and 3 more reach its alpha.
        alpha += img.pixels[(96 * 192 + 96) * 4 + 3];
    }
    sink = alpha;
}

void BM_BaselineDrawnGunIcon(benchmark::State& state)
{
    double alpha = 0;
    for (auto _ : state) {
        // Same size and same sampled pixel as the model case, so the two differ only in how the
        // picture is made.
        SpriteImage img = SpriteGenerator::Icon("gun", 192);
        alpha += img.pixels[(96 * 192 + 96) * 4 + 3];
    }
    sink = alpha;
}

} // namespace

BENCHMARK(BM_StorePageLayoutAndDrawList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineFlatQuads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastPerPointerEvent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineRectScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GunPictureFromItsModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineDrawnGunIcon)->Unit(benchmark::kMillisecond);
// The generated main has no check after the run, so the cases above compare themselves with the
// engine and abort on their own.
BENCHMARK_MAIN();
