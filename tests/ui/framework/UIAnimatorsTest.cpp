/*
 * Runs the scale and fade motions of two animators frame by frame and checks the values they pass
 * through, where they end and how often their callbacks run. The fixture gives one animator a rect
 * and the other a canvas group, both under a main canvas, so a test only starts a motion and steps
 * the clock. Time::timeScale is shared by both: at zero the scale motion stands still while the
 * fade runs on.
 */
#include "tests/ui/UITestScene.h"

#include "ui/framework/UIFade.h"
#include "ui/framework/UIScalableObject.h"

namespace Lumora::Testing {
namespace {

using namespace Engine;

class UIAnimatorsTest : public UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        UIController* controller = MakeMainCanvas();
        widget.rect = MakeRect("Widget", controller->transform());
        GameObject* backdrop = GameObject::Create("Backdrop", controller->transform());
        backdrop->AddComponent<RectTransform>();
        fade.fadeCanvasGroup = backdrop->AddComponent<CanvasGroup>();
    }
    float Scale() const { return widget.rect->localScale().x; }
    /// The widget's scale at the end of each frame, for `seconds`.
    std::vector<float> Trace(float seconds)
    {
        std::vector<float> scales;
        // Adding 0.5 rounds to the nearest whole frame. With 0.02 s frames, 0.5 s gives 25; plain
        // truncation could lose a frame when the float quotient lands just under 25.
        int frames = static_cast<int>(seconds / UI_FRAME + 0.5f);
        for (int i = 0; i < frames; ++i) {
            StepFrames(1, UI_FRAME);
            scales.push_back(Scale());
        }
        return scales;
    }
    static size_t PeakFrame(const std::vector<float>& scales)
    {
        // The index counts from zero, so 15 means the sixteenth frame. On equal peaks max_element
        // picks the first.
        return static_cast<size_t>(std::max_element(scales.begin(), scales.end()) - scales.begin());
    }

    UIScalableObject widget;
    UIFade fade;
};

TEST_F(UIAnimatorsTest, AScaleInOvershootsFor032SecondsAndSettlesAt05)
{
    int completed = 0;
    widget.Show(false, 1.1f, 0.5f, [&] { ++completed; });
    EXPECT_EQ(Scale(), 0.0f);
    std::vector<float> scales = Trace(0.5f);
    // Frame 16 ends at 0.32 s.
    EXPECT_EQ(PeakFrame(scales), 15u);
    EXPECT_NEAR(scales[15], 1.1f, 1e-3f);
    EXPECT_GT(scales[14], 1.0f); // CubicOut: nearly there already
    EXPECT_NEAR(scales.back(), 1.0f, 1e-4f);
    EXPECT_EQ(completed, 1);
    // Runs past the end to show that a finished motion does not call back again.
    Trace(0.1f);
    EXPECT_EQ(completed, 1);
}

TEST_F(UIAnimatorsTest, AScaleOutRisesFor018SecondsThenShrinksToNothing)
{
    widget.rect->SetLocalScale(Vector3::one());
    int completed = 0;
    widget.Hide(false, 1.1f, 0.5f, [&] { ++completed; });
    EXPECT_EQ(Scale(), 1.0f); // from where it is
    std::vector<float> scales = Trace(0.5f);
    // Index 8 is the ninth frame: 9 x 0.02 s = 0.18 s.
    EXPECT_EQ(PeakFrame(scales), 8u); // 0.18 s
    EXPECT_NEAR(scales[8], 1.1f, 1e-3f);
    EXPECT_NEAR(scales.back(), 0.0f, 1e-4f);
    EXPECT_EQ(completed, 1);
}

TEST_F(UIAnimatorsTest, ImmediateMotionsSetTheEndAndCallBackAtOnce)
{
    int completed = 0;
    // Adds 10 rather than 1, so a stray call from the killed motion would show in the totals
    // below.
    widget.Show(false, 1.1f, 0.5f, [&] { completed += 10; });
    Trace(0.1f);
    // Cutting in kills the running motion: its callback never runs.
    widget.Hide(true, 1.1f, 0.5f, [&] { ++completed; });
    EXPECT_EQ(Scale(), 0.0f);
    EXPECT_EQ(completed, 1);
    Trace(0.6f);
    EXPECT_EQ(Scale(), 0.0f);
    EXPECT_EQ(completed, 1);

    widget.Show(true, 1.1f, 0.5f, [&] { ++completed; });
    EXPECT_EQ(Scale(), 1.0f);
    fade.Hide(0.3f, true, [&] { ++completed; });
    EXPECT_EQ(fade.fadeCanvasGroup->alpha, 0.0f);
    fade.Show(0.3f, true, [&] { ++completed; });
    EXPECT_EQ(fade.fadeCanvasGroup->alpha, 1.0f);
    EXPECT_EQ(completed, 4);
}

TEST_F(UIAnimatorsTest, FadesRunWhileTheGameIsPausedAndScalingStops)
{
    int faded = 0;
    Time::timeScale = 0.0f;
    widget.Show(false, 1.1f, 0.5f);
    fade.Show(0.3f, false, [&] { ++faded; });
    EXPECT_EQ(fade.fadeCanvasGroup->alpha, 0.0f);
    Run(0.1f);
    float midway = fade.fadeCanvasGroup->alpha;
    // A third of the 0.3 s has passed; the wide band does not pin the exact curve.
    EXPECT_GT(midway, 0.2f);
    EXPECT_LT(midway, 0.5f);
    Run(0.3f);
    EXPECT_EQ(fade.fadeCanvasGroup->alpha, 1.0f);
    EXPECT_EQ(faded, 1);
    EXPECT_EQ(Scale(), 0.0f);

    fade.Hide(0.3f, false);
    // Starting a fade out leaves the alpha alone until the first frame.
    EXPECT_EQ(fade.fadeCanvasGroup->alpha, 1.0f);
    Run(0.4f);
    EXPECT_EQ(fade.fadeCanvasGroup->alpha, 0.0f);

    Time::timeScale = 1.0f;
    // The scale-in begun under the pause now plays its whole 0.5 s.
    Run(0.6f);
    EXPECT_NEAR(Scale(), 1.0f, 1e-4f);
}

TEST_F(UIAnimatorsTest, AWidgetWithoutARectStillLetsTheFlowGoOn)
{
    UIScalableObject empty;
    int completed = 0;
    empty.Show(false, 1.1f, 0.5f, [&] { ++completed; });
    UIFade noGroup;
    noGroup.Show(0.3f, false, [&] { ++completed; });
    // No frame has been stepped, so both callbacks must have run inside Show. Otherwise a flow
    // waiting on them would hang.
    EXPECT_EQ(completed, 2);
    EXPECT_TRUE(log->ContainsFragment("No rect is set"));
    EXPECT_TRUE(log->ContainsFragment("No canvas group is set"));
}

} // namespace
} // namespace Lumora::Testing
