// Bad content gives a ContentError naming the file and the place in it, never a crash, a hang or an abort.
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/Assets.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSimulation.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Sprite.h"
#include "engine/base/Log.h"
#include "engine/scene/Layers.h"
#include "tests/support/HeadlessFixture.h"

#include <filesystem>
#include <fstream>

using namespace Engine;

namespace {

// Offers a float, an int and a list, so the tests can provoke a failure in each kind of field and
// check the place reported, such as components[0].marks[1].
class Gauge : public Component
{
public:
    float level = 0;
    int count = 0;
    std::vector<float> marks;
    void Fields(FieldVisitor& v) override
    {
        v("level", level);
        v("count", count);
        v("marks", marks);
    }
};
REGISTER_COMPONENT(Gauge);

// Refers to a component on another object. The content gives the path of that object, and the load
// must find a Gauge there.
class Pointer : public Component
{
public:
    Ref<Gauge> gauge;
    void Fields(FieldVisitor& v) override { v("gauge", gauge); }
};
REGISTER_COMPONENT(Pointer);

// A data asset naming a prefab whose component names the data asset back: a loop only the load can see.
struct LoopData
{
    GameObject* prefab = nullptr;
    void Fields(FieldVisitor& v) { v("prefab", prefab); }
};
REGISTER_DATA_ASSET(LoopData);

// The half of the loop that points back: its data field names the LoopData asset whose prefab
// carries this component.
class LoopUser : public Component
{
public:
    LoopData* data = nullptr;
    void Fields(FieldVisitor& v) override { v("data", data); }
};
REGISTER_COMPONENT(LoopUser);

// Counts how often content is read into a Counted. It is global and outlives a test, so the test
// that uses it sets it to zero first.
int buildsOfBroken = 0;
class Counted : public Component
{
public:
    int value = 0;
    void Fields(FieldVisitor& v) override
    {
        // Counted before the value is read, so a read that fails on a wrong type still adds one.
        ++buildsOfBroken;
        v("value", value);
    }
};
REGISTER_COMPONENT(Counted);

// Copies a template when it wakes, as an enemy puts on the hat the store selected: the link is code, not
// content, so no load sees a loop.
GameObject* spawnOnAwake = nullptr;
// With a template that itself contains a Spawner, each copy that wakes asks for another copy,
// which would go on without end unless Instantiate stops it.
class Spawner : public Behaviour
{
public:
    // Kept so the test can reach the inner copy through the outer one.
    GameObject* copy = nullptr;
    void Fields(FieldVisitor&) override {}
    void Awake() override
    {
        // While spawnOnAwake is null, waking does nothing, so a Spawner is harmless outside the
        // one test that sets it.
        if (spawnOnAwake) copy = Object::Instantiate(spawnOnAwake);
    }
};
REGISTER_COMPONENT(Spawner);

// Returns s written n times, or an empty string for n = 0. n must not be negative, since the size
// passed to reserve is unsigned.
std::string Repeat(const std::string& s, int n)
{
    std::string out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Gives each test its own empty content root in the temporary folder. Tests write files with
// Write, load them by name, and read the outcome as text.
class ContentSafetyTest : public Testing::HeadlessFixture
{
protected:
    std::filesystem::path dir;
    std::filesystem::path previousRoot;

    void SetUp() override
    {
        HeadlessFixture::SetUp();
        // Read before SetRoot replaces it, so TearDown can put it back for the tests that follow.
        previousRoot = Assets::root();
        // The test's name keeps the folders of different tests apart, even when they run at the
        // same time in separate processes.
        dir = std::filesystem::temp_directory_path() /
              ("sudsfire-safety-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The seed can be the same from run to run, so a run that ended before TearDown may have
        // left files under this name. Creating the folder alone would keep them.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "prefabs");
        std::filesystem::create_directories(dir / "databases");
        // Asset names are relative to the root, so anything already loaded goes before the root
        // changes; otherwise an old asset could answer for a new file of the same name.
        Assets::UnloadAll();
        Assets::SetRoot(dir);
        RenderAssets::Clear();
    }
    void TearDown() override
    {
        // Undoes SetUp: assets are dropped first, then the old root returns, and the folder is
        // deleted once nothing loads from it. The base fixture closes last, as it was opened
        // first.
        Assets::UnloadAll();
        Assets::SetRoot(previousRoot);
        RenderAssets::Clear();
        std::filesystem::remove_all(dir);
        HeadlessFixture::TearDown();
    }
    // Replaces a file that already exists, which lets a test mend broken content halfway through.
    void Write(const std::string& name, const std::string& text)
    {
        // Makes folders as needed, so a name like animation/controllers/bare.json works although
        // SetUp creates only two folders.
        std::filesystem::create_directories((dir / name).parent_path());
        // Binary mode keeps line ends and zero bytes exactly as given, which the PNG and the NUL
        // test need. The unnamed stream closes at the end of the statement, so the file is
        // complete before the next load.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // Turns both outcomes into text. Success becomes "(loaded)", which contains none of the
    // expected error fragments, so content that wrongly loads fails EXPECT_HAS. The name is given
    // without .json.
    std::string PrefabError(const std::string& name)
    {
        auto r = Assets::LoadPrefab(name);
        return r ? std::string("(loaded)") : r.error().ToString();
    }
};

// Needs a std::string as text. The expression is evaluated once, and a second time for the message
// if the check fails, so a load passed in here then runs again.
#define EXPECT_HAS(text, fragment) EXPECT_NE((text).find(fragment), std::string::npos) << (text)

TEST_F(ContentSafetyTest, DeepNestingIsRefusedBeforeAnythingWalksIt)
{
    // Children thousands deep in one file, and a deep list inside a component field.
    Write("prefabs/deep_children.json",
          Repeat(R"({"name": "N", "children": [)", 5000) + R"({"name": "Leaf"})" + Repeat("]}", 5000));
    // The brackets balance, so the depth is the only thing wrong with this file.
    Write("prefabs/deep_field.json", R"({"name": "G", "components": [{"type": "Gauge", "marks": )" +
                                         Repeat("[", 200000) + Repeat("]", 200000) + "}]}");
    // Nesting that stays below the JSON limit but not below the object limit.
    Write("prefabs/tall.json", Repeat(R"({"name": "N", "children": [)", 60) + R"({"name": "Leaf"})" +
                                   Repeat("]}", 60));
    // Neither file is too deep alone. T and fifty M make 51 levels, and Top brings in the 61 of
    // prefabs/tall, 112 objects in a line against a limit of 100. The JSON of this file nests only
    // 103 deep, under its limit of 128.
    Write("prefabs/taller.json", R"({"name": "T", "children": [)" +
                                     Repeat(R"({"name": "M", "children": [)", 50) +
                                     R"({"prefab": "prefabs/tall", "name": "Top"})" + Repeat("]}", 50) + "]}");
    // A chain of prefabs, each nesting the next.
    const int chain = 3000;
    // The last file has no child, so the chain is finite and never returns to itself. The error
    // must therefore come from the depth of references, not from the cycle check.
    for (int i = 0; i < chain; ++i)
        Write("prefabs/chain_" + std::to_string(i) + ".json",
              i + 1 < chain ? R"({"name": "C", "children": [{"prefab": "prefabs/chain_)" + std::to_string(i + 1) +
                                  R"(", "name": "Next"}]})"
                            : R"({"name": "End"})");

    struct Case
    {
        const char* prefab;
        const char* expected;
    } cases[] = {
        {"prefabs/deep_children", "deep_children.json: invalid JSON: lists and objects nest more than 128 deep"},
        {"prefabs/deep_field", "deep_field.json: invalid JSON: lists and objects nest more than 128 deep"},
        {"prefabs/taller", "objects nest more than 100 deep"},
        {"prefabs/chain_0", "references nest more than 40 assets deep"},
    };
    for (const Case& c : cases)
        EXPECT_HAS(PrefabError(c.prefab), c.expected);
    // The counterpart that must pass: 60 nested children plus the leaf are 61 objects and 121 JSON
    // levels, inside both limits.
    EXPECT_EQ(PrefabError("prefabs/tall"), "(loaded)");
}

TEST_F(ContentSafetyTest, WrongJsonTypesAreContentErrorsWithTheirPlace)
{
    struct Case
    {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"name": "A", "components": [{"type": 5}]})", "components[0]: expected a component"},
        {R"({"name": "A", "components": [{"type": "Gauge", "level": "high"}]})",
         "components[0].level: expected a number, got a string"},
        {R"({"name": "A", "prefab": 7})", "prefab: expected a prefab name, got an integer"},
        {R"({"name": "A", "layer": [1]})", "layer: expected a layer name or number, got a list"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Each case gets its own file name, because a failed load is remembered under its name and
        // would answer for the next case too.
        std::string name = "prefabs/case_" + std::to_string(i++);
        Write(name + ".json", c.json);
        EXPECT_HAS(PrefabError(name), c.expected);
    }
}

TEST_F(ContentSafetyTest, AReferenceThatLoopsBackThroughAnotherAssetIsACycle)
{
    // Both assets are called loop but live in different folders, so the cycle in the message is
    // readable only because it gives names with their folders.
    Write("databases/loop.json", R"({"prefab": "prefabs/loop"})");
    Write("prefabs/loop.json", R"({"name": "L", "components": [{"type": "LoopUser", "data": "databases/loop"}]})");
    auto r = Assets::Load<LoopData>("databases/loop");
    // Stops the test here if the load succeeds, since there would be no error to read below.
    ASSERT_FALSE(r);
    EXPECT_HAS(r.error().ToString(), "reference cycle: databases/loop -> prefabs/loop -> databases/loop");
}

TEST_F(ContentSafetyTest, ATemplateCopiedAgainWhileItsCopyWakesStopsThere)
{
    // The Spawner sits on a child, so waking it happens in the middle of copying Stage.
    Write("prefabs/stage.json", R"({"name": "Stage", "children": [{"name": "Enemy",
                                    "components": [{"type": "Spawner"}]}]})");
    GameObject* stage = Assets::GetPrefab("prefabs/stage");
    ASSERT_NE(stage, nullptr);
    // Set only after the template is loaded, so the copying starts with the Instantiate call
    // below.
    spawnOnAwake = stage;
    // Must exist before Instantiate, which logs the message checked at the end.
    LogCapture log;
    GameObject* copy = Object::Instantiate(stage);
    // Cleared at once, so no Spawner that wakes later copies a template that TearDown has
    // unloaded.
    spawnOnAwake = nullptr;
    ASSERT_NE(copy, nullptr);
    // The first copy wakes and makes its hat; the hat's own copy of the stage stays asleep.
    GameObject* hat = copy->transform()->Find("Enemy")->gameObject()->GetComponent<Spawner>()->copy;
    ASSERT_NE(hat, nullptr);
    // An inactive copy does not wake its own Spawner, so the copying ends after two: the stage and
    // its hat.
    EXPECT_FALSE(hat->activeSelf());
    EXPECT_TRUE(log.Contains("[Instantiate]: 'Stage' is copied again while a copy of it wakes (content names a "
                             "template inside itself); this copy stays inactive"));
}

TEST_F(ContentSafetyTest, NumbersOutsideWhatTheFieldHoldsAreRefused)
{
    // The numbers here all fit a double, so the JSON itself is valid and the refusal comes from
    // the narrower field: a float ends near 3.4028e38, which 3.5e38 just passes, and an int at
    // 2147483647.
    struct Case
    {
        const char* node; // keys of the root object
        const char* expected;
    } cases[] = {
        {R"("position": [1e308, 0, 0])", "position[0]: 1e+308 is too large for a float"},
        {R"("rotation": [0, 3.5e38, 0])", "rotation[1]: 3.5e+38 is too large for a float"},
        {R"("scale": [1, 1, -1e39])", "scale[2]: -1e+39 is too large for a float"},
        {R"("components": [{"type": "Gauge", "level": 1e300}])", "components[0].level: 1e+300 is too large"},
        {R"("components": [{"type": "Gauge", "marks": [0, 4e38]}])", "components[0].marks[1]: 4e+38 is too"},
        {R"("components": [{"type": "Gauge", "count": 3000000000}])",
         "components[0].count: 3000000000 does not fit the field"},
        {R"("components": [{"type": "Gauge", "count": -1e300}])", "components[0].count: -1e+300 does not fit"},
    };
    int i = 0;
    for (const Case& c : cases) {
        std::string name = "prefabs/number_" + std::to_string(i++);
        // The keys are placed after the name inside one root object, so a case lists only what it
        // tests.
        Write(name + ".json", std::string(R"({"name": "N", )") + c.node + "}");
        EXPECT_HAS(PrefabError(name), c.expected);
    }
    // The other side of the limits: 3.4e38 lies just under the float maximum, and the count is
    // exactly the largest int.
    Write("prefabs/edge.json", R"({"name": "E", "position": [3.4e38, -3.4e38, 0],
        "components": [{"type": "Gauge", "count": 2147483647}]})");
    EXPECT_EQ(PrefabError("prefabs/edge"), "(loaded)") << "the largest values a float and an int hold";
}

TEST_F(ContentSafetyTest, BytesAfterTheJsonValueAreRefused)
{
    // The NUL is added as a char, because inside a literal it would end the text there. {"name":
    // "A"} takes 13 characters, which puts it at column 14. A reader that stopped at the NUL would
    // accept the file and miss the rest.
    Write("prefabs/nul.json", std::string(R"({"name": "A"})") + '\0' + R"(garbage {"name": "B"})");
    EXPECT_HAS(PrefabError("prefabs/nul"), "nul.json: invalid JSON: a NUL byte at line 1, column 14");
    Write("prefabs/tail.json", R"({"name": "A"} {"name": "B"})");
    EXPECT_HAS(PrefabError("prefabs/tail"), "tail.json: invalid JSON");
    // Comments are allowed in content. The brackets in them and in the name are unbalanced on
    // purpose, so a nesting count that looked inside them would come out wrong.
    Write("prefabs/comment.json", "// a note [[[[\n{\"name\": \"A [{\" /* ]]]] */}");
    EXPECT_EQ(PrefabError("prefabs/comment"), "(loaded)") << "brackets in comments and strings do not nest";
}

TEST_F(ContentSafetyTest, MessagesNameTheMissingTypeAndTheKnownLayers)
{
    // The child exists, so the path itself is good. What is missing is the component, and the
    // message must name both.
    Write("prefabs/ref.json", R"({"name": "R", "components": [{"type": "Pointer", "gauge": "Child"}],
                                  "children": [{"name": "Child"}]})");
    EXPECT_HAS(PrefabError("prefabs/ref"), "gauge: the object at 'Child' has no Gauge component");
    Write("prefabs/layer.json", R"({"name": "L", "layer": "Enemies"})");
    std::string error = PrefabError("prefabs/layer");
    EXPECT_HAS(error, "layer: unknown layer \"Enemies\" (layers: ");
    // Asks for the name of layer 0 instead of spelling it out, so the check follows the layer
    // table.
    EXPECT_HAS(error, LayerMask::LayerToName(0));
}

TEST_F(ContentSafetyTest, AFailedLoadIsReadOnceHoweverOftenItIsNamed)
{
    buildsOfBroken = 0;
    Write("prefabs/broken.json", R"({"name": "B", "components": [{"type": "Counted", "value": "x"}]})");
    std::string children;
    // Builds twenty children that all nest the same broken prefab under different names, with a
    // comma before each but the first.
    for (int i = 0; i < 20; ++i)
        children += std::string(i ? ", " : "") + R"({"prefab": "prefabs/broken", "name": "B)" + std::to_string(i) +
                    "\"}";
    for (int i = 0; i < 5; ++i)
        Write("prefabs/user_" + std::to_string(i) + ".json", R"({"name": "U", "children": [)" + children + "]}");
    // The error must give the place in broken.json, where the mistake is, although the file asked
    // for is a user of it.
    for (int i = 0; i < 5; ++i)
        EXPECT_HAS(PrefabError("prefabs/user_" + std::to_string(i)), "broken.json: components[0].value");
    // Five users naming it twenty times each make a hundred references, yet the file is read into
    // a component once.
    EXPECT_EQ(buildsOfBroken, 1);

    // A check looks again, so a mended file passes.
    Write("prefabs/broken.json", R"({"name": "B", "components": [{"type": "Counted", "value": 1}]})");
    // Other findings about user_0 may stand; the loop objects only to those that mention the
    // mended file.
    for (const ContentError& e : CheckContent({"prefabs/user_0"}))
        EXPECT_EQ(e.ToString().find("broken"), std::string::npos) << e.ToString();
    // Nothing was unloaded since the failures above, so this passes only if the check also cleared
    // the remembered error.
    EXPECT_EQ(PrefabError("prefabs/user_0"), "(loaded)");
}

// A misspelt key that was ignored would leave a default in place without a word. Each file has one
// such key, some of them nested, to check that the message leads to the right object.
TEST_F(ContentSafetyTest, EveryAssetKindRefusesKeysItDoesNotRead)
{
    Write("materials/paint.json", R"({"shader": "lit", "colour": "#ff0000"})");
    Write("effects/puff.json", R"({"duration": 1, "startLifetime": 1, "loopin": true})");
    Write("effects/cone.json", R"({"duration": 1, "shape": {"type": "cone", "angel": 30}})");
    Write("effects/pop.json", R"({"duration": 1, "bursts": [{"time": 0, "cout": 5}]})");
    Write("sprites/dot.json", R"({"generator": "circle", "size": 64, "radius": 3})");
    Write("audio/beep.json", R"({"layers": [{"wave": "sine", "duration": 0.1, "envelope": {"atack": 0.1}}]})");
    // "layer" stands beside a valid "layers", so a near miss must be refused even when the real
    // key is there.
    Write("audio/boop.json", R"({"gain": 1, "layer": [], "layers": [{"wave": "sine"}]})");
    Write("prefabs/box.json", R"({"name": "B", "components": [{"type": "MeshRenderer",
        "mesh": {"generator": "merge", "parts": [{"generator": "box", "size": 1, "positon": [0, 1, 0]}]}}]})");
    struct Case
    {
        // Each asset kind has its own Load type, so the call is wrapped in a function that gives
        // plain text, and one loop can check them all.
        std::function<std::string()> load;
        const char* expected;
    } cases[] = {
        {[] { return Assets::Load<Material>("materials/paint").error().ToString(); }, "unknown key 'colour'"},
        {[] { return Assets::Load<ParticleSystemSettings>("effects/puff").error().ToString(); },
         "unknown key 'loopin'"},
        {[] { return Assets::Load<ParticleSystemSettings>("effects/cone").error().ToString(); },
         "effect.shape: unknown key 'angel'"},
        {[] { return Assets::Load<ParticleSystemSettings>("effects/pop").error().ToString(); },
         "effect.bursts[0]: unknown key 'cout'"},
        {[] { return Assets::Load<Sprite>("sprites/dot").error().ToString(); }, "unknown key 'radius'"},
        {[] { return Assets::Load<AudioClip>("audio/beep").error().ToString(); },
         "layers[0].envelope: unknown key 'atack'"},
        {[] { return Assets::Load<AudioClip>("audio/boop").error().ToString(); }, "unknown key 'layer'"},
        {[this] { return PrefabError("prefabs/box"); }, "mesh.parts[0]: unknown key 'positon'"},
    };
    for (const Case& c : cases)
        EXPECT_HAS(c.load(), c.expected);
}

TEST_F(ContentSafetyTest, HandWrittenReadersGiveErrorsForWrongTypes)
{
    // An animator layer without "states", and sprite borders that are not numbers.
    Write("animation/controllers/bare.json",
          R"({"$type": "AnimatorController", "layers": [{"name": "Base Layer"}]})");
    auto controller = Assets::Load<AnimatorController>("animation/controllers/bare");
    ASSERT_FALSE(controller);
    EXPECT_HAS(controller.error().ToString(), "bare.json: layers[0].states: a layer needs at least one state");

    // A one-pixel picture with its slicing borders beside it.
    const std::string PNG("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\x64\x60\xf8\x5f\x0f\x00\x02\x87\x01\x80\xeb\x47\xba\x92\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82", 70);
    // PNG is built with an explicit length of 70 because it contains zero bytes; without it, the
    // string would end after the first eight.
    Write("sprites/pixel.png", PNG);
    // The picture is good and the second border is text, so the error must name the JSON file
    // beside it and count from zero: border[1].
    Write("sprites/pixel.json", R"({"border": [1, "2", 3, 4]})");
    EXPECT_HAS(Assets::Load<Sprite>("sprites/pixel").error().ToString(),
               "pixel.json: border[1]: expected a number, got a string");
    // A new name, so the failure remembered for pixel does not answer here. These borders are
    // valid, which leaves the extra key as the only fault.
    Write("sprites/framed.png", PNG);
    Write("sprites/framed.json", R"({"border": [1, 2, 3, 4], "borders": 1})");
    EXPECT_HAS(Assets::Load<Sprite>("sprites/framed").error().ToString(), "framed.json: unknown key 'borders'");

    // A store icon drawn from a prefab whose component type is not text.
    Write("prefabs/odd.json", R"({"name": "Odd", "components": [{"type": 5, "mesh": {"generator": "box"}}]})");
    // The message starts with the icon, the file asked for, and then names the prefab that caused
    // the failure.
    Write("sprites/odd_icon.json", R"({"generator": "model", "prefab": "prefabs/odd"})");
    EXPECT_HAS(Assets::Load<Sprite>("sprites/odd_icon").error().ToString(), "odd_icon.json: prefabs/odd: ");

    // 1e300 is valid JSON but far outside a float, and the generator refuses it with the same
    // words as a value that is not a number.
    Write("sprites/bad.json", R"({"generator": "roundedRect", "size": 1e300})");
    EXPECT_HAS(Assets::Load<Sprite>("sprites/bad").error().ToString(), "'size' must be a number");
}

TEST_F(ContentSafetyTest, ASpriteFileThatDoesNotParseIsAParseError)
{
    // Cut off after a comma, with the object never closed.
    Write("sprites/torn.json", R"({"generator": "circle", )");
    std::string error = Assets::Load<Sprite>("sprites/torn").error().ToString();
    EXPECT_HAS(error, "torn.json: invalid JSON");
    // The file is there but unreadable, so the message must not claim that no such sprite exists,
    // which would send the author looking for a missing file.
    EXPECT_EQ(error.find("no sprite"), std::string::npos) << error;
}

} // namespace
