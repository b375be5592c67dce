// Where the casual player's finger lands: the middle of what it sees of a target, a fingertip off.
#include "game/bot/FingerAim.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/BodyHitPoint.h"
#include "game/enemies/CharacterEnemy.h"
#include "game/shooting/ShootingController.h"
#include "tests/game/enemies/EnemyFixture.h"

#include <cmath>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

TEST(FingerAim, AMissSpreadsAsAFingertipOnTheScreensDensity)
{
    struct Case
    {
        float sigmaMillimetres;
        float dpi;
        float sigmaPixels; // 4 mm is 25.2 px at 160 dpi, 63 px at 400 dpi
    };
    // The expected pixels are millimetres / 25.4 * dpi: 4 / 25.4 * 160 = 25.197, and at 400 dpi
    // 62.992.
    const Case CASES[] = {{4.0f, 160.0f, 25.197f}, {4.0f, 400.0f, 62.992f}, {2.0f, 160.0f, 12.598f}};
    constexpr int SAMPLES = 20000;
    for (const Case& c : CASES) {
        // A fixed seed gives the same samples on each run of a build, so a tolerance that holds
        // once keeps holding.
        std::mt19937_64 random(7);
        double sum[2] = {0, 0}, squares[2] = {0, 0};
        int within[3] = {0, 0, 0}; // misses within 1, 2 and 3 sigma on x
        const Vector2 centre{300, 500};
        for (int i = 0; i < SAMPLES; ++i) {
            const Vector2 at = FingerAim::Miss(centre, c.sigmaMillimetres, c.dpi, random);
            const double d[2] = {at.x - centre.x, at.y - centre.y};
            for (int axis = 0; axis < 2; ++axis) {
                sum[axis] += d[axis];
                squares[axis] += d[axis] * d[axis];
            }
            // The counts are cumulative: with a sigma of 25.197 px, a miss of 30 px adds to the
            // second and third counts but not the first.
            for (int k = 0; k < 3; ++k)
                if (std::abs(d[0]) <= (k + 1) * c.sigmaPixels) ++within[k];
        }
        for (int axis = 0; axis < 2; ++axis) {
            const double mean = sum[axis] / SAMPLES;
            // Variance as the mean of the squares less the square of the mean, so a drift of the
            // centre does not count as spread.
            const double deviation = std::sqrt(squares[axis] / SAMPLES - mean * mean);
            // With 20000 samples the mean strays by about 0.007 sigma and the deviation by about
            // 0.005, so these bounds leave some six or seven times the usual chance error.
            EXPECT_NEAR(mean, 0.0, 0.05 * c.sigmaPixels) << c.dpi << " dpi, axis " << axis;
            EXPECT_NEAR(deviation, c.sigmaPixels, 0.03 * c.sigmaPixels) << c.dpi << " dpi, axis " << axis;
        }
        // The shape of a normal error: about 68%, 95% and 99.7% within one, two and three sigma.
        EXPECT_NEAR(within[0] / double(SAMPLES), 0.683, 0.015) << c.dpi << " dpi";
        EXPECT_NEAR(within[1] / double(SAMPLES), 0.954, 0.008) << c.dpi << " dpi";
        EXPECT_NEAR(within[2] / double(SAMPLES), 0.997, 0.003) << c.dpi << " dpi";
    }
}

TEST(FingerAim, TheSameSeedMissesTheSameWay)
{
    // The three generators take turns, so a result that leaned on state kept between calls, such
    // as a spare value held by a shared normal distribution, would break the equality of a and b.
    std::mt19937_64 a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const Vector2 pa = FingerAim::Miss({100, 100}, 4.0f, 160.0f, a);
        const Vector2 pb = FingerAim::Miss({100, 100}, 4.0f, 160.0f, b);
        const Vector2 pc = FingerAim::Miss({100, 100}, 4.0f, 160.0f, c);
        EXPECT_EQ(pa.x, pb.x);
        EXPECT_EQ(pa.y, pb.y);
        // One chance match between seeds is no failure; a single difference in the hundred is
        // enough.
        differs = differs || pa.x != pc.x;
    }
    EXPECT_TRUE(differs) << "another seed, other misses";
}

// Raises the camera to 1.5 m so that it looks level at a standing enemy.
class FingerAimTest : public EnemyFixture
{
protected:
    void SetUp() override
    {
        EnemyFixture::SetUp();
        GameObject* eye = GameObject::Create("Eye");
        camera = eye->AddComponent<Camera>();
        camera->transform()->SetPosition({0, 1.5f, 0});
    }
    std::vector<BotVision::Target> Look()
    {
        StepFrames(1);
        return BotVision::Look(*camera);
    }
    Camera* camera = nullptr;
};

TEST_F(FingerAimTest, APersonTapsTheMiddleOfTheBodyTheySeeNotTheHead)
{
    CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 7});
    ASSERT_NE(enemy, nullptr);
    enemy->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
    std::vector<BotVision::Target> seen = Look();
    ASSERT_EQ(seen.size(), 1u);
    // The sighting is of the head, yet VisibleCentre must answer for the whole of the body in
    // view.
    ASSERT_EQ(seen[0].kind, BotVision::Kind::Head);

    const Vector2 middle = FingerAim::VisibleCentre(*camera, seen[0]);
    const Vector3 head =
        camera->WorldToScreenPoint(Part(enemy, BodyHitPoint::Type::Head)->transform()->position());
    const Vector3 hips =
        camera->WorldToScreenPoint(Part(enemy, BodyHitPoint::Type::Hips)->transform()->position());
    // Screen y grows upwards, so a smaller y is lower on the body.
    EXPECT_LT(middle.y, head.y - 20) << "below the head the skilled player aims for";
    EXPECT_GT(middle.y, hips.y - 200) << "about the trunk";
    EXPECT_NEAR(middle.x, head.x, 40);
    std::optional<Vector2> skilled = BotVision::AimFor(*camera, seen[0], {0.3f, 1.2f, 0.3f});
    ASSERT_TRUE(skilled);
    EXPECT_GT((*skilled - middle).magnitude(), 20) << "the two players tap different points";

    // The game's own tap aiming turns a tap on the middle of the body into a shot at the enemy.
    ShootingController::TapAim tap = ShootingController::AimTapThrough(*camera, middle, nullptr);
    ASSERT_TRUE(tap.collider);
    EXPECT_TRUE(tap.collider->transform()->IsChildOf(enemy->transform())) << tap.collider->gameObject()->name;

    // Legs behind a low wall: the middle of what still shows moves up.
    GameObject* wall = Box("Low wall", {0, 0.6f, 3.5f}, {3, 1.2f, 0.2f}, PhysicsHelper::LAYER_DEFAULT);
    // The wall's top is at 1.2 m, halfway to the enemy; from an eye at 1.5 m the sight line over
    // it meets the enemy at about 0.9 m, so what is below that is hidden.
    seen = Look();
    ASSERT_EQ(seen.size(), 1u);
    const Vector2 upper = FingerAim::VisibleCentre(*camera, seen[0]);
    EXPECT_GT(upper.y, middle.y + 10) << "only the upper body shows";
    Object::Destroy(wall);
}

TEST_F(FingerAimTest, ASpotOrButtonIsTappedOnItsOwnPoint)
{
    // Built by hand with no owner in the scene: for a spot the answer must come straight from
    // screen, unchanged.
    BotVision::Target spot;
    spot.kind = BotVision::Kind::Spot;
    spot.screen = {123, 456};
    const Vector2 at = FingerAim::VisibleCentre(*camera, spot);
    EXPECT_EQ(at.x, 123);
    EXPECT_EQ(at.y, 456);
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
