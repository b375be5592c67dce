// The player's body swept along the travels between stages: what it meets, how close, and the shipped levels.
#include "game/level/TravelClearance.h"
#include "engine/content/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/level/BaseEnemy.h"
#include "game/level/LevelStage.h"
#include "game/level/LevelsDatabase.h"
#include "tests/support/HeadlessFixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

/// An obstacle that a stage lists (a barrier, say): dead once the player leaves its stage.
class StandingObstacle : public BaseEnemy
{
public:
    void Die() override { isDead = true; }
    void OnCombatStart() override {}
    void OnHitPointTriggered(Vector3, Vector3, const BulletData&) override {}
};

// Builds small stage templates out of boxes and a hand-made player body, so that the expected
// clearances can be worked out from the numbers in each test.
class TravelClearanceTest : public Engine::Testing::HeadlessFixture
{
protected:
    struct Box
    {
        const char* name;
        Vector3 center;
        // Full extents, not halves: the test floor, centred at y = -0.5 and 1 high, has its top at
        // y = 0.
        Vector3 size;
        bool listedObstacle = false; // under a BaseEnemy the stage lists
    };

    /// A stage template: start at the origin, next stage 10 m ahead, optional extra points, boxes.
    GameObject* MakeStage(const std::vector<Box>& boxes, const std::vector<Vector3>& extraPoints = {})
    {
        Scene& templates = SceneManager::templateScene();
        // Each root has the same name, so "Stage/Floor" in a result does not tell which of the two
        // stages the floor belongs to.
        GameObject* root = GameObject::CreateIn(templates, "Stage");
        GameObject* start = GameObject::CreateIn(templates, "Player Start", root->transform());
        GameObject* next = GameObject::CreateIn(templates, "Next Stage", root->transform());
        next->transform()->SetLocalPosition({0, 0, 10});
        auto* stage = root->AddComponent<LevelStage>();
        stage->playerStartPosition = start->transform();
        stage->nextStagePosition = next->transform();
        for (Vector3 p : extraPoints) {
            GameObject* point = GameObject::CreateIn(templates, "Point", root->transform());
            point->transform()->SetLocalPosition(p);
            stage->extraPathPoints.push_back(point->transform());
        }
        for (const Box& b : boxes) {
            Transform* parent = root->transform();
            // A listed obstacle gets a holder between the root and the box, so its collider reads
            // "Stage/Barrier/Piece" and not "Stage/Piece". The holder stays at the root's origin,
            // which leaves the box's centre with the same meaning on both branches.
            if (b.listedObstacle) {
                GameObject* holder = GameObject::CreateIn(templates, "Barrier", root->transform());
                stage->enemies.push_back(holder->AddComponent<StandingObstacle>());
                parent = holder->transform();
            }
            GameObject* box = GameObject::CreateIn(templates, b.name, parent);
            box->transform()->SetLocalPosition(b.center);
            box->AddComponent<BoxCollider>()->SetSize(b.size);
        }
        return root;
    }

    static TravelBody Body()
    {
        // The two points are the centres of the capsule's end spheres: with a radius of 0.35 the
        // body reaches from y = 0.45 - 0.35 = 0.1 up to 1.6 + 0.35 = 1.95.
        TravelBody body;
        body.radius = 0.35f;
        body.bottom = {0, 0.45f, 0};
        body.top = {0, 1.6f, 0};
        body.movementSpeed = 3;
        return body;
    }
};

TEST_F(TravelClearanceTest, TheNearestColliderOfEachTravelIsNamedWithItsClearance)
{
    // Two stages 10 m apart; the travel runs straight along x = 0 unless extra points bend it.
    const Box FLOOR{"Floor", {0, -0.5f, 5}, {6, 1, 30}};
    struct Case
    {
        const char* what;
        std::vector<Box> boxes;
        // These pull the way aside without lying on it: the point at x = 4 bends it by 2 m, into
        // the middle of the right wall, which covers x = 0.5 to 3.5. A way running through the
        // point itself would pass beyond that wall.
        std::vector<Vector3> extraPoints;
        const char* collider; // the nearest on the travel
        // Distance from the body's surface, so the radius is already taken off; a negative value
        // is how deep the body sinks in.
        float clearance;      // metres, to 1 cm
    };
    // The wall is 0.2 thick and the body's axis runs through its middle, so the depth is 0.1 +
    // 0.35 = 0.45. The left door wall ends at x = -1.9 + 1.5 = -0.4 and the right one starts at
    // 0.5, so the left is nearer, and its 0.05 also beats the floor's 0.45 - 0.35 = 0.1. The last
    // row's piece would give -0.45 if it still counted.
    const Case CASES[] = {
        {"a wall across the way", {FLOOR, {"Wall", {0, 1.5f, 5}, {6, 3, 0.2f}}}, {}, "Stage/Wall", -0.45f},
        {"a door the way runs through",
         {FLOOR,
          {"Wall Left", {-1.9f, 1.5f, 5}, {3, 3, 0.2f}},
          {"Wall Right", {2.0f, 1.5f, 5}, {3, 3, 0.2f}}},
         {},
         "Stage/Wall Left",
         0.4f - 0.35f},
        {"the same door with the way bent 2 m aside",
         {FLOOR,
          {"Wall Left", {-1.9f, 1.5f, 5}, {3, 3, 0.2f}},
          {"Wall Right", {2.0f, 1.5f, 5}, {3, 3, 0.2f}}},
         {{4, 0, 5}},
         "Stage/Wall Right",
         -0.45f},
        {"a lintel low over the head",
         {FLOOR, {"Lintel", {0, 2.2f, 5}, {6, 0.4f, 0.4f}}},
         {},
         "Stage/Lintel",
         2.0f - 1.6f - 0.35f},
        {"only the floor under the soles", {FLOOR}, {}, "Stage/Floor", 0.1f},
        {"a barrier of the stage being left is gone",
         {FLOOR, {"Piece", {0, 1, 5}, {6, 2, 0.2f}, true}},
         {},
         "Stage/Floor",
         0.1f},
    };
    std::string error;
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        LevelsDatabase database;
        LevelData level;
        level.stages = {MakeStage(c.boxes, c.extraPoints), MakeStage({FLOOR})};
        database.levels.push_back(level);
        std::vector<TravelClearance> result = TravelClearanceCheck::Measure(database, Body());
        // Fatal on a mismatch, because the travel is read by its index: the entries alternate
        // between standing at a stage and travelling to the next.
        ASSERT_EQ(result.size(), 3u) << "standing at 1, 1 -> 2, standing at 2";
        const TravelClearance& travel = result[1];
        EXPECT_EQ(travel.level, 1);
        EXPECT_EQ(travel.fromStage, 1);
        EXPECT_EQ(travel.toStage, 2);
        EXPECT_EQ(travel.collider, c.collider) << travel.Describe();
        EXPECT_NEAR(travel.clearance, c.clearance, 0.01f) << travel.Describe();
        EXPECT_NE(travel.Describe().find(std::string("level 1, stage 1 -> 2: '") + c.collider),
                  std::string::npos)
            << travel.Describe();
    }
}

TEST_F(TravelClearanceTest, AStageObstacleCountsWhileThePlayerStandsBeforeIt)
{
    const Box FLOOR{"Floor", {0, -0.5f, 5}, {6, 1, 30}};
    LevelsDatabase database;
    LevelData level;
    // The next stage's barrier stands right at its start point: met on the way in and while standing there.
    level.stages = {MakeStage({FLOOR}), MakeStage({FLOOR, {"Piece", {0, 1, 0}, {6, 2, 0.2f}, true}})};
    database.levels.push_back(level);
    // The piece is centred on the second stage's start and spans y = 0 to 2, so the body stands
    // inside it. Unlike the barrier left behind in the test above, this obstacle belongs to the
    // stage being entered and still counts.
    std::vector<TravelClearance> result = TravelClearanceCheck::Measure(database, Body());
    ASSERT_EQ(result.size(), 3u);
    EXPECT_TRUE(result[2].IsStanding());
    EXPECT_EQ(result[1].collider, "Stage/Barrier/Piece") << result[1].Describe();
    EXPECT_EQ(result[2].collider, "Stage/Barrier/Piece") << result[2].Describe();
    EXPECT_LT(result[2].clearance, 0.0f);
}

TEST_F(TravelClearanceTest, ThePlayersBodyComesFromItsPrefab)
{
    std::string error;
    GameObject* player = Assets::GetPrefab("prefabs/player");
    ASSERT_NE(player, nullptr);
    std::optional<TravelBody> body = TravelBody::FromPrefab(*player, error);
    ASSERT_TRUE(body) << error;
    EXPECT_NEAR(body->radius, 0.35f, 1e-4f);
    // The lower sphere's centre lies one radius above the foot room, which keeps the body's lowest
    // point FOOT_ROOM over the player's origin and the floor from counting as a touch.
    EXPECT_NEAR(body->bottom.y, 0.35f + TravelBody::FOOT_ROOM, 1e-4f);
    EXPECT_NEAR(body->top.y, 1.6f, 1e-4f) << "the camera";
    EXPECT_GT(body->movementSpeed, 0.0f);

    GameObject* bare = GameObject::Create("Bare");
    EXPECT_FALSE(TravelBody::FromPrefab(*bare, error));
    EXPECT_NE(error.find("PlayerController"), std::string::npos) << error;
}

/// Fails once per entry closer than the minimum clearance, naming it; prints the count and the closest one.
void ExpectClear(const std::vector<TravelClearance>& result, const char* what)
{
    // front() below needs an entry, and an empty result would otherwise pass as if nothing were
    // too close.
    ASSERT_FALSE(result.empty());
    const TravelClearance* worst = &result.front();
    int tooClose = 0;
    for (const TravelClearance& c : result) {
        // Taken before the early continue, so the closest entry is known even when nothing is too
        // close.
        if (c.clearance < worst->clearance) worst = &c;
        // A clearance equal to the minimum passes.
        if (c.clearance >= TravelClearanceCheck::MINIMUM_CLEARANCE) continue;
        ++tooClose;
        ADD_FAILURE() << c.Describe();
    }
    std::printf("%s: %zu travels and stands, %d closer than %.2f m; the closest: %s\n", what, result.size(),
                tooClose, TravelClearanceCheck::MINIMUM_CLEARANCE, worst->Describe().c_str());
}

std::optional<TravelBody> PlayerBody()
{
    // ASSERT macros return without a value and so can't be used in this function; the null check
    // does their work, and callers assert on the optional.
    std::string error;
    GameObject* player = Assets::GetPrefab("prefabs/player");
    EXPECT_NE(player, nullptr);
    if (!player) return std::nullopt;
    std::optional<TravelBody> body = TravelBody::FromPrefab(*player, error);
    EXPECT_TRUE(body) << error;
    return body;
}

// Every travel of every shipped level keeps the player's body and camera out of the walls, doors and props.
TEST_F(TravelClearanceTest, ShippedTravelsKeepThePlayerClearOfEveryCollider)
{
    auto levels = Assets::Load<LevelsDatabase>(LevelsDatabase::ASSET_NAME);
    ASSERT_TRUE(levels) << levels.error().ToString();
    std::optional<TravelBody> body = PlayerBody();
    ASSERT_TRUE(body);
    ExpectClear(TravelClearanceCheck::Measure(*levels.value(), *body), "levels");
}

// Every stage template, whether a level uses it yet or not, leads the player clear of its own geometry to
// where the next stage starts.
TEST_F(TravelClearanceTest, EveryStageTemplateLeadsThePlayerClearToItsAnchor)
{
    std::optional<TravelBody> body = PlayerBody();
    ASSERT_TRUE(body);
    std::vector<TravelClearance> all;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Assets::PathOf("prefabs/stages")))
        if (entry.path().extension() == ".json")
            names.push_back("prefabs/stages/" + entry.path().stem().string());
    // Directory iteration has no defined order; sorting keeps the report the same from run to run.
    std::sort(names.begin(), names.end());
    // Guards against a wrong or nearly empty directory, where the loop would have little to
    // measure.
    ASSERT_GE(names.size(), 20u);
    for (const std::string& name : names) {
        GameObject* stage = Assets::GetPrefab(name);
        ASSERT_NE(stage, nullptr) << name;
        for (const TravelClearance& c : TravelClearanceCheck::MeasureStage(*stage, *body))
            all.push_back(c);
    }
    ExpectClear(all, "stage templates");
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
