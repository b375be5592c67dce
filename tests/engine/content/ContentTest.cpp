#include "engine/content/Assets.h"
#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"
#include "tests/support/HeadlessFixture.h"

#include <filesystem>
#include <fstream>

using namespace Engine;

namespace {

enum class Mood { Calm, Angry };

} // namespace

REGISTER_ENUM_NAMES(Mood, "Calm", "Angry")

namespace {

int pressed = 0;

class Spot : public Behaviour
{
public:
    float size = 1;
    Mood mood = Mood::Calm;
    Ref<Transform> aim;
    GameObject* hatPrefab = nullptr;
    ActionList onPressed;
    void Fields(FieldVisitor& v) override
    {
        v("size", size);
        v("mood", mood);
        v("aim", aim);
        v("hatPrefab", hatPrefab);
        v("onPressed", onPressed);
    }
    void Press() { ++pressed; }
};
REGISTER_COMPONENT(Spot);
REGISTER_ACTION(Spot, Press);

struct Tuning
{
    int hitsToKill = 3;
    std::vector<float> speeds;
    Color tint = Color::white();
    void Fields(FieldVisitor& v)
    {
        v("hitsToKill", hitsToKill);
        v("speeds", speeds);
        v("tint", tint);
    }
};

class ContentTest : public Testing::HeadlessFixture
{
protected:
    std::filesystem::path dir;
    std::filesystem::path previousRoot;

    void SetUp() override
    {
        HeadlessFixture::SetUp();
        previousRoot = Assets::root();
        dir = std::filesystem::temp_directory_path() /
              ("sudsfire-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "prefabs");
        std::filesystem::create_directories(dir / "databases");
        Assets::UnloadAll();
        Assets::SetRoot(dir);
    }
    void TearDown() override
    {
        Assets::UnloadAll();
        Assets::SetRoot(previousRoot);
        std::filesystem::remove_all(dir);
        HeadlessFixture::TearDown();
    }
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / name) << text;
    }
};

TEST_F(ContentTest, PrefabLoadsFieldsReferencesAndActions)
{
    pressed = 0;
    Write("prefabs/hat.json", R"({"name": "Hat"})");
    Write("prefabs/enemy.json", R"({
        "name": "Enemy", "layer": 5, "tag": "Enemy",
        "components": [{"type": "Spot", "size": 2.5, "mood": "Angry", "aim": "Body/Hand",
                        "hatPrefab": "prefabs/hat",
                        "onPressed": [{"target": "Body", "component": "Spot", "method": "Press"}]}],
        "children": [{"name": "Body", "position": [0, 1, 0],
                      "components": [{"type": "Spot"}],
                      "children": [{"name": "Hand", "rotation": [0, 90, 0]}]}]
    })");
    auto templ = Assets::LoadPrefab("prefabs/enemy");
    ASSERT_TRUE(templ) << templ.error().ToString();
    EXPECT_EQ(templ.value()->scene(), &SceneManager::templateScene());

    GameObject* enemy = Prefab::Spawn("prefabs/enemy");
    ASSERT_NE(enemy, nullptr);
    Spot* spot = enemy->GetComponent<Spot>();
    EXPECT_FLOAT_EQ(spot->size, 2.5f);
    EXPECT_EQ(spot->mood, Mood::Angry);
    EXPECT_EQ(spot->aim.Get(), enemy->transform()->Find("Body/Hand")) << "reference remapped into the copy";
    EXPECT_EQ(spot->hatPrefab, Assets::GetPrefab("prefabs/hat"));
    EXPECT_EQ(enemy->layer(), 5);
    EXPECT_EQ(enemy->tag, "Enemy");
    EXPECT_EQ(enemy->transform()->Find("Body")->position(), Vector3(0, 1, 0));
    spot->onPressed.Invoke();
    EXPECT_EQ(pressed, 1);
    // The copy's action targets the copy's Body, not the template's.
    EXPECT_EQ(spot->onPressed.entries[0].target.Get(), enemy->transform()->Find("Body")->gameObject());

    // Writing it back and building again gives the same tree.
    nlohmann::json written = Prefab::Write(*enemy);
    auto rebuilt = Prefab::Build(written, SceneManager::GetActiveScene(), nullptr, "written");
    ASSERT_TRUE(rebuilt) << rebuilt.error().ToString();
    Spot* again = rebuilt.value()->GetComponent<Spot>();
    EXPECT_EQ(again->aim.Get(), rebuilt.value()->transform()->Find("Body/Hand"));
    EXPECT_EQ(again->mood, Mood::Angry);
    EXPECT_EQ(written, Prefab::Write(*rebuilt.value()));
}

TEST_F(ContentTest, BadContentGivesErrorsNamingFileAndPath)
{
    struct Case
    {
        const char* json;
        const char* expected; // fragment of the error text
    };
    const Case CASES[] = {
        {R"({"components": [{"type": "Spot", "size": "big"}]})", "bad.json: components[0].size: expected a number, got a string"},
        {R"({"components": [{"type": "Nope"}]})", "bad.json: components[0]: unknown component type 'Nope'"},
        {R"({"components": [{"type": "Spot", "aim": "Missing/Bone"}]})", "components[0].aim: no object at path 'Missing/Bone'"},
        {R"({"components": [{"type": "Spot", "mood": "Sleepy"}]})", "components[0].mood: unknown value 'Sleepy'"},
        {R"({"components": [{"type": "Spot", "sise": 1}]})", "components[0]: unknown field 'sise'"},
        {R"({"children": [{"name": "A", "prefab": "prefabs/missing"}]})", "children[0].prefab: prefab 'prefabs/missing' could not be loaded"},
        {R"({"components": [{"type": "Spot", "onPressed": [{"target": "", "component": "Spot", "method": "Explode"}]}]})", "'Spot.Explode' is not an action content may call (actions: Press)"},
        {R"({"layer": "NoSuchLayer"})", "layer: unknown layer"},
        {R"({"name": "A", "oops": 1})", "oops: unknown key"},
        {R"({"children": [1, 2]})", "children[0]: expected an object, got an integer"},
        {R"([1, 2)", "invalid JSON"},
    };
    for (const Case& c : CASES) {
        Assets::UnloadAll();
        Write("prefabs/bad.json", c.json);
        int before = SceneManager::templateScene().objectCount();
        auto r = Assets::LoadPrefab("prefabs/bad");
        ASSERT_FALSE(r) << c.json;
        EXPECT_NE(r.error().ToString().find(c.expected), std::string::npos)
            << "got: " << r.error().ToString() << "\nexpected: " << c.expected;
        EXPECT_EQ(SceneManager::templateScene().objectCount(), before) << "a failed load leaves nothing behind";
    }
}

TEST_F(ContentTest, PrefabCyclesAndMissingFilesAreErrors)
{
    Write("prefabs/a.json", R"({"children": [{"prefab": "prefabs/b"}]})");
    Write("prefabs/b.json", R"({"children": [{"prefab": "prefabs/a"}]})");
    auto r = Assets::LoadPrefab("prefabs/a");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().ToString().find("prefab reference cycle: prefabs/a -> prefabs/b -> prefabs/a"), std::string::npos)
        << r.error().ToString();
    auto missing = Assets::LoadPrefab("prefabs/none");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().ToString().find("none.json: file not found"), std::string::npos);
}

TEST_F(ContentTest, DataAssetsLoadOnceAndReportBadFields)
{
    Write("databases/tuning.json", R"({"hitsToKill": 5, "speeds": [1, 2.5], "tint": "#FF000080"})");
    Tuning* t = Assets::Get<Tuning>("databases/tuning");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->hitsToKill, 5);
    EXPECT_EQ(t->speeds, (std::vector<float>{1, 2.5f}));
    EXPECT_EQ(t->tint, Color(1, 0, 0, 128 / 255.0f));
    EXPECT_EQ(Assets::Get<Tuning>("databases/tuning"), t) << "loaded once";
    EXPECT_EQ(Assets::NameOf(t), "databases/tuning");

    Write("databases/broken.json", R"({"speeds": [1, "fast"]})");
    EXPECT_EQ(Assets::Get<Tuning>("databases/broken"), nullptr);
    EXPECT_TRUE(log->ContainsFragment("broken.json: speeds[1]: expected a number, got a string"));
}

} // namespace
