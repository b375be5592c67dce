/*
 * Checks that tweens on canvas elements pass through the expected values and land exactly on their
 * targets. Each test starts tweens on the components of one element, lets Frames run the real
 * frame loop at 0.125 seconds a frame, and reads the properties back. A one second tween is thus
 * halfway after four frames and done after eight.
 */
#include "core/tween/UITweens.h"
#include "core/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "tests/core/tween/TweenFixtures.h"

using namespace Lumora;
using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;

namespace {

class UITweens : public Testing::TweenHostFixture
{
protected:
    void SetUp() override
    {
        // Has to come first: it brings up the engine and the tween host before any object is
        // created here.
        TweenHostFixture::SetUp();
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        GameObject* go = GameObject::Create("Element", canvas->transform());
        rect = go->AddComponent<Engine::RectTransform>();
    }

    // Borrowed from the element made in SetUp; the tests do not delete it.
    Engine::RectTransform* rect = nullptr;
};

TEST_F(UITweens, RectanglePositionAndSizeInterpolateAndEndExactly)
{
    rect->SetAnchoredPosition({0, -2000});
    rect->SetSizeDelta({100, 40});
    auto move = DOAnchoredPosition(rect, Vector2(0, 100), 1.0f);
    DOSizeScale(rect, 2.0f, 1.0f);
    Frames(4);
    // Halfway from -2000 to 100 is -950. The size is scaled by a factor of 2, so 100 by 40 is
    // heading for 200 by 80.
    EXPECT_EQ(rect->anchoredPosition(), Vector2(0, -950));
    EXPECT_EQ(rect->sizeDelta(), Vector2(150, 60));
    Frames(4);
    EXPECT_EQ(rect->anchoredPosition(), Vector2(0, 100));
    EXPECT_EQ(rect->sizeDelta(), Vector2(200, 80));

    DOAnchoredPosition(rect, Vector3(10, 20, -5), 0.5f);
    Frames(4);
    // The Vector3 overload also drives z, which the two-dimensional position cannot show.
    EXPECT_EQ(rect->anchoredPosition3D(), Vector3(10, 20, -5));
}

TEST_F(UITweens, VerticalOffsetCurveRaisesThePathAndShakeReturnsToTheStart)
{
    Engine::AnimationCurve arc({{0, 0}, {0.5f, 100}, {1, 0}});
    DOAnchoredPositionWithVerticalOffset(rect, Vector2(200, 0), arc, 1.0f);
    Frames(4);
    EXPECT_NEAR(rect->anchoredPosition().x, 100, 1e-3f);
    // The straight path stays at height 0, so y is the curve's value alone. The curve ends at 0,
    // which lets the move finish exactly on its target.
    EXPECT_NEAR(rect->anchoredPosition().y, arc.Evaluate(0.5f), 1e-3f);
    Frames(4);
    EXPECT_EQ(rect->anchoredPosition(), Vector2(200, 0));

    DOAnchoredPositionShake(rect, 30.0f, 1.0f);
    Frames(2);
    Vector2 offset = rect->anchoredPosition() - Vector2(200, 0);
    // Two of eight frames give a progress of 0.25, which limits the offset to 30 * 0.25 = 7.5.
    // Only this bound is checked, not an exact position.
    EXPECT_LE(offset.magnitude(), 30 * 0.25f + 1e-3f);
    Frames(6);
    EXPECT_EQ(rect->anchoredPosition(), Vector2(200, 0));
}

TEST_F(UITweens, ColourFadeFillFontSizeGroupAndPreferredHeight)
{
    GameObject* go = rect->gameObject();
    auto* image = go->AddComponent<Engine::Image>();
    auto* group = go->AddComponent<Engine::CanvasGroup>();
    auto* element = go->AddComponent<Engine::LayoutElement>();
    auto* label = GameObject::Create("Label", rect)->AddComponent<Engine::Text>();
    image->color = Color(1, 0, 0, 1);
    image->fillAmount = 0;
    label->fontSize = 20;
    element->preferredHeight = 100;
    group->alpha = 0;

    DOFade(image, 0.0f, 1.0f);
    DOFillAmount(image, 1.0f, 1.0f);
    DOFontSize(label, 40, 1.0f);
    DOPreferredHeight(element, 300.0f, 1.0f);
    DOFade(group, 1.0f, 1.0f);
    Frames(4);
    image->color.g = 1; // changed meanwhile: the fade only drives alpha
    Frames(2);
    // Six of eight frames give 0.75: alpha falls from 1 to 0.25, the font grows from 20 to 35 and
    // the height from 100 to 250.
    EXPECT_EQ(image->color, Color(1, 1, 0, 0.25f));
    EXPECT_FLOAT_EQ(image->fillAmount, 0.75f);
    EXPECT_EQ(label->fontSize, 35);
    EXPECT_FLOAT_EQ(element->preferredHeight, 250);
    EXPECT_FLOAT_EQ(group->alpha, 0.75f);
    Frames(2);
    EXPECT_EQ(image->color.a, 0.0f);
    EXPECT_EQ(label->fontSize, 40);
    EXPECT_EQ(group->alpha, 1.0f);

    DOColor(image, Color(0, 0, 1, 1), 0.5f);
    Engine::Object::Destroy(go);
    // Eight frames last twice as long as the 0.5 second tween, so its planned end is covered too.
    Frames(8); // the target is gone: the case stops without touching it
}

} // namespace
