// What the markers look like in a stage: a target marker with the tutorial hand on one enemy, a warning over
// another's head, drawn from the player's eyes and checked where each must show.
#include "engine/animation/Mannequin.h"
#include "engine/content/Assets.h"
#include "engine/content/Prefab.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/enemies/TargetBehaviour.h"
#include "game/enemies/TutorialHandBehaviour.h"
#include "game/level/LevelController.h"
#include "game/player/PlayerController.h"
#include "tests/game/shooting/ShootingFixture.h"
#include "tests/support/RenderFixture.h"

#include <algorithm>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

// The pixel radii and counts in the test belong to a frame of this size; at another size the
// markers cover a different number of pixels.
constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;

class MarkersRenderTest : public Engine::Testing::RenderFixture<WIDTH, HEIGHT, ShootingFixture>
{
protected:
    // A mannequin stands in for the enemy, with no CharacterEnemy added here, turned to face -z. A
    // failed build is reported and gives null, which the caller has to check.
    GameObject* Enemy(Vector3 at)
    {
        auto model = Mannequin::Build("models/mannequin");
        EXPECT_TRUE(model) << model.error().ToString();
        if (!model) return nullptr;
        model.value()->transform()->SetPositionAndRotation(at, Quaternion::Euler(0, 180, 0));
        return model.value();
    }
    // The anchor is a child of the enemy, so the offset is measured in the enemy's turned frame: x
    // and z are reversed against the world, y is not.
    static Transform* AnchorOn(GameObject* enemy, const char* name, Vector3 local)
    {
        GameObject* anchor = GameObject::Create(name, enemy->transform());
        anchor->transform()->SetLocalPosition(local);
        return anchor->transform();
    }
};

TEST_F(MarkersRenderTest, TargetHandAndWarningReadInTheFirstStage)
{
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(52, -30, 0));
    sun->AddComponent<Light>();
    ASSERT_NE(Prefab::Spawn("prefabs/stages/office_entry"), nullptr);
    GameObject* player = Prefab::Spawn("prefabs/player");
    ASSERT_NE(player, nullptr);
    player->GetComponent<PlayerController>()->Init();

    // Kept inactive while the templates are filled in, so that the controller wakes with them in
    // place before the Spawn calls below.
    GameObject* holder = GameObject::Create("Level Controller");
    holder->SetActive(false);
    auto* level = holder->AddComponent<LevelController>();
    level->targetTemplate = Assets::GetPrefab("prefabs/markers/target");
    level->warningTemplate = Assets::GetPrefab("prefabs/markers/warning");
    level->tutorialHandTemplate = Assets::GetPrefab("prefabs/markers/tutorial_hand");
    level->foamTemplate = level->foamSplashTemplate = Assets::GetPrefab("prefabs/effects/foam_splash");
    holder->SetActive(true);

    // The enemies stand apart to the left and right, so that the marker of one stays clear of the
    // area counted for the other.
    GameObject* taught = Enemy({-1.1f, 0, 6});
    GameObject* armed = Enemy({1.3f, 0, 7.5f});
    ASSERT_TRUE(taught && armed);
    Transform* chest = AnchorOn(taught, "Target", {0, 1.25f, 0});
    Transform* head = AnchorOn(armed, "Warning", {0, 2.15f, 0});
    TargetBehaviour* target = LevelController::SpawnTarget(chest, 0.1f);
    ASSERT_NE(target, nullptr);
    LevelController::SpawnTutorialHand(chest);
    GameObject* warning = LevelController::SpawnWarning(head);
    ASSERT_NE(warning, nullptr);
    // Past the fades and the pop-in, mid-tap.
    StepSeconds(0.62f);
    // Draws the frame whose pixels are counted below, so it has to come after the spawns and the
    // wait.
    Render("markers");

    auto red = [](Engine::Testing::Pixel p) { return p.r > 180 && p.g < 90 && p.b < 90; };
    // The lowest channel decides: (230, 225, 220) counts as white, (230, 225, 200) does not.
    auto white = [](Engine::Testing::Pixel p) { return std::min({p.r, p.g, p.b}) > 215; };
    EXPECT_GT(CountNear(head->position(), 30, red), 300) << "a red warning disc over the armed enemy's head";
    EXPECT_GT(CountNear(chest->position(), 40, white), 300) << "a white target on the taught enemy's chest";
    // The anchor's 1.25 plus 1.2 gives a height of 2.45, close to where a warning would hang over
    // this enemy; a few stray red pixels are allowed.
    EXPECT_LT(CountNear(chest->position() + Vector3(0, 1.2f, 0), 20, red), 10)
        << "no warning over the taught one";
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
