// The game page's congratulation burst as shipped: wired in content, played with each congratulation and
// shown in front of the player's camera, below the text.

#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "tests/ui/pages/PagesFixture.h"
#include "ui/pages/UIGame.h"

#include <gtest/gtest.h>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

class GamePageParticlesTest : public PagesFixture
{
protected:
    /// Every particle alive in the burst and its parts.
    static int Particles(ParticleSystem* root)
    {
        int count = 0;
        for (ParticleSystem* ps : root->gameObject()->GetComponentsInChildren<ParticleSystem>())
            count += ps->particleCount();
        return count;
    }
};

TEST_F(GamePageParticlesTest, EachCongratulationBurstsOnceInFrontOfTheCamera)
{
    GameObject* eye = GameObject::Create("Main Camera");
    eye->tag = "MainCamera";
    Camera* camera = eye->AddComponent<Camera>();
    eye->transform()->SetPositionAndRotation({2, 1.6f, -3}, Quaternion::Euler(8, 30, 0));
    Build();
    UIGame* game = UIController::GamePage();
    ParticleSystem* burst = game->congratulationParticle.Get();
    ASSERT_NE(burst, nullptr) << "the shipped game page has its congratulation particles";
    UIController::ShowPage<UIGame>();
    Run(0.5f);
    EXPECT_EQ(Particles(burst), 0) << "nothing before a stage is cleared";

    game->ShowCongratulationText();
    Run(0.1f);
    EXPECT_TRUE(burst->isPlaying());
    EXPECT_GT(Particles(burst), 30) << "a burst that reads on a phone";
    // In front of the view, where the text is on screen, and moving with the camera.
    EXPECT_EQ(burst->transform()->parent(), eye->transform());
    Vector3 onScreen = camera->WorldToScreenPoint(burst->transform()->position());
    Vector3 text = game->congratulationText->rectTransform()->position();
    EXPECT_NEAR(onScreen.x, text.x, 2.0f);
    EXPECT_NEAR(onScreen.y, text.y, 30.0f); // the text rises 50 reference pixels meanwhile
    EXPECT_NEAR(onScreen.z, game->congratulationParticleDistance, 1e-3f);

    // A second stage cleared while the text shows: ignored, the burst is not started over.
    float age = burst->time();
    game->ShowCongratulationText();
    Run(0.1f);
    EXPECT_GT(burst->time(), age);

    // Once the text is gone the next congratulation bursts again.
    Run(3.0f);
    EXPECT_EQ(Particles(burst), 0);
    ASSERT_FALSE(game->congratulationText->gameObject()->activeSelf());
    game->ShowCongratulationText();
    Run(0.1f);
    EXPECT_GT(Particles(burst), 30);
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
