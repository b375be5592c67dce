/*
 * Builds a UI page from JSON text and checks that it comes out as working objects: components with
 * their values, a draw list, and a button that calls a method on a component of the page. It then
 * copies the page to check that references inside it follow the copy. The failure test edits the
 * same JSON and expects the build error to name the offending value or field.
 */
#include "tests/engine/ui/UITestSupport.h"

#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"

namespace Engine::Testing {
namespace {

/// A page component with an action the authored button calls.
class ClickCounter : public Behaviour
{
public:
    int clicks = 0;
    void Clicked() { ++clicks; }
};
// The JSON refers to the component and its method by these names, so both registrations are needed
// for the page to load and its button to work.
REGISTER_COMPONENT(ClickCounter);
REGISTER_ACTION(ClickCounter, Clicked);

class UIContentTest : public UIFixture
{
};

// The tests depend on this layout: the failure test reaches components by index, with the button's
// RectTransform at 0 and its Image at 1, and the quad count follows from the sliced image, its
// shadow and the four-letter label.
const char* PAGE = R"({
  "name": "Page",
  "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Canvas", "sortingOrder": 2},
    {"type": "GraphicRaycaster"},
    {"type": "CanvasGroup", "alpha": 0.5},
    {"type": "ClickCounter"}
  ],
  "children": [
    {"name": "Button",
     "components": [
       {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
        "anchoredPosition": [0, 100], "sizeDelta": [400, 120]},
       {"type": "Image", "sprite": "sprites/roundedPanel", "imageType": "Sliced", "color": "#3366CC"},
       {"type": "Shadow", "effectColor": [0, 0, 0, 0.5], "effectDistance": [0, -8]},
       {"type": "Button", "onClick": [{"target": "", "component": "ClickCounter", "method": "Clicked"}]}
     ],
     "children": [
       {"name": "Label",
        "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Text", "text": "PLAY", "font": "fonts/DejaVuSans", "fontSize": 60, "fontStyle": "Bold",
           "alignment": "MiddleCenter", "raycastTarget": false}
        ]}
     ]}
  ]
})";

TEST_F(UIContentTest, AnAuthoredPageLoadsDrawsAndCallsItsActions)
{
    Canvas* canvas = MakeCanvas();
    MakeEventSystem();
    auto built = Prefab::Build(nlohmann::json::parse(PAGE), SceneManager::GetActiveScene(),
                               canvas->transform(), "page.json");
    ASSERT_TRUE(built.ok()) << built.error().ToString();
    GameObject* page = built.value();
    auto* counter = page->GetComponent<ClickCounter>();
    GameObject* button = page->transform()->Find("Button")->gameObject();
    auto* image = button->GetComponent<Image>();
    ASSERT_NE(image->sprite, nullptr);
    EXPECT_EQ(image->type, Image::Type::Sliced);
    auto* label = page->transform()->Find("Button/Label")->gameObject()->GetComponent<Text>();
    EXPECT_EQ(label->fontStyle, FontStyle::Bold);
    // The font path in the page must give the very object that Font::Default() returns, not a
    // second copy.
    EXPECT_EQ(label->font, Font::Default());

    Rect world = static_cast<RectTransform*>(button->transform())->worldRect();
    // Anchored at the bottom centre with a bottom pivot: 540 - 400 / 2 = 340 across, and 100 up.
    EXPECT_TRUE(Near(world, Rect(340, 100, 400, 120), 0.01f)) << Str(world);
    UIDrawList list;
    CanvasSystem::BuildDrawList(list);
    EXPECT_EQ(list.quads.size(), 9u * 2 + 4); // sliced panel and its shadow, four glyphs
    // The shadow's nine quads come first as 0 to 8, so 9 is the panel's first. Its colour is
    // opaque, which leaves the alpha of 0.5 to the canvas group.
    EXPECT_NEAR(list.quads[9].color.a, 0.5f, 1e-4f);

    Tap(world.center());
    EXPECT_EQ(counter->clicks, 1);

    // A copy (a pooled cell) carries everything over and hooks its own buttons to its own objects.
    GameObject* copy = Object::Instantiate(page, canvas->transform());
    // The copy lies exactly over the original, whose order is 2. The higher order puts the copy on
    // top, so the same tap reaches its button.
    copy->GetComponent<Canvas>()->sortingOrder = 3;
    Tap(world.center());
    EXPECT_EQ(copy->GetComponent<ClickCounter>()->clicks, 1);
    // Still 1 from the first tap: the copied button must not call the original's counter.
    EXPECT_EQ(counter->clicks, 1);
}

TEST_F(UIContentTest, BadUiContentNamesWhatIsWrong)
{
    nlohmann::json bad = nlohmann::json::parse(PAGE);
    bad["children"][0]["components"][1]["sprite"] = "sprites/nope";
    auto built = Prefab::Build(bad, SceneManager::GetActiveScene(), nullptr, "page.json");
    ASSERT_FALSE(built.ok());
    EXPECT_NE(built.error().ToString().find("sprites/nope"), std::string::npos) << built.error().ToString();

    // Parsed afresh, so the bad sprite from the first half cannot cause this failure too.
    bad = nlohmann::json::parse(PAGE);
    bad["children"][0]["components"][0]["anchorMin"] = "middle";
    built = Prefab::Build(bad, SceneManager::GetActiveScene(), nullptr, "page.json");
    ASSERT_FALSE(built.ok());
    EXPECT_NE(built.error().ToString().find("anchorMin"), std::string::npos) << built.error().ToString();
}

} // namespace
} // namespace Engine::Testing
