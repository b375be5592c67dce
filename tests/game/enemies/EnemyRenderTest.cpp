// What a foamed enemy and its death look like: in the corner office, the enemy by the left wall is foamed on
// the arm facing the wall, pushed into it so the foam glues there, then shot in the head; frames of the
// foamed enemy and of the grey ragdoll hanging from the wall are drawn and checked where they must show.
#include "engine/content/Prefab.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "tests/game/enemies/EnemyFixture.h"
#include "tests/support/RenderFixture.h"

#include <algorithm>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;

using Kind = BodyHitPoint::Type;

class EnemyRenderTest : public Engine::Testing::RenderFixture<WIDTH, HEIGHT, EnemyFixture>
{
protected:
    /// How far a pixel is from grey: the spread of its channels.
    static int Colourfulness(Engine::Testing::Pixel p)
    {
        return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
    }
    Engine::Testing::Pixel PixelAt(Vector3 world)
    {
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        return At(std::clamp(int(s.x), 0, WIDTH - 1), std::clamp(int(s.y), 0, HEIGHT - 1));
    }
    static bool White(Engine::Testing::Pixel p) { return std::min({p.r, p.g, p.b}) > 200; }
};

TEST_F(EnemyRenderTest, AFoamedArmGluesToTheWallAndTheDeadEnemyHangsFromItGrey)
{
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(52, -30, 0));
    sun->AddComponent<Light>();
    // Standing enemies fall to one hit; this one takes three so that it lives on foamed.
    Assets::GetPrefab("prefabs/enemies/enemy_standing")->GetComponent<CharacterEnemy>()->hitsToKill = 3;
    GameObject* stage = Prefab::Spawn("prefabs/stages/office_corner");
    ASSERT_NE(stage, nullptr);
    GameObject* view = GameObject::Create("Main Camera");
    view->tag = "MainCamera";
    view->AddComponent<Camera>()->nearClipPlane = 0.05f;
    view->transform()->SetPosition({-1.2f, 1.6f, 8.0f});
    view->transform()->LookAt(Vector3(-3.0f, 1.0f, 13.0f));
    Transform* enemyObject = stage->transform()->Find("Enemy Wall");
    ASSERT_NE(enemyObject, nullptr);
    auto* enemy = enemyObject->GetComponent<CharacterEnemy>();
    StepFrames(2);

    Vector3 chest = Part(enemy, Kind::Spine)->transform()->position() + Vector3(0, 0.2f, 0);
    Render("enemy_alive");
    EXPECT_GT(Colourfulness(PixelAt(chest)), 60) << "a coloured shirt";

    BodyHitPoint* arm = Part(enemy, Kind::RightForeArm);
    Vector3 at = arm->transform()->position();
    Vector3 shot = (at - view->transform()->position()).normalized();
    arm->OnObjectHitted(shot, at, BulletData{});
    StepSeconds(0.6f);
    ASSERT_TRUE(arm->IsSticked()) << "pushed into the wall, the foam glued there";
    EXPECT_FALSE(enemy->IsDead());
    Vector3 foam = arm->StickBehaviour()->transform()->position();
    Render("enemy_foamed");
    EXPECT_GT(CountNear(foam, 30, White), 300) << "white foam on the arm";

    BodyHitPoint* head = Part(enemy, Kind::Head);
    head->OnObjectHitted(shot, head->transform()->position(), BulletData{});
    StepSeconds(1.5f);
    Render("enemy_grey_ragdoll");
    EXPECT_TRUE(enemy->IsDead());
    chest = Part(enemy, Kind::Spine)->transform()->position() + Vector3(0, 0.2f, 0);
    EXPECT_LT(Colourfulness(PixelAt(chest)), 25) << "grey";
    EXPECT_LT((arm->StickBehaviour()->transform()->position() - foam).magnitude(), 0.01f)
        << "still on the wall";
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
