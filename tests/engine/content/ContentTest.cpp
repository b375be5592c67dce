/*
 * Feeds small JSON files to the content loader and checks the objects, error texts and rewritten
 * JSON that come out. The components and data structs declared first list their fields through
 * Fields, and registration macros make them known to content by name. The fixture points Assets at
 * a fresh temporary folder, where tests write files before loading them as templates or data
 * assets and comparing spawned copies with what the JSON said. A loaded asset is kept, so a test
 * that reuses a file name after a successful load has to call UnloadAll in between. Two counters
 * shared by all Spots record action calls and Awake calls, so a test resets one before relying on
 * it.
 */
#include "engine/animation/TwoBoneIKConstraint.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Assets.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "tests/support/HeadlessFixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace Engine;

namespace {

enum class Mood
{
    Calm,
    Angry
};

} // namespace

// With no value list registered, the names stand for 0, 1 and so on in order. "Angry" can
// therefore also be read from the number 1, while 2 is refused as no value of the enum.
REGISTER_ENUM_NAMES(Mood, "Calm", "Angry")

namespace {

// Numbered with a gap, as a "pick any" value far past the others.
enum class Grade
{
    None = 0,
    Good = 1,
    Any = 999,
};

// A plain struct with no base class: data assets are read through Fields just as components are.
struct Graded
{
    Grade grade = Grade::None;
    void Fields(FieldVisitor& v) { v("grade", grade); }
};

} // namespace

// Names and values pair up by position, giving None 0, Good 1 and Any 999, so both lists must keep
// the same order and length.
REGISTER_ENUM_NAMES(Grade, "None", "Good", "Any")
REGISTER_ENUM_VALUES(Grade, 0, 1, 999)

namespace {

// Counts Press calls on every Spot. It lives as long as the process, so a value left by one test
// is still there in the next.
int pressed = 0;
// Counts Awake calls on every Spot, which tells sleeping templates from spawned copies.
int awakened = 0;

// Carries one field of each kind the loader treats differently: a number, an enum, a reference
// inside the prefab, a reference to another prefab and a list of actions.
class Spot : public Behaviour
{
public:
    float size = 1;
    Mood mood = Mood::Calm;
    // Given in JSON as an object path such as "Body/Hand". A copy gets its own target, so the
    // reference must be remapped when the prefab is spawned.
    Ref<Transform> aim;
    // Given in JSON as an asset name. It points at the template held by Assets, and spawned copies
    // share that same pointer.
    GameObject* hatPrefab = nullptr;
    ActionList onPressed;
    // The strings are the JSON keys, and the same list serves reading, writing and describing. A
    // key in the content that is not listed here is an error, as the 'sise' case shows.
    void Fields(FieldVisitor& v) override
    {
        v("size", size);
        v("mood", mood);
        v("aim", aim);
        v("hatPrefab", hatPrefab);
        v("onPressed", onPressed);
    }
    // Content can call this only because it is registered as an action below; a method name that
    // is not registered, such as "Explode", is refused when the prefab loads.
    void Press() { ++pressed; }
    void Awake() override { ++awakened; }
};
REGISTER_COMPONENT(Spot);
REGISTER_ACTION(Spot, Press);

// BASE_PREFAB has no Badge, so tests can add one to an instance without a clash, or override one
// to provoke the error for a component that is not there.
class Badge : public Component
{
public:
    int value = 0;
    void Fields(FieldVisitor& v) override { v("value", value); }
};
REGISTER_COMPONENT(Badge);

// A component with a rule across its fields.
class Range : public Component
{
public:
    // Both default to 0, so JSON that gives only "low": 3 breaks the rule (3 > 0), while JSON that
    // gives only "high": 2 keeps it.
    int low = 0, high = 0;
    void Fields(FieldVisitor& v) override
    {
        v("low", low);
        v("high", high);
    }
    // Compares two fields, so it can only run once both have been read. Equal bounds pass. The
    // text given to Fail ends up in an error that also names the component's place in the file.
    void Validate(ReadContext& ctx) const
    {
        if (low > high) ctx.Fail("low is above high");
    }
};
REGISTER_COMPONENT(Range);

// The defaults stay in force for keys the JSON leaves out, so a file with just "speeds" is
// complete.
struct Tuning
{
    int hitsToKill = 3;
    std::vector<float> speeds;
    Color tint = Color::white();
    void Fields(FieldVisitor& v)
    {
        v("hitsToKill", hitsToKill);
        // Only a lower bound is given, so the range is [0, inf). It applies to each element: [1,
        // -3] fails at speeds[1].
        v("speeds", speeds, FieldMeta::Range(0));
        v("tint", tint);
    }
};

// The REQUIRE_ASSET line below ties this type to databases/required, so CheckContent loads that
// file although no prefab refers to it.
struct Required
{
    int level = 0;
    void Fields(FieldVisitor& v) { v("level", level); }
};
// As game code names the assets it loads.
REQUIRE_ASSET(Required, "databases/required");

/// An enemy with a repeated component type on its Body, for the nested prefab cases.
const char* const BASE_PREFAB = R"({
    "name": "Base",
    "components": [{"type": "Spot", "size": 1}],
    "children": [{"name": "Body", "components": [{"type": "Spot"}, {"type": "Spot", "size": 2}],
                  "children": [{"name": "Hand"}]},
                 {"name": "Gun Holder", "components": [{"type": "Spot"}]}]
})";

// Gives each test its own content root and puts the earlier one back afterwards. Tests that load
// files depend on the root being set before the first load.
class ContentTest : public Testing::HeadlessFixture
{
protected:
    std::filesystem::path dir;
    // The asset root is shared by the whole process, so the old value is kept here for TearDown to
    // restore.
    std::filesystem::path previousRoot;

    void SetUp() override
    {
        HeadlessFixture::SetUp();
        previousRoot = Assets::root();
        // The test's name is part of the folder name, which keeps the files of one test out of
        // another's.
        dir = std::filesystem::temp_directory_path() /
              ("sudsfire-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An interrupted run may have left this folder behind. A path that does not exist is no
        // error for remove_all.
        std::filesystem::remove_all(dir);
        // An ofstream does not create missing folders, so Write would silently produce nothing for
        // these two without this step.
        std::filesystem::create_directories(dir / "prefabs");
        std::filesystem::create_directories(dir / "databases");
        // Anything loaded under the old root goes first, so that a name used here cannot find an
        // asset read from elsewhere.
        Assets::UnloadAll();
        Assets::SetRoot(dir);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: loaded templates go before the root, the folder and finally the
        // base fixture's state.
        Assets::UnloadAll();
        Assets::SetRoot(previousRoot);
        std::filesystem::remove_all(dir);
        HeadlessFixture::TearDown();
    }
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // file is complete before any load. An existing file is replaced. The name includes ".json",
    // unlike the asset names passed to Assets.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
};

// Follows one prefab through the whole round trip: load as a template, spawn a copy, use it, write
// it to JSON and build it again.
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
    // Loading first gives access to the error text; Spawn alone would only show a null pointer.
    auto templ = Assets::LoadPrefab("prefabs/enemy");
    ASSERT_TRUE(templ) << templ.error().ToString();
    EXPECT_EQ(templ.value()->scene(), &SceneManager::templateScene());

    GameObject* enemy = Prefab::Spawn("prefabs/enemy");
    ASSERT_NE(enemy, nullptr);
    Spot* spot = enemy->GetComponent<Spot>();
    EXPECT_FLOAT_EQ(spot->size, 2.5f);
    EXPECT_EQ(spot->mood, Mood::Angry);
    EXPECT_EQ(spot->aim.Get(), enemy->transform()->Find("Body/Hand")) << "reference remapped into the copy";
    // Unlike aim, this points outside the prefab, so the copy must still hold the shared template
    // and not a clone of it.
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
    // Writing the rebuilt tree must give the same JSON, so whatever the writer puts out, the
    // builder reads back without loss.
    EXPECT_EQ(written, Prefab::Write(*rebuilt.value()));
}

// Each row is a whole prefab file that must fail to load, paired with a piece of the error it must
// give. The rows cover wrong types and names, overrides on nested prefabs, clashing sibling names
// and numbers out of range.
TEST_F(ContentTest, BadContentGivesErrorsNamingFileAndPath)
{
    struct Case
    {
        const char* json;
        const char* expected; // fragment of the error text
    };
    // Rows that nest prefabs/base depend on BASE_PREFAB. Its root has one Spot, so "Spot" is
    // enough to name it; Body has two, so an override must say Spot#0 or Spot#1, and #2 is past
    // the end. Children added to an instance share its namespace with the prefab's own, hence the
    // clash over "Body". In the ranges a square bracket includes the bound: 180 fails [1, 179],
    // but 179 would pass.
    const Case CASES[] = {
        {R"({"components": [{"type": "Spot", "size": "big"}]})",
         "bad.json: components[0].size: expected a number, got a string"},
        {R"({"components": [{"type": "Nope"}]})", "bad.json: components[0]: unknown component type 'Nope'"},
        {R"({"components": [{"type": "Spot", "aim": "Missing/Bone"}]})",
         "components[0].aim: no object at path 'Missing/Bone'"},
        {R"({"components": [{"type": "Spot", "mood": "Sleepy"}]})",
         "components[0].mood: unknown value 'Sleepy'"},
        {R"({"components": [{"type": "Spot", "mood": 2}]})",
         "components[0].mood: 2 is not a value of enum (Calm, Angry)"},
        {R"({"components": [{"type": "Spot", "sise": 1}]})", "components[0]: unknown field 'sise'"},
        {R"({"children": [{"name": "A", "prefab": "prefabs/missing"}]})",
         "children[0].prefab: prefab 'prefabs/missing' could not be loaded"},
        {R"({"components": [{"type": "Spot", "onPressed": [{"target": "", "component": "Spot", "method": "Explode"}]}]})",
         "'Spot.Explode' is not an action content may call (actions: Press)"},
        {R"({"layer": "NoSuchLayer"})", "layer: unknown layer"},
        {R"({"name": "A", "oops": 1})", "oops: unknown key"},
        {R"({"children": [1, 2]})", "children[0]: expected an object, got an integer"},
        {R"([1, 2)", "invalid JSON"},
        {R"({"children": [{"prefab": "prefabs/base", "components": [{"type": "Spot"}]}]})",
         "bad.json: children[0].components[0]: prefab 'prefabs/base' already has a Spot: change its fields "
         "under "
         "\"overrides\""},
        {R"({"children": [{"prefab": "prefabs/base", "overrides": {"Spot": {"sise": 1}}}]})",
         "bad.json: children[0].overrides[\"Spot\"]: unknown field 'sise'"},
        {R"({"children": [{"prefab": "prefabs/base", "overrides": {"Badge": {"value": 1}}}]})",
         "bad.json: children[0].overrides[\"Badge\"]: the root of prefab 'prefabs/base' has no Badge "
         "component "
         "(components: Spot)"},
        {R"({"children": [{"prefab": "prefabs/base", "overrides": {"Body/Arm/Spot": {}}}]})",
         "bad.json: children[0].overrides[\"Body/Arm/Spot\"]: prefab 'prefabs/base' has no object at path "
         "'Body/Arm'"},
        {R"({"children": [{"prefab": "prefabs/base", "overrides": {"Body/Spot": {"size": 3}}}]})",
         "overrides[\"Body/Spot\"]: 'Body' in prefab 'prefabs/base' has 2 Spot components: name one as "
         "Spot#0 to Spot#1"},
        {R"({"children": [{"prefab": "prefabs/base", "overrides": {"Body/Spot#2": {"size": 3}}}]})",
         "'Body' in prefab 'prefabs/base' has 2 Spot components, so #2 names none"},
        {R"({"children": [{"prefab": "prefabs/base", "overrides": {"Spot": {"aim": "Nope"}}}]})",
         "children[0].overrides[\"Spot\"].aim: no object at path 'Nope'"},
        {R"({"children": [{"name": "A", "overrides": {"Spot": {}}}]})",
         "children[0].overrides: only a nested prefab (an object with \"prefab\") has overrides"},
        {R"({"name": "Stage", "children": [{"name": "Crate"}, {"name": "Box"}, {"name": "Crate"}]})",
         "bad.json: children[2]: another child of 'Stage' is already named 'Crate'"},
        {R"({"children": [{"prefab": "prefabs/base", "children": [{"name": "Body"}]}]})",
         "bad.json: children[0].children[0]: another child of 'Base' is already named 'Body'"},
        {R"({"children": [{"name": "A", "children": [{"name": "B"}, {"name": "B"}]}]})",
         "bad.json: children[0].children[1]: another child of 'A' is already named 'B'"},
        {R"({"components": [{"type": "Rigidbody", "mass": -2}]})",
         "bad.json: components[0].mass: -2 is out of range [0.0001, inf)"},
        {R"({"components": [{"type": "Rigidbody", "mass": 0}]})",
         "components[0].mass: 0 is out of range [0.0001, inf)"},
        {R"({"children": [{"name": "A", "components": [{"type": "SphereCollider", "radius": -0.5}]}]})",
         "bad.json: children[0].components[0].radius: -0.5 is out of range [0, inf)"},
        {R"({"components": [{"type": "BoxCollider", "size": [1, -1, 1]}]})",
         "components[0].size[1]: -1 is out of range [0, inf)"},
        {R"({"components": [{"type": "TwoBoneIKConstraint", "weight": 1.5}]})",
         "bad.json: components[0].weight: 1.5 is out of range [0, 1]"},
        {R"({"components": [{"type": "AudioSource", "pitch": 0}]})",
         "components[0].pitch: 0 is out of range [0.01, 3]"},
        {R"({"components": [{"type": "Camera", "fieldOfView": 180}]})",
         "components[0].fieldOfView: 180 is out of range [1, 179]"},
        {R"({"components": [{"type": "Rigidbody", "mass": "heavy"}]})",
         "components[0].mass: expected a number, got a string"},
    };
    Write("prefabs/base.json", BASE_PREFAB);
    for (const Case& c : CASES) {
        // Every row reuses the name prefabs/bad, so each starts with nothing loaded.
        Assets::UnloadAll();
        Write("prefabs/bad.json", c.json);
        // The nested prefab stays loaded; the copy of it inside a failed load must not.
        ASSERT_TRUE(Assets::LoadPrefab("prefabs/base"));
        // Counted after the base prefab is loaded. Otherwise the base's own objects, which rightly
        // stay, would look like leftovers of the failed load.
        int before = SceneManager::templateScene().objectCount();
        auto r = Assets::LoadPrefab("prefabs/bad");
        // Stops the test if the load succeeded, because the lines below need an error to read.
        ASSERT_FALSE(r) << c.json;
        EXPECT_NE(r.error().ToString().find(c.expected), std::string::npos)
            << "got: " << r.error().ToString() << "\nexpected: " << c.expected;
        EXPECT_EQ(SceneManager::templateScene().objectCount(), before)
            << "a failed load leaves nothing behind";
    }
}

// The counterpart of the out-of-range rows above: a value exactly on a closed bound must load.
TEST_F(ContentTest, ValuesAtTheBoundsOfTheirRangesLoad)
{
    Write("prefabs/edge.json", R"({
        "components": [{"type": "Rigidbody", "mass": 0.0001, "drag": 0},
                       {"type": "SphereCollider", "radius": 0},
                       {"type": "Camera", "fieldOfView": 179, "nearClipPlane": 0.01},
                       {"type": "AudioSource", "volume": 1, "pitch": 3},
                       {"type": "Spot", "mood": 1}],
        "children": [{"name": "Low", "components": [{"type": "TwoBoneIKConstraint", "weight": 0}]},
                     {"name": "High", "components": [{"type": "TwoBoneIKConstraint", "weight": 1}]}]
    })");
    auto r = Assets::LoadPrefab("prefabs/edge");
    ASSERT_TRUE(r) << r.error().ToString();
    GameObject* edge = r.value();
    // As a float, 0.0001 is about 0.0000999999975, just under the double 0.0001. A range check
    // that compared the narrowed value with the double bound would refuse this file.
    EXPECT_FLOAT_EQ(edge->GetComponent<Rigidbody>()->mass(), 0.0001f);
    EXPECT_FLOAT_EQ(edge->GetComponent<Camera>()->fieldOfView, 179.0f);
    EXPECT_FLOAT_EQ(edge->transform()->Find("High")->GetComponent<TwoBoneIKConstraint>()->weight, 1.0f);
    EXPECT_EQ(edge->GetComponent<Spot>()->mood, Mood::Angry) << "the last named value by number";

    // Zero is the lowest speed allowed. The keys left out here, hitsToKill and tint, are not
    // errors.
    Write("databases/tuning.json", R"({"speeds": [0, 2]})");
    EXPECT_NE(Assets::Get<Tuning>("databases/tuning"), nullptr);
}

// Covers the gap in Grade: 999 is accepted because it is listed, while 2 and 6 are refused
// although they lie between listed values.
TEST_F(ContentTest, AnEnumWithExplicitValuesReadsAndWritesThemByNameAndNumber)
{
    const struct
    {
        const char* json;
        bool loads;
        // Compared only when loads is true; in the failing rows it just fills the column.
        Grade grade;
    } CASES[] = {
        {R"({"grade": "Any"})", true, Grade::Any}, {R"({"grade": 999})", true, Grade::Any},
        {R"({"grade": "Good"})", true, Grade::Good}, {R"({"grade": 2})", false, Grade::None},
        {R"({"grade": 6})", false, Grade::None},     {R"({"grade": "Random"})", false, Grade::None},
    };
    for (const auto& c : CASES) {
        // Reads parsed JSON directly, so no file is written.
        auto r = ReadDataAsset<Graded>(nlohmann::json::parse(c.json), "graded.json");
        ASSERT_EQ(static_cast<bool>(r), c.loads) << c.json;
        if (c.loads) {
            EXPECT_EQ(r.value()->grade, c.grade) << c.json;
        }
    }
    WriteContext ctx;
    // The writer prefers the name to the number when the value has one.
    EXPECT_EQ(FieldTraits<Grade>::Write(Grade::Any, ctx), "Any");
    EXPECT_EQ(FieldTraits<Grade>::Write(static_cast<Grade>(7), ctx), 7) << "an unnamed value stays a number";
    // EnumName returns a C string, so the text is compared here and not the pointer.
    EXPECT_STREQ(EnumName(Grade::Good), "Good");
    // A value in the gap has no name and gives null, which callers must check before using the
    // result as text.
    EXPECT_EQ(EnumName(static_cast<Grade>(2)), nullptr);
}

// "Fine" comes first and passes with 0 and 2, so an index of 1 in the error shows that it names
// the component that broke the rule and not just the first one.
TEST_F(ContentTest, AComponentsOwnRulesRunWhenItIsReadAndNameItsPlace)
{
    Write("prefabs/ranges.json", R"({"children": [{"name": "Fine", "components": [{"type": "Range", "high": 2}]},
                                                  {"name": "Bad", "components": [{"type": "Range", "low": 3}]}]})");
    auto r = Assets::LoadPrefab("prefabs/ranges");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().ToString().find("children[1].components[0]"), std::string::npos) << r.error().ToString();
    EXPECT_NE(r.error().ToString().find("low is above high"), std::string::npos) << r.error().ToString();
    // The same component with low 1 and high 2 keeps the rule and loads.
    Write("prefabs/range.json", R"({"components": [{"type": "Range", "low": 1, "high": 2}]})");
    EXPECT_TRUE(Assets::LoadPrefab("prefabs/range"));
}

// Ranges are read here from the field descriptions, without any content file.
TEST_F(ContentTest, DescribeShowsEachFieldsRange)
{
    // Runs the component's own Fields with a visitor that collects an entry per field, so the
    // description comes from the same declarations that reading uses.
    auto describe = [](Component& c) {
        DescribeVisitor d;
        c.Fields(d);
        return d.entries;
    };
    // Returns a copy of the entry. A missing name marks the test as failed but still returns an
    // empty entry, so the remaining checks can run.
    auto find = [](const std::vector<DescribeVisitor::Entry>& entries, const std::string& name) {
        for (const auto& e : entries)
            if (e.name == name) return e;
        ADD_FAILURE() << "no field " << name;
        return DescribeVisitor::Entry{};
    };
    GameObject* go = GameObject::Create("Described");
    auto body = describe(*go->AddComponent<Rigidbody>());
    auto ik = describe(*go->AddComponent<TwoBoneIKConstraint>());
    auto camera = describe(*go->AddComponent<Camera>());

    DescribeVisitor::Entry mass = find(body, "mass");
    EXPECT_EQ(mass.range, "[0.0001, inf)");
    EXPECT_DOUBLE_EQ(mass.min, 0.0001);
    // A field with only a lower bound has infinity as its maximum, shown as "inf)" in the range
    // text.
    EXPECT_TRUE(std::isinf(mass.max));
    EXPECT_EQ(mass.group, "Rigidbody") << "the range comes with the rest of the metadata";
    EXPECT_EQ(find(ik, "weight").range, "[0, 1]");
    EXPECT_EQ(find(camera, "fieldOfView").range, "[1, 179]");
    DescribeVisitor::Entry gravity = find(body, "useGravity");
    // A field declared without a range has an empty range text and is infinite at both ends.
    EXPECT_EQ(gravity.range, "");
    EXPECT_TRUE(std::isinf(gravity.min) && std::isinf(gravity.max));
}

// Unlike the Range component, limits in the wrong order are no error here: low 30 and high -10
// load as low -10 and high 30.
TEST_F(ContentTest, SwappedTwistLimitsFromContentAreOrderedLikeTheSetterDoes)
{
    Write("prefabs/joint.json", R"({"components": [{"type": "Rigidbody"},
        {"type": "CharacterJoint", "lowTwistLimit": 30, "highTwistLimit": -10}]})");
    GameObject* go = Prefab::Spawn("prefabs/joint");
    ASSERT_NE(go, nullptr);
    auto* joint = go->GetComponent<CharacterJoint>();
    EXPECT_FLOAT_EQ(joint->lowTwistLimit(), -10.0f) << "a low limit above the high one leaves the twist free";
    EXPECT_FLOAT_EQ(joint->highTwistLimit(), 30.0f);
}

// Prefab a nests b, which nests a again. Following the references without noticing this would
// never end, so the load must fail, and the error lists the chain from the first prefab back to
// itself.
TEST_F(ContentTest, PrefabCyclesAndMissingFilesAreErrors)
{
    Write("prefabs/a.json", R"({"children": [{"prefab": "prefabs/b"}]})");
    Write("prefabs/b.json", R"({"children": [{"prefab": "prefabs/a"}]})");
    auto r = Assets::LoadPrefab("prefabs/a");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().ToString().find("prefab reference cycle: prefabs/a -> prefabs/b -> prefabs/a"),
              std::string::npos)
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
    // The colour text is read as red, green, blue and alpha, two hex digits each: FF gives 1, 00
    // gives 0, and the alpha 80 is 128 of 255, about 0.5.
    EXPECT_EQ(t->tint, Color(1, 0, 0, 128 / 255.0f));
    EXPECT_EQ(Assets::Get<Tuning>("databases/tuning"), t) << "loaded once";
    // The name can be found again from the pointer alone.
    EXPECT_EQ(Assets::NameOf(t), "databases/tuning");

    Write("databases/broken.json", R"({"speeds": [1, "fast"]})");
    // Get reports failure as null and puts the reason in the log, so the text is looked for there
    // and not in a returned error.
    EXPECT_EQ(Assets::Get<Tuning>("databases/broken"), nullptr);
    EXPECT_TRUE(log->ContainsFragment("broken.json: speeds[1]: expected a number, got a string"));
    Write("databases/slow.json", R"({"speeds": [1, -3]})");
    EXPECT_EQ(Assets::Get<Tuning>("databases/slow"), nullptr);
    EXPECT_TRUE(log->ContainsFragment("slow.json: speeds[1]: -3 is out of range [0, inf)"));
}

// An override key is a path inside the instance, then a component type, then an index if there are
// several: "Body/Spot#1" is the second Spot on Body. The instance also adds a component and a
// child of its own, and the test checks that loading and writing keep these apart from the
// overrides.
TEST_F(ContentTest, NestedPrefabOverridesReachTheComponentsItBrings)
{
    Write("prefabs/base.json", BASE_PREFAB);
    Write("prefabs/stage.json", R"({
        "name": "Stage",
        "children": [{"name": "Goal"},
                     {"prefab": "prefabs/base", "name": "Enemy 2", "position": [1, 0, 2],
                      "overrides": {"Spot": {"size": 3, "mood": "Angry", "aim": "Body/Hand"},
                                    "Body/Spot#1": {"size": 7},
                                    "Gun Holder/Spot": {"aim": "/Goal"}},
                      "components": [{"type": "Badge", "value": 4}],
                      "children": [{"name": "Hat", "components": [{"type": "Spot", "aim": "Goal"}]}]}]
    })");
    awakened = 0;
    // The template is kept because it is written back further down, separately from the spawned
    // copy.
    auto templ = Assets::LoadPrefab("prefabs/stage");
    ASSERT_TRUE(templ) << templ.error().ToString();
    GameObject* stage = Prefab::Spawn("prefabs/stage");
    ASSERT_NE(stage, nullptr);
    Transform* enemy = stage->transform()->Find("Enemy 2");
    ASSERT_NE(enemy, nullptr);
    Spot* root = enemy->GetComponent<Spot>();
    EXPECT_FLOAT_EQ(root->size, 3);
    EXPECT_EQ(root->mood, Mood::Angry);
    EXPECT_EQ(root->aim.Get(), enemy->Find("Body/Hand")) << "paths in an override start at the instance";
    // The components come in file order, so [1] is the one that "Body/Spot#1" names.
    std::vector<Spot*> body = enemy->Find("Body")->gameObject()->GetComponents<Spot>();
    ASSERT_EQ(body.size(), 2u);
    EXPECT_FLOAT_EQ(body[0]->size, 1) << "only the indexed one changes";
    EXPECT_FLOAT_EQ(body[1]->size, 7);
    EXPECT_EQ(enemy->Find("Gun Holder")->GetComponent<Spot>()->aim.Get(), stage->transform()->Find("Goal"))
        << "a path with a leading / starts at the file's root";
    EXPECT_EQ(enemy->Find("Hat")->GetComponent<Spot>()->aim.Get(), stage->transform()->Find("Goal"))
        << "added children resolve from the file's root, like every other component";
    EXPECT_EQ(enemy->GetComponent<Badge>()->value, 4);
    EXPECT_EQ(enemy->position(), Vector3(1, 0, 2));
    // The overrides belong to the instance inside the stage; applying them must not change the
    // base template, which other instances are made from.
    EXPECT_FLOAT_EQ(Assets::GetPrefab("prefabs/base")->GetComponent<Spot>()->size, 1)
        << "the template is untouched";
    // The spawned copy still knows which template its nested part came from, and the writer needs
    // this to put out "prefab" instead of the full tree.
    EXPECT_EQ(Prefab::SourceOf(*enemy->gameObject()), Assets::GetPrefab("prefabs/base"));

    // Written back, the instance keeps its nesting and says only what differs.
    nlohmann::json written = Prefab::Write(*templ.value());
    // Index 1, because "Goal" is child 0 of the stage.
    const nlohmann::json& nested = written["children"][1];
    EXPECT_EQ(nested["prefab"], "prefabs/base");
    EXPECT_EQ(nested["overrides"],
              nlohmann::json::parse(R"({"Spot": {"size": 3, "mood": "Angry", "aim": "Body/Hand"},
        "Body/Spot#1": {"size": 7}, "Gun Holder/Spot": {"aim": "/Goal"}})"))
        << nested.dump();
    // Components added to the instance are listed apart from overrides, which only change
    // components the prefab already has.
    EXPECT_EQ(nested["components"], nlohmann::json::parse(R"([{"type": "Badge", "value": 4}])"));
    ASSERT_EQ(nested["children"].size(), 1u) << "only the added child, not the prefab's own";
    EXPECT_EQ(nested["children"][0]["name"], "Hat");
    EXPECT_EQ(written.dump().find("PrefabInstance"), std::string::npos) << written.dump();
    // Built directly in the template scene and not loaded through Assets, so the test destroys it
    // itself at the end.
    auto rebuilt = Prefab::Build(written, SceneManager::templateScene(), nullptr, "written");
    ASSERT_TRUE(rebuilt) << rebuilt.error().ToString();
    EXPECT_EQ(Prefab::Write(*rebuilt.value()), written);
    Transform* again = rebuilt.value()->transform()->Find("Enemy 2");
    EXPECT_EQ(again->GetComponent<Spot>()->aim.Get(), again->Find("Body/Hand"));
    EXPECT_EQ(Prefab::OverridesOf(*again->gameObject()), nested["overrides"]);

    // A change made to a live copy shows as an override of that copy.
    enemy->Find("Body")->gameObject()->GetComponents<Spot>()[0]->size = 0.3f;
    // Body's first Spot now has size 0.3 where the base has 1, so a new override appears. It is
    // written as Spot#0 because Body has two Spots.
    nlohmann::json live = Prefab::Write(*stage);
    // Widened to a double, 0.3f is about 0.300000012, which does not equal the parsed 0.3. The
    // writer must therefore put out the short decimal.
    EXPECT_EQ(live["children"][1]["overrides"]["Body/Spot#0"], nlohmann::json::parse(R"({"size": 0.3})"))
        << "written as authored, not as 0.30000001";
    Object::DestroyImmediate(rebuilt.value());
}

// Overrides name component fields, and the move of Hand is not one of those. The writer then drops
// the reference to the prefab and writes the whole subtree, so that the change is not lost.
TEST_F(ContentTest, AnInstanceThatNoLongerMatchesItsPrefabIsWrittenInFull)
{
    Write("prefabs/base.json", BASE_PREFAB);
    Write("prefabs/stage.json", R"({"name": "Stage", "children": [{"prefab": "prefabs/base"}]})");
    GameObject* stage = Prefab::Spawn("prefabs/stage");
    ASSERT_NE(stage, nullptr);
    // The instance has no name of its own in the file, so it keeps the prefab's root name, "Base".
    Transform* hand = stage->transform()->Find("Base/Body/Hand");
    ASSERT_NE(hand, nullptr);
    hand->SetLocalPosition({0, 0.5f, 0});
    nlohmann::json written = Prefab::Write(*stage);
    const nlohmann::json& base = written["children"][0];
    EXPECT_FALSE(base.contains("prefab")) << base.dump();
    auto rebuilt = Prefab::Build(written, SceneManager::GetActiveScene(), nullptr, "written");
    ASSERT_TRUE(rebuilt) << rebuilt.error().ToString();
    EXPECT_EQ(rebuilt.value()->transform()->Find("Base/Body/Hand")->localPosition(), Vector3(0, 0.5f, 0));
    // Both Spots on Body must survive being written in full, without merging into one.
    EXPECT_EQ(rebuilt.value()->transform()->Find("Base/Body")->gameObject()->GetComponents<Spot>().size(),
              2u);

    // A live copy outlives the templates it came from.
    hand->SetLocalPosition(Vector3::zero());
    GameObject* copy = stage->transform()->Find("Base")->gameObject();
    // The comparison is made at each write against the current template, so moving Hand back is
    // enough to restore the nesting.
    EXPECT_TRUE(Prefab::Write(*stage)["children"][0].contains("prefab")) << "matches its prefab again";
    Assets::UnloadAll();
    // The copy stays alive after its template is unloaded, but its source is now null and not a
    // stale pointer.
    EXPECT_EQ(Prefab::SourceOf(*copy), nullptr);
    // With no template left to compare against, the instance is written in full even though
    // nothing in it has changed.
    EXPECT_FALSE(Prefab::Write(*stage)["children"][0].contains("prefab"));
}

// Here "prefab" stands at the top level of the file, so the template's own root is built from
// another prefab.
TEST_F(ContentTest, APrefabWhoseRootIsAnInstanceStaysAsleepInTheTemplateScene)
{
    Write("prefabs/base.json", BASE_PREFAB);
    Write("prefabs/big.json",
          R"({"prefab": "prefabs/base", "name": "Big", "overrides": {"Spot": {"size": 9}}})");
    awakened = 0;
    // The count shows that loading never leaves objects in the active scene, where their
    // components could wake.
    int activeBefore = SceneManager::GetActiveScene().objectCount();
    auto big = Assets::LoadPrefab("prefabs/big");
    ASSERT_TRUE(big) << big.error().ToString();
    EXPECT_EQ(big.value()->scene(), &SceneManager::templateScene());
    EXPECT_EQ(SceneManager::GetActiveScene().objectCount(), activeBefore);
    EXPECT_EQ(awakened, 0) << "templates never wake";
    GameObject* copy = Prefab::Spawn("prefabs/big");
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->GetComponent<Spot>()->size, 9);
    // The source is the base prefab that the root is an instance of, not prefabs/big, from which
    // it was spawned.
    EXPECT_EQ(Prefab::SourceOf(*copy), Assets::GetPrefab("prefabs/base"));
    // The counter was still 0 before the spawn, so these calls come from the copy. The base holds
    // four Spots, but the test only asks that some of them woke.
    EXPECT_GT(awakened, 0);
}

// Runs the check on the same two files three times: both bad, then only the data asset bad, then
// both good.
TEST_F(ContentTest, ContentCheckLoadsScenePrefabsAndAssetsTheCodeNames)
{
    Write("prefabs/scene.json", R"({"name": "Scene", "children": [{"name": "A"}, {"name": "A"}]})");
    // One call must report both problems, the duplicate name in the scene and the missing data
    // asset, and not stop at the first.
    auto errors = CheckContent({"prefabs/scene"});
    // Holds errors by reference, so after each reassignment below it searches the newest list.
    auto has = [&errors](const std::string& fragment) {
        for (const ContentError& e : errors)
            if (e.ToString().find(fragment) != std::string::npos) return true;
        return false;
    };
    ASSERT_FALSE(errors.empty());
    EXPECT_TRUE(has("scene.json: children[1]: another child of 'Scene' is already named 'A'"));
    EXPECT_TRUE(has(
        "databases/required.json: file not found (the code loads this Required as 'databases/required')"));
    // With true as second argument, the same content gives a single error where the call above
    // gave at least two.
    EXPECT_EQ(CheckContent({"prefabs/scene"}, true).size(), 1u);

    // No UnloadAll is needed here: a file that failed to load is read again by the next call.
    Write("prefabs/scene.json", R"({"name": "Scene"})");
    Write("databases/required.json", R"({"level": "high"})");
    errors = CheckContent({"prefabs/scene"});
    EXPECT_FALSE(has("scene.json"));
    EXPECT_TRUE(has("required.json: level: expected an integer, got a string"));

    Write("databases/required.json", R"({"level": 2})");
    errors = CheckContent({"prefabs/scene"});
    EXPECT_FALSE(has("required")) << "a good file passes";
    EXPECT_EQ(Assets::Get<Required>("databases/required")->level, 2) << "and stays loaded";
}

// Each row writes an asset that cannot be generated and a scene whose component names it. The
// check must follow that name and report the asset's own file.
TEST_F(ContentTest, AGeneratedPictureOrSoundWithBadParametersFailsTheCheckNamingIt)
{
    // SetUp creates only the prefabs and databases folders.
    std::filesystem::create_directories(dir / "sprites");
    std::filesystem::create_directories(dir / "audio");
    // A valid prefab whose merged mesh has no parts. It makes the model sprite fail for want of
    // triangles and not for a missing prefab.
    Write("prefabs/flat.json", R"({"name": "Flat", "components": [{"type": "MeshRenderer",
        "mesh": {"generator": "merge", "parts": []}}]})");
    struct Case
    {
        const char* file;
        const char* text;
        const char* component; // the scene object's component naming the asset
        const char* error;
    };
    const Case cases[] = {
        {"sprites/badge", R"({"generator": "icon", "icon": "kettle"})",
         R"({"type": "Image", "sprite": "sprites/badge"})", "sprites/badge.json: unknown icon 'kettle'"},
        {"sprites/gun", R"({"generator": "model", "prefab": "prefabs/none"})",
         R"({"type": "Image", "sprite": "sprites/gun"})",
         "sprites/gun.json: 'prefab': cannot read 'prefabs/none'"},
        {"sprites/flat", R"({"generator": "model", "prefab": "prefabs/flat"})",
         R"({"type": "Image", "sprite": "sprites/flat"})",
         "sprites/flat.json: prefabs/flat: the meshes have no triangles"},
        {"audio/hum", R"({"layers": [{"wave": "hum"}]})", R"({"type": "AudioSource", "clip": "audio/hum"})",
         "audio/hum.json: layers[0].wave: unknown wave 'hum'"},
    };
    for (const Case& c : cases) {
        // The table leaves off ".json" because the same string is the asset name used in the
        // component.
        Write(std::string(c.file) + ".json", c.text);
        // Splices the row's component in after a RectTransform, so "Thing" ends up with two
        // components.
        Write("prefabs/scene.json", std::string(R"({"name": "Scene", "children": [{"name": "Thing",
            "components": [{"type": "RectTransform"}, )") + c.component + "]}]}");
        // All errors are joined before searching, since the check also reports databases/required,
        // which this test does not write. The joined text doubles as the failure message.
        std::string found;
        for (const ContentError& e : CheckContent({"prefabs/scene"})) found += e.ToString() + "\n";
        EXPECT_NE(found.find(c.error), std::string::npos) << c.file << ": " << found;
        // The next row rewrites prefabs/scene under the same name, so the loaded one must go
        // first.
        Assets::UnloadAll();
    }
}

} // namespace
