/*
 * Exercises levels from their authored data to the saved result: looking up and reading the data,
 * chaining stages, combat, travel, the end of a level and the look of its surroundings. Tests on
 * LevelFixture describe stages with AddLevel, build them with BuildGame, start play with
 * OnTapToShoot and then move it on by killing enemies or stepping frames. AddLevel has to come
 * before BuildGame, which builds from what the database holds at that moment. Deaths and hits take
 * effect inside the call, whereas travel needs frames. Game state is static, so tests that build
 * several games call Restart before each one.
 */
#include "tests/game/level/LevelFixture.h"

#include "engine/content/Assets.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSettings.h"
#include "game/shooting/ShootingController.h"

namespace Lumora::Sudsfire::Testing {

REGISTER_COMPONENT(TestEnemy);

using namespace Engine;

TEST(LevelsDatabase, LevelNumbersCycleThroughTheAuthoredLevels)
{
    LevelsDatabase database;
    database.levels.resize(5);
    struct Case
    {
        int levelNumber;
        int index;
    };
    // Numbers wrap in both directions: 12 leaves 2 when divided by 5. In C++ the remainder of -1
    // and of -6 by 5 is -1, which would index before the array, so negative numbers must be
    // shifted up to 4.
    const Case CASES[] = {{0, 0}, {4, 4}, {5, 0}, {12, 2}, {-1, 4}, {-6, 4}};
    for (const Case& c : CASES)
        EXPECT_EQ(database.GetLevel(c.levelNumber), &database.levels[c.index])
            << "level number " << c.levelNumber;
    // An empty list gives null, since there is no length to divide by.
    EXPECT_EQ(LevelsDatabase().GetLevel(0), nullptr);
}

// Reading these assets resolves prefab names, which needs the headless engine but no built game.
class LevelsDatabaseContent : public Engine::Testing::HeadlessFixture
{
};

TEST_F(LevelsDatabaseContent, RefusesWhatCannotBePlayed)
{
    struct Case
    {
        const char* json;
        const char* error;
    };
    // Messages locate the fault by a path with indices from zero, so the second level is
    // levels[1]. The last case names a prefab that exists but lacks the stage component, so being
    // loadable is not enough.
    const Case CASES[] = {
        {R"({"levels": []})", "levels: the list is empty"},
        {R"({"levels": [{"stages": ["prefabs/stages/office_entry"]}, {"stages": []}]})",
         "levels[1].stages: a level needs at least one stage"},
        {R"({"levels": [{"stages": ["prefabs/stages/office_entry", null]}]})",
         "levels[0].stages[1]: empty stage entry"},
        {R"({"levels": [{"stages": ["prefabs/effects/foam_splash"]}]})",
         "levels[0].stages[0]: the prefab's root has no LevelStage"},
    };
    for (const Case& c : CASES) {
        auto result = ReadDataAsset<LevelsDatabase>(nlohmann::json::parse(c.json), "levels.json");
        ASSERT_FALSE(result) << c.json;
        // Only a part of the text is compared, so wording around the path and reason may change
        // without breaking the test.
        EXPECT_NE(result.error().ToString().find(c.error), std::string::npos) << result.error().ToString();
        EXPECT_NE(result.error().ToString().find("levels.json"), std::string::npos);
    }
    auto shipped = Assets::Load<LevelsDatabase>(LevelsDatabase::ASSET_NAME);
    ASSERT_TRUE(shipped) << shipped.error().ToString();
    const std::vector<LevelData>& levels = shipped.value()->Levels();
    EXPECT_GE(levels.size(), 30u);
    // The failure texts count levels from 1, unlike the indices in the reader's own messages.
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_NE(levels[i].Environment(), nullptr) << "level " << i + 1 << " is not dressed";
        // Finales run to five stages; more would outlast a phone session's attention.
        EXPECT_LE(levels[i].Stages().size(), 5u) << "level " << i + 1;
    }
}

TEST_F(LevelsDatabaseContent, AnUnknownEnvironmentNamesItsLevel)
{
    // The faulty entry is the second one, so a message that always named the first level would be
    // caught.
    auto result = ReadDataAsset<LevelsDatabase>(
        nlohmann::json::parse(R"({"levels": [{"stages": ["prefabs/stages/office_entry"]},
            {"stages": ["prefabs/stages/office_entry"], "environment": "environments/moon_base"}]})"),
        "levels.json");
    ASSERT_FALSE(result);
    const std::string error = result.error().ToString();
    EXPECT_NE(error.find("levels[1].environment"), std::string::npos) << error;
    EXPECT_NE(error.find("environments/moon_base"), std::string::npos) << error;
}

TEST_F(LevelsDatabaseContent, EnvironmentRefusesRemapsThatCannotWork)
{
    struct Case
    {
        const char* json;
        const char* error;
    };
    // The duplicate check spans the whole list: office_wall belongs to the first remap and
    // reappears as the second name of the second, hence materialRemaps[1].from[1]. Otherwise the
    // material's replacement would be ambiguous. The fog case is refused because its end, 20, lies
    // before its start, 40.
    const Case CASES[] = {
        {R"({"materialRemaps": [{"from": ["office_wall"]}]})", "materialRemaps[0].to: a remap needs the material"},
        {R"({"materialRemaps": [{"from": [], "to": "lab_wall"}]})", "materialRemaps[0].from: a remap needs at least"},
        {R"({"materialRemaps": [{"from": ["office_wall"], "to": "lab_wall"},
                                {"from": ["office_floor", "office_wall"], "to": "lab_floor"}]})",
         "materialRemaps[1].from[1]: 'office_wall' is remapped twice"},
        {R"({"materialRemaps": [{"from": ["no_such_paint"], "to": "lab_wall"}]})", "no_such_paint"},
        {R"({"fogStartDistance": 40, "fogEndDistance": 20})", "fogEndDistance: the fog ends"},
        {R"({"shadowStrength": 2})", "shadowStrength"},
    };
    for (const Case& c : CASES) {
        auto result = ReadDataAsset<EnvironmentData>(nlohmann::json::parse(c.json), "env.json");
        ASSERT_FALSE(result) << c.json;
        EXPECT_NE(result.error().ToString().find(c.error), std::string::npos) << result.error().ToString();
    }
}

TEST_F(LevelFixture, StagesAreChainedAtTheirAnchorsExactly)
{
    // The first two stages turn as well as shift their successors, so a chain that only added up
    // positions would fail at the rotation check.
    AddLevel({{.nextStage = {1.5f, 0.25f, 12}, .nextStageRotation = {0, 90, 0}},
              {.nextStage = {0, 1, 8}, .nextStageRotation = {0, -30, 5}},
              {}});
    BuildGame();
    ASSERT_EQ(level->levelStages.size(), 3u);
    EXPECT_EQ(level->levelRoot->name, "[Level]");
    // Two passes cover the pairs 0-1 and 1-2; the last stage has no successor.
    for (int i = 0; i < 2; ++i) {
        Transform* anchor = Stage(i)->NextStagePosition();
        Transform* next = Stage(i + 1)->transform();
        // Positions must match exactly, while rotations get a tiny margin for rounding in the
        // quaternion products.
        EXPECT_EQ(next->position(), anchor->position()) << "stage " << i + 1;
        EXPECT_LT(Quaternion::Angle(next->rotation(), anchor->rotation()), 1e-3f) << "stage " << i + 1;
        EXPECT_FALSE(anchor->GetChild(0)->gameObject()->activeSelf()) << "the anchor's marker is hidden";
    }
    // The player waits at the first stage's start point with shooting off.
    EXPECT_EQ(player->transform()->position(), Stage(0)->PlayerStartPosition()->position());
    EXPECT_FALSE(ShootingController::IsShootingActive());
    EXPECT_FALSE(GameController::IsGameActive());
}

TEST_F(LevelFixture, StageCompletesWhenItsDeathsAddUp)
{
    struct Case
    {
        const char* name;
        int enemies;
        std::vector<bool> deadOnArrival;
        int killsToClear; // living enemies killed before the stage reports itself clear
    };
    // In the third case enemies 0 and 2 are alive: the game must still run after the first kill
    // and end with the second. The first two cases need no kill, so the tap alone completes the
    // level.
    const Case CASES[] = {
        {"no enemies", 0, {}, 0},
        {"all dead on arrival", 2, {true, true}, 0},
        {"one of three dead on arrival", 3, {false, true, false}, 2},
        {"three alive", 3, {}, 3},
    };
    for (const Case& c : CASES) {
        Restart();
        AddLevel({{.enemies = c.enemies, .deadOnArrival = c.deadOnArrival}});
        BuildGame();
        GameController::OnTapToShoot();
        // Combat starts once for dead enemies too, so arriving dead does not exempt an enemy from
        // the call.
        for (int i = 0; i < c.enemies; ++i)
            EXPECT_EQ(EnemyOf(0, i)->combatStarts, 1) << c.name;
        int killed = 0;
        for (int i = 0; i < c.enemies; ++i) {
            if (EnemyOf(0, i)->IsDead()) continue;
            // Checked before each kill, so a stage that reports itself clear too early fails here
            // with the number of kills so far.
            EXPECT_TRUE(GameController::IsGameActive()) << c.name << ": cleared after " << killed << " kills";
            EnemyOf(0, i)->Die();
            ++killed;
        }
        EXPECT_EQ(killed, c.killsToClear) << c.name;
        EXPECT_FALSE(GameController::IsGameActive()) << c.name << ": the one-stage level is complete";
        EXPECT_EQ(GameController::LevelIndex(), 1) << c.name;
    }
}

TEST_F(LevelFixture, ASecondStartDoesNotCountDeathsTwice)
{
    AddLevel({{.enemies = 2}});
    BuildGame();
    GameController::OnTapToShoot();
    GameController::OnTapToShoot();
    EXPECT_EQ(EnemyOf(0, 0)->combatStarts, 1);
    // Had the second tap subscribed to the deaths again, this one death would count as two and
    // clear the stage.
    EnemyOf(0, 0)->Die();
    EXPECT_TRUE(GameController::IsGameActive()) << "one of two enemies dead: the stage is not clear";
    EnemyOf(0, 1)->Die();
    EXPECT_FALSE(GameController::IsGameActive());
}

TEST_F(LevelFixture, PlayerTravelsThroughEmptyStagesWithShootingOffUntilTheLevelIsComplete)
{
    // With no enemies each stage is clear on arrival, so one tap carries the player through all
    // three.
    AddLevel({{.extraPoints = {{2, 0, 5}}}, {.nextStageRotation = {0, 90, 0}}, {}});
    BuildGame();
    GameController::OnTapToShoot();
    EXPECT_TRUE(PlayerController::IsMovementEnabled()) << "the first stage was clear on arrival";
    int maxStage = 0;
    // The limit of 1800 frames, 30 s at 60 frames per second, ends the loop if travel gets stuck;
    // the check after it then fails instead of the test hanging.
    for (int frame = 0; frame < 60 * 30 && GameController::IsGameActive(); ++frame) {
        EXPECT_FALSE(ShootingController::IsShootingActive())
            << "frame " << frame << ", stage " << level->CurrentStageIndex;
        StepFrames(1);
        // The index is read after the step, so a stage entered on the very frame that ends the
        // level still counts.
        maxStage = std::max(maxStage, level->CurrentStageIndex);
    }
    EXPECT_FALSE(GameController::IsGameActive());
    EXPECT_EQ(maxStage, 2);
    EXPECT_EQ(GameController::LevelIndex(), 1);
    Transform* lastStart = Stage(2)->PlayerStartPosition();
    EXPECT_LT(Vector3::Distance(player->transform()->position(), lastStart->position()), 1e-4f);
    EXPECT_LT(Quaternion::Angle(player->transform()->rotation(), lastStart->rotation()), 0.1f);
}

TEST_F(LevelFixture, ShootingIsOnAtAStageThatWaitsForItsEnemies)
{
    AddLevel({{.enemies = 1}, {.enemies = 1}});
    BuildGame();
    GameController::OnTapToShoot();
    EXPECT_TRUE(ShootingController::IsShootingActive());
    // The stage's only enemy dies, and shooting is switched off within this same call, before any
    // travel frame has run.
    EnemyOf(0, 0)->Die();
    EXPECT_FALSE(ShootingController::IsShootingActive()) << "off while travelling";
    ASSERT_TRUE(TravelTo(1));
    EXPECT_TRUE(ShootingController::IsShootingActive());
    EXPECT_EQ(EnemyOf(1, 0)->combatStarts, 1) << "the second stage's combat starts on arrival";
}

TEST_F(LevelFixture, ADeadPlayerIsNotMovedOnByItsStage)
{
    AddLevel({{.enemies = 1}, {.enemies = 1}});
    BuildGame();
    GameController::OnTapToShoot();
    player->OnObjectHitted(Vector3::forward(), Vector3(), BulletData());
    EXPECT_FALSE(GameController::IsGameActive());
    EXPECT_FALSE(player->isActive);
    // For a living player this death would clear the stage and start the move to the next one.
    EnemyOf(0, 0)->Die();
    // Two seconds give a wrongly started journey time to show.
    StepFrames(120);
    EXPECT_EQ(level->CurrentStageIndex, 0);
    EXPECT_FALSE(PlayerController::IsMovementEnabled());
    EXPECT_EQ(EnemyOf(1, 0)->combatStarts, 0) << "the next stage's combat never starts";
    EXPECT_EQ(GameController::LevelIndex(), 0);
}

TEST_F(LevelFixture, OnlyTheFirstOfCompletionAndFailureCounts)
{
    struct Case
    {
        const char* name;
        bool tap;           // play started
        bool completeFirst; // the level completes, then the player is hit
        int levelIndex;
        bool playerAlive;
    };
    // On the menu neither outcome counts because play has not begun. During play the hit fails the
    // level first and the index stays 0; in the last case completion comes first, so the index is
    // 1 and the hit no longer harms the player.
    const Case CASES[] = {
        {"hit on the menu", false, false, 0, true},
        {"hit during play", true, false, 0, false},
        {"hit after the last stage", true, true, 1, true},
    };
    for (const Case& c : CASES) {
        Restart();
        AddLevel({{.enemies = 1}});
        BuildGame();
        if (c.tap) GameController::OnTapToShoot();
        if (c.completeFirst) EnemyOf(0, 0)->Die();
        player->OnObjectHitted(Vector3::forward(), Vector3(), BulletData());
        // Both outcomes are reported again in every case. The late calls must change nothing, or
        // the index would rise to 1 after a failure or to 2 after a completion.
        GameController::LevelFailed();
        GameController::LevelComplete();
        EXPECT_FALSE(GameController::IsGameActive()) << c.name;
        EXPECT_EQ(GameController::LevelIndex(), c.levelIndex) << c.name;
        // Before the tap the player is unharmed but not yet active, so being alive is not enough
        // for this flag.
        EXPECT_EQ(player->isActive, c.playerAlive && c.tap) << c.name;
    }
}

TEST_F(LevelFixture, CompletedLevelIsOnDiskAtTheNextSavePoint)
{
    // A single stage without enemies completes on the tap, so no frames are needed.
    AddLevel({{}});
    BuildGame();
    GameController::OnTapToShoot();
    ASSERT_EQ(GameController::LevelIndex(), 1);
    SaveController::Save();
    // Writing may still be going on when Save returns. Waiting first, then unloading the copy in
    // memory, makes sure that the value read below comes from disk.
    SaveController::WaitForPendingWrites();
    SaveController::Unload();
    SaveController::Initialise(false, false, 0.0f);
    EXPECT_EQ(SaveController::GetSaveObject<SimpleIntSave>(GameController::LEVEL_INDEX_HASH)->Value(), 1);
}

TEST_F(LevelFixture, CameraPathRaisesExtraPointsByTheStartHeight)
{
    AddLevel({{.extraPoints = {{1, 0, 4}, {2, 0.5f, 6}}, .start = {0, 2, 0}}, {}});
    BuildGame();
    // The start point leads the path, and its height of 2 is added to the extra points: y 0
    // becomes 2 and y 0.5 becomes 2.5, while x and z stay. A stage without extra points yields its
    // start alone.
    std::vector<Vector3> path = Stage(0)->GetCameraPath();
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path[0], Vector3(0, 2, 0));
    EXPECT_EQ(path[1], Vector3(1, 2, 4));
    EXPECT_EQ(path[2], Vector3(2, 2.5f, 6));
    EXPECT_EQ(Stage(1)->GetCameraPath().size(), 1u);
}

namespace {
// Makes a material with nothing but a name. Each call returns a new object, and the checks compare
// pointers, so they tell which material is in use and not how it looks.
std::shared_ptr<Material> Paint(const char* name)
{
    auto material = std::make_shared<Material>();
    material->name = name;
    return material;
}
} // namespace

TEST_F(LevelFixture, LoadingALevelDressesItInItsEnvironment)
{
    GameObject* sunObject = GameObject::Create("Sun");
    Light* sun = sunObject->AddComponent<Light>();
    GameObject* cameraObject = GameObject::Create("Main Camera");
    // The tag marks this camera as the main one, whose background takes the sky colour.
    cameraObject->tag = "MainCamera";
    Camera* camera = cameraObject->AddComponent<Camera>();

    std::shared_ptr<Material> wall = Paint("test_wall"), crate = Paint("test_crate"), marker = Paint("test_marker");
    std::shared_ptr<Material> lab = Paint("test_lab_wall");
    EnvironmentData environment;
    // One remap may list several sources: wall and crate both turn into lab.
    environment.materialRemaps = {{{wall, crate}, lab}};
    environment.lightColor = Color(0.2f, 0.4f, 0.6f);
    environment.lightIntensity = 1.3f;
    environment.lightRotation = {20, -45, 0};
    environment.ambientSkyColor = Color(0.9f, 0.1f, 0.1f);
    environment.fogStartDistance = 12;
    environment.fogEndDistance = 34;
    environment.skyColor = Color(0.1f, 0.2f, 0.3f);

    AddLevel({{}, {}});
    // The level keeps a plain pointer to this local object, which therefore has to exist for as
    // long as the level is in use.
    database.levels[0].environment = &environment;
    // The first stage draws a wall (remapped) and a marker (left alone); the second a crate (remapped).
    GameObject* first = database.levels[0].stages[0];
    // The renderers are added to the stage templates, so this must happen before BuildGame copies
    // them into the level.
    GameObject* wallObject = GameObject::CreateIn(SceneManager::templateScene(), "Wall", first->transform());
    wallObject->AddComponent<MeshRenderer>()->sharedMaterials = {wall, marker};
    GameObject* crateObject = GameObject::CreateIn(SceneManager::templateScene(), "Crate",
                                                   database.levels[0].stages[1]->transform());
    crateObject->SetActive(false);
    crateObject->AddComponent<MeshRenderer>()->sharedMaterials = {crate};

    BuildGame();
    ASSERT_EQ(level->levelStages.size(), 2u);
    auto materialsOf = [](LevelStage* stage, const char* child) {
        return stage->transform()->Find(child)->gameObject()->GetComponent<MeshRenderer>()->sharedMaterials;
    };
    // Materials are replaced slot by slot: the marker, which no remap names, keeps its place in
    // the second slot.
    EXPECT_EQ(materialsOf(Stage(0), "Wall"), (std::vector<std::shared_ptr<Material>>{lab, marker}));
    EXPECT_EQ(materialsOf(Stage(1), "Crate"), (std::vector<std::shared_ptr<Material>>{lab})) << "inactive too";
    // Dressing works on the copies. Writing to the template would carry this environment over into
    // later levels built from the same stage.
    EXPECT_EQ(wallObject->GetComponent<MeshRenderer>()->sharedMaterials[0], wall) << "the template keeps its own";

    EXPECT_EQ(sun->color, environment.lightColor);
    EXPECT_FLOAT_EQ(sun->intensity, 1.3f);
    EXPECT_LT(Quaternion::Angle(sunObject->transform()->rotation(), Quaternion::Euler(20, -45, 0)), 1e-3f);
    EXPECT_EQ(RenderSettings::ambientSkyColor, environment.ambientSkyColor);
    EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance, 12);
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance, 34);
    EXPECT_EQ(camera->backgroundColor, environment.skyColor);
}

TEST_F(LevelFixture, ALevelWithoutAnEnvironmentKeepsTheSceneLook)
{
    Light* sun = GameObject::Create("Sun")->AddComponent<Light>();
    // Both colours are noted before the game is built, so the test compares with whatever the
    // scene had and not with fixed defaults.
    const Color authored = sun->color;
    const Color fog = RenderSettings::fogColor;
    AddLevel({{}});
    BuildGame();
    EXPECT_EQ(sun->color, authored);
    EXPECT_EQ(RenderSettings::fogColor, fog);
}

} // namespace Lumora::Sudsfire::Testing
