#include "engine/render/RenderSettings.h"
#include "engine/scene/Application.h"

#include <gtest/gtest.h>

namespace Engine::Testing {
namespace {

// A level's look written into the scene-wide settings must not carry over into the next run.
TEST(RenderSettingsTest, AnEngineResetPutsTheDefaultsBack)
{
    Application::Reset();
    const Color sky = RenderSettings::ambientSkyColor;
    const float fogEnd = RenderSettings::fogEndDistance;
    RenderSettings::ambientSkyColor = Color(1, 0, 0);
    RenderSettings::fog = false;
    RenderSettings::fogEndDistance = 12;
    Application::Reset();
    EXPECT_EQ(RenderSettings::ambientSkyColor, sky);
    EXPECT_TRUE(RenderSettings::fog);
    EXPECT_EQ(RenderSettings::fogEndDistance, fogEnd);
}

} // namespace
} // namespace Engine::Testing
