// What an armed enemy's attack looks like from the player's eyes in the first stage: the gun in its fist, the
// warning over its head while it aims, and its orange shot on the way; each frame is drawn and checked where
// it must show.
#include "engine/content/Prefab.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "game/player/PlayerController.h"
#include "tests/game/enemies/EnemyFixture.h"
#include "tests/support/RenderFixture.h"

#include <algorithm>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;
// The game page's top panel covers the screen down to here (pixels from the top).
constexpr int TOP_PANEL_BOTTOM = 150;

class EnemyFireRenderTest : public Engine::Testing::RenderFixture<WIDTH, HEIGHT, EnemyFixture>
{
protected:
    static bool Orange(Engine::Testing::Pixel p) { return p.r > 200 && p.g > 50 && p.g < 170 && p.b < 90; }
    static bool Red(Engine::Testing::Pixel p) { return p.r > 180 && p.g < 90 && p.b < 90; }
};

TEST_F(EnemyFireRenderTest, TheArmedEnemyHoldsItsGunWarnsOverItsHeadAndItsShotFliesAtThePlayer)
{
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(52, -30, 0));
    sun->AddComponent<Light>();
    GameObject* stage = Prefab::Spawn("prefabs/stages/office_entry");
    ASSERT_NE(stage, nullptr);
    GameObject* root = Prefab::Spawn("prefabs/player");
    ASSERT_NE(root, nullptr);
    auto* player = root->GetComponent<PlayerController>();
    player->Init();
    StartPlay();
    player->isActive = true;
    Transform* armed = stage->transform()->Find("Enemy Right");
    ASSERT_NE(armed, nullptr);
    auto* enemy = armed->GetComponent<CharacterEnemy>();
    ASSERT_TRUE(enemy->gunBehaviour);
    enemy->minMaxAimDelay = {0.2f, 0.2f};
    StepFrames(2);

    Render("enemy_armed");
    Vector3 muzzle = enemy->gunBehaviour->ShootPoint()->position();
    EXPECT_GT(CountNear(muzzle, 10, Orange), 4) << "the orange barrel of the gun in the fist";

    enemy->OnCombatStart();
    StepSeconds(0.2f + CharacterEnemy::GUN_RAISED_TIME + 0.45f); // raised, warned, popped in
    ASSERT_TRUE(enemy->warningActiveTransform);
    Render("enemy_warning");
    Vector3 warning = enemy->warningActiveTransform->position();
    EXPECT_GT(CountNear(warning, 25, Red), 300) << "a red warning disc over the head";
    EXPECT_LT(Camera::main()->WorldToScreenPoint(warning).y, HEIGHT - TOP_PANEL_BOTTOM - 30)
        << "clear of the page's top panel";
    muzzle = enemy->gunBehaviour->ShootPoint()->position();
    EXPECT_GT(CountNear(muzzle, 10, Orange), 4) << "the gun raised at the player";

    StepSeconds(CharacterEnemy::WARNING_TIME - 0.45f + 0.15f); // the shot 0.15 s out
    GameObject* shot = nullptr;
    for (const auto& o : enemy->gunBehaviour->data->BulletsPool()->PooledObjects())
        if (o && o->activeSelf()) shot = o.Get();
    ASSERT_NE(shot, nullptr);
    Render("enemy_shot");
    EXPECT_GT(CountNear(shot->transform()->position(), 12, Orange), 40) << "the shot on its way";
    StepSeconds(1.0f);
    EXPECT_FALSE(player->isActive) << "it reached the player";
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
