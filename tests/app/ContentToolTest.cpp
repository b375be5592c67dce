// sudsfire-content and the game's start-up check, run as programs on scratch copies of the game's content.
#include "app/BuildList.h"
#include "engine/content/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome
{
    int code = -1;
    std::string out, err;
};

// Gives each test a scratch folder with a copy of the content to break. Tests change files with
// Write or fs::remove, run Validate, StartGame or Exec, then look at the exit code and the
// captured text; Fresh restores the copy between cases. The source content is only read.
class ContentToolTest : public ::testing::Test
{
protected:
    fs::path dir;
    fs::path content;

    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("sudsfire-tool-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // Has to come before Fresh: fs::copy makes the content folder itself but not the folder
        // above it.
        fs::create_directories(dir);
        content = dir / "content";
        Fresh();
    }
    void TearDown() override { fs::remove_all(dir); }

    /// A clean copy of the game's content.
    void Fresh()
    {
        fs::remove_all(content);
        fs::copy(fs::path(SUDSFIRE_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    }
    // The unnamed stream closes at the end of the statement, so the text is written out before a
    // program is started. An existing file is replaced as a whole.
    void Write(const std::string& name, const std::string& text) { std::ofstream(content / name) << text; }

    static std::string Slurp(const fs::path& file)
    {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    /// Runs a program with the scratch content folder; the arguments are our own paths and words.
    Outcome Exec(const std::string& program, const std::string& args)
    {
        // The shell splits args into words, so a caller quotes a path inside it, as Validate does.
        // The output files lie beside the content folder, apart from the files under test, and
        // /dev/null as input keeps a program from waiting for the keyboard.
        std::string command = "SUDSFIRE_CONTENT_DIR='" + content.string() + "' SDL_AUDIODRIVER=dummy '" +
                              program + "' " + args + " >'" + (dir / "out").string() + "' 2>'" +
                              (dir / "err").string() + "' </dev/null";
        int status = std::system(command.c_str());
        Outcome r;
        // std::system gives a wait status, not an exit code. Anything but a normal exit becomes
        // -1, which matches neither 0 nor 1, the codes the tests expect.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(dir / "out");
        r.err = Slurp(dir / "err");
        return r;
    }
    Outcome Validate(const std::string& folder)
    {
        return Exec(SUDSFIRE_CONTENT_TOOL, "validate '" + folder + "'");
    }
    Outcome StartGame() { return Exec(SUDSFIRE_GAME, "--headless --frames 1"); }

    /// The lines of the game's own messages (log lines go to stderr too).
    static std::vector<std::string> GameLines(const std::string& err)
    {
        std::vector<std::string> lines;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("sudsfire: ", 0) == 0) lines.push_back(line);
        return lines;
    }
};

// Breaks one file at a time and expects the tool and the game to agree: both exit with 1 and
// report the same fault. The tool may print more errors, but the game has to print a single line
// of its own.
TEST_F(ContentToolTest, BrokenContentTheGameNeedsFailsValidateAndStopsTheGame)
{
    // The untouched copy has to pass first; otherwise a failure below would not prove that the
    // broken file caused it.
    Outcome good = Validate(content.string());
    EXPECT_EQ(good.code, 0) << good.err;
    EXPECT_NE(good.out.find("scene prefabs and"), std::string::npos) << good.out;
    Outcome start = StartGame();
    EXPECT_EQ(start.code, 0) << start.err;

    struct Case
    {
        std::string file;
        std::string text; // empty: the file is deleted
        std::string expected;
        bool namedByCode = false; // the error also says that the code loads it
    };
    std::vector<Case> cases;
    // Each asset the code names, deleted: no file walk finds it missing.
    ASSERT_FALSE(Engine::RequiredAssets().empty());
    for (const Engine::RequiredAsset& asset : Engine::RequiredAssets())
        cases.push_back({asset.name + ".json", "", asset.name + ".json: ", true});
    // With an empty list the loop below would add no cases and the test would pass without
    // checking a scene.
    ASSERT_FALSE(Lumora::Sudsfire::SceneContent().empty());
    for (const std::string& scene : Lumora::Sudsfire::SceneContent()) {
        cases.push_back({scene + ".json", "", scene + ".json: file not found"});
        // Valid JSON, but two children share a name. Indexes count from 0, so the second Crate is
        // children[1].
        cases.push_back({scene + ".json",
                         R"({"name": "Stage", "children": [{"name": "Crate"}, {"name": "Crate"}]})",
                         scene + ".json: children[1]: another child of 'Stage' is already named 'Crate'"});
    }
    cases.push_back({"materials/office_floor.json", R"({"color": )", "materials/office_floor.json"});

    for (const Case& c : cases) {
        // Undoes the previous case, so that only one file is broken at a time.
        Fresh();
        if (!c.text.empty())
            Write(c.file, c.text);
        else
            ASSERT_TRUE(fs::remove(content / c.file)) << c.file;
        Outcome validate = Validate(content.string());
        EXPECT_EQ(validate.code, 1) << c.file;
        EXPECT_NE(validate.err.find(c.expected), std::string::npos) << "validate said:\n" << validate.err;

        Outcome game = StartGame();
        EXPECT_EQ(game.code, 1) << c.file;
        std::vector<std::string> lines = GameLines(game.err);
        ASSERT_EQ(lines.size(), 1u) << game.err;
        EXPECT_NE(lines[0].find(c.expected), std::string::npos) << lines[0];
        if (c.namedByCode) {
            EXPECT_NE(validate.err.find("(the code loads this "), std::string::npos) << validate.err;
            EXPECT_NE(lines[0].find("(the code loads this "), std::string::npos) << lines[0];
        }
        EXPECT_EQ(game.err.find("Headless run"), std::string::npos) << "no frame runs on broken content";
    }
}

// Given a subfolder, the tool has to limit itself to the files under it: the counts cover prefabs
// alone, and the scene summary of a full run is absent.
TEST_F(ContentToolTest, ValidateOfASubfolderLoadsWhatItHolds)
{
    // Valid JSON that does not load: the component's field has the wrong type.
    Write("prefabs/broken.json",
          R"({"name": "Broken", "components": [{"type": "BoxCollider", "size": "big"}]})");
    Outcome r = Validate((content / "prefabs").string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("broken.json: components[0].size: expected [x, y, z], got a string"),
              std::string::npos)
        << r.err;
    // broken.json is counted too, since the tool's "loaded" number includes files that fail: 4
    // good prefabs and this one would give "5 files, 5 loaded".
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(content / "prefabs"))
        files += entry.path().extension() == ".json";
    const std::string counts = std::to_string(files) + " files, " + std::to_string(files) + " loaded";
    EXPECT_NE(r.out.find(counts), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("scene prefabs"), std::string::npos) << "a subfolder is checked on its own";

    fs::remove(content / "prefabs/broken.json");
    Outcome clean = Validate((content / "prefabs").string());
    EXPECT_EQ(clean.code, 0) << clean.err;
}

TEST_F(ContentToolTest, EachFaultIsBlamedOnItsFileAndPrintedOnce)
{
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    };
    // A misspelt layer in the physics settings: every prefab's layer would be unknown.
    std::string physics = Slurp(content / "physics.json");
    // The search starts at ignoredCollisions, so a "Projectile" earlier in the file stays as it
    // is. If either text is absent, at ends as npos and the ASSERT stops the test.
    size_t at = physics.find("\"Projectile\"", physics.find("ignoredCollisions"));
    ASSERT_NE(at, std::string::npos);
    // 12 is the length of "Projectile" with its quotes: 10 letters and 2 marks.
    Write("physics.json", physics.replace(at, 12, "\"Projectil\""));
    Outcome r = Validate(content.string());
    EXPECT_EQ(r.code, 1);
    std::vector<std::string> errors = lines(r.err);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("physics.json: ignoredCollisions[0][0]: no layer named 'Projectil'"),
              std::string::npos)
        << r.err;
    // The fault must not spread: prefabs that use the layer are not to be reported as well.
    EXPECT_EQ(r.err.find("unknown layer"), std::string::npos) << r.err;
    Outcome game = StartGame();
    EXPECT_EQ(game.code, 1);
    std::vector<std::string> said = GameLines(game.err);
    ASSERT_EQ(said.size(), 1u) << game.err;
    EXPECT_NE(said[0].find("physics.json: ignoredCollisions[0][0]: no layer named 'Projectil'"), std::string::npos)
        << said[0];

    // A broken asset the code names and many files name: its fault is printed once.
    Fresh();
    std::string required;
    // Any required asset but physics will do, since the first half dealt with that one; the last
    // match in the list is kept.
    for (const Engine::RequiredAsset& asset : Engine::RequiredAssets())
        if (asset.name != "physics") required = asset.name + ".json";
    ASSERT_FALSE(required.empty());
    Write(required, "{\"$type\": 5}");
    r = Validate(content.string());
    EXPECT_EQ(r.code, 1);
    std::vector<std::string> all = lines(r.err);
    // A set drops repeats, so equal sizes mean that no line was printed twice.
    std::set<std::string> unique(all.begin(), all.end());
    EXPECT_EQ(unique.size(), all.size()) << r.err;
    int own = 0;
    // Adds 1 for a line that starts with the file's full path and a colon; lines that begin with
    // another file are not counted.
    for (const std::string& line : all)
        own += line.rfind((content / required).string() + ": ", 0) == 0;
    EXPECT_EQ(own, 1) << r.err;
}

// Writes a lamp and a yard that places it with overrides, then reads the tool's printout of the
// yard. The override keys are paths: BoxCollider#1 is the second collider, counted from 0, and
// Bulb/Light is the Light on the child Bulb.
TEST_F(ContentToolTest, DescribeShowsPosesInstancesOverridesAndColours)
{
    Write("prefabs/lamp.json", R"({
        "name": "Lamp",
        "components": [{"type": "BoxCollider", "size": [0.3, 1, 0.3]}, {"type": "BoxCollider", "isTrigger": true}],
        "children": [{"name": "Bulb", "position": [0, 0.9, 0], "components": [{"type": "Light", "color": "#ff8000"}]}]
    })");
    Write("prefabs/yard.json", R"({
        "name": "Yard",
        "children": [{"prefab": "prefabs/lamp", "name": "Lamp 2", "position": [1.5, 0, 2], "rotation": [0, 20, 0],
                      "overrides": {"BoxCollider#1": {"isTrigger": false}, "Bulb/Light": {"intensity": 0.3}}}]
    })");
    Outcome r = Exec(SUDSFIRE_CONTENT_TOOL, "describe prefabs/yard");
    ASSERT_EQ(r.code, 0) << r.err;
    // Fragments are looked up one by one, so their order is not checked, but the indents and line
    // breaks inside them are. color comes from the lamp and bears no mark, while intensity is 0.3
    // from the override and does.
    const char* const EXPECTED[] = {
        "Yard  [layer 0 Default, tag Untagged]\n  position [0, 0, 0]  rotation [0, 0, 0]  scale [1, 1, 1]\n",
        "  Lamp 2  (instance of prefabs/lamp)  [layer 0 Default, tag Untagged]\n"
        "    position [1.5, 0, 2]  rotation [0, 20, 0]  scale [1, 1, 1]\n"
        "    overrides: {\"BoxCollider#1\": {\"isTrigger\": false}, \"Bulb/Light\": {\"intensity\": 0.3}}\n",
        "    - BoxCollider#0\n",
        "size: Vector3 = [0.3, 1, 0.3]\n",
        "    - BoxCollider#1\n",
        "isTrigger: bool = false  (overridden)\n",
        "    Bulb  [layer 0 Default, tag Untagged]\n      position [0, 0.9, 0]",
        "color: Color = \"#ff8000\"\n",
        "intensity: float = 0.3  (overridden)\n",
    };
    for (const char* e : EXPECTED)
        EXPECT_NE(r.out.find(e), std::string::npos) << "missing:\n" << e << "\nin:\n" << r.out;
    EXPECT_EQ(r.out.find("PrefabInstance"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("- Transform"), std::string::npos) << "the pose line shows the transform";

    // The overrides belong to the yard, so the lamp printed by itself must show none.
    Outcome plain = Exec(SUDSFIRE_CONTENT_TOOL, "describe prefabs/lamp");
    EXPECT_EQ(plain.out.find("(overridden)"), std::string::npos) << plain.out;

    Outcome material = Exec(SUDSFIRE_CONTENT_TOOL, "describe materials/foam");
    EXPECT_EQ(material.code, 1);
    EXPECT_NE(material.err.find("'materials/foam' is not a prefab"), std::string::npos) << material.err;
}

} // namespace
