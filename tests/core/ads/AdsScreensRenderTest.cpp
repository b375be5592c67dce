// The consent panel and the placeholder ad screens as the player sees them (Xvfb with Mesa in CI).
#include "tests/core/ads/AdsTestFixture.h"

#include "engine/render/ForwardRenderer.h"
#include "engine/ui/CanvasSystem.h"
#include "tests/support/RenderFixture.h"

#include <gtest/gtest.h>

namespace Lumora::Testing {
namespace {

using Engine::Testing::Pixel;

constexpr int WIDTH = 540; // half the reference resolution
constexpr int HEIGHT = 960;

class AdsScreensRenderTest : public Engine::Testing::RenderFixture<WIDTH, HEIGHT, AdsFixture>
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        if (!renderer) return;
        Engine::ForwardRenderer::SetCanvasDraw(&Engine::CanvasSystem::Draw);
    }
    static bool IsGreen(Pixel p) { return p.g > 140 && p.r < 90 && p.b < 130; }
    static bool IsYellow(Pixel p) { return p.r > 220 && p.g > 170 && p.b < 110; }
};

TEST_F(AdsScreensRenderTest, TheConsentPanelShowsBothChoicesOverADimmedScreen)
{
    UseModule(AdvertisingModules::Dummy);
    settings.isGDPREnabled = true;
    Start();
    AdsManager::GDPRTask()->Activate();
    Frames(2);
    Render("ads_gdpr_panel");
    // The white window spans x 35..505, y 155..805; the accept button sits in its lower part.
    Pixel window = At(60, 700);
    EXPECT_GT(window.r + window.g + window.b, 3 * 235) << window;
    Pixel accept = At(90, 322);
    EXPECT_TRUE(IsGreen(accept)) << accept;
    Pixel second = At(90, 225);
    EXPECT_GT(second.b, 200) << second; // the light grey-blue second choice
    EXPECT_LT(std::abs(second.r - second.b), 30) << second;
    Pixel outside = At(15, 480);
    EXPECT_LT(outside.r + outside.g + outside.b, 3 * 60) << outside;
}

TEST_F(AdsScreensRenderTest, ThePlaceholderScreensDrawWhereTheyBelong)
{
    UseModule(AdvertisingModules::Dummy);
    Start();
    Seconds(1.1f); // the first ads show the banner
    Render("ads_banner");
    EXPECT_TRUE(IsYellow(At(520, 10))) << At(520, 10);
    EXPECT_FALSE(IsYellow(At(520, 100))) << "the strip is 85 pixels high";

    now = START_TIME + 100;
    AdsManager::ShowInterstitial(RecordInterstitial());
    Frames(2);
    Render("ads_interstitial");
    Pixel backdrop = At(30, 600);
    EXPECT_GT(backdrop.b, backdrop.r + 20) << backdrop;
    EXPECT_TRUE(IsGreen(At(110, 172))) << At(110, 172);
    Screens()->CloseInterstitialButton();

    AdsManager::ShowRewardBasedVideo(RecordReward(), true);
    Frames(12);
    Render("ads_rewarded_countdown");
    Pixel locked = At(100, 172);
    Seconds(Screens()->rewardCountdown);
    Frames(12);
    Render("ads_rewarded_ready");
    Pixel ready = At(100, 172);
    EXPECT_TRUE(IsGreen(ready)) << ready;
    EXPECT_GT(ready.g, locked.g + 20) << "the locked reward button is dimmed: " << locked << " vs " << ready;
}

} // namespace
} // namespace Lumora::Testing
