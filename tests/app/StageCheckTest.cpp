// sudsfire-content check on fixture levels: one small stage per kind of fault, and a clean one.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Checks the content tool from outside: a throwaway copy of the game's content gets levels made
// from one fixture room, each changed in its own way, and the tool runs on that copy as a separate
// process. WriteLevels must come before Check, which turns the printed findings into a set of
// kinds per level. Case i becomes level i + 1 and stage check_(i + 1), and that numbering alone
// ties a finding to its case.
json ReadJson(const fs::path& file)
{
    std::ifstream in(file);
    return json::parse(in);
}

// Returns a reference into the stage, so callers edit it in place. It may dangle once the children
// array grows, which is why the cases look the enemy up again for each edit. A missing name fails
// the test without stopping it, and the shared null value gives the caller something to write to.
json& Child(json& stage, const std::string& name)
{
    for (json& c : stage["children"])
        if (c["name"] == name) return c;
    ADD_FAILURE() << "no child '" << name << "'";
    static json none;
    return none;
}

json Box(const std::string& name, json position, json size)
{
    // One size serves both mesh and collider, so what blocks the view also blocks shots. The
    // explicit json::array calls keep these lists arrays, since the library turns a braced list of
    // string-led pairs into an object.
    return {{"name", name},
            {"layer", "Environment"},
            {"position", position},
            {"components", json::array({{{"type", "MeshRenderer"},
                                         {"mesh", {{"generator", "box"}, {"size", size}}},
                                         {"materials", json::array({"office_wall"})}},
                                        {{"type", "BoxCollider"}, {"size", size}}})}};
}

struct Case
{
    const char* kind; // the finding expected; "" for none
    std::function<void(json&)> change;
    bool followedByRoom = false; // a second stage, the fixture room, after it
};

class StageCheckTest : public ::testing::Test
{
protected:
    fs::path dir, content;

    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("sudsfire-check-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The directory name can be the same from run to run, so leftovers of an interrupted run
        // are cleared first. The test's name in it keeps tests running side by side apart.
        fs::remove_all(dir);
        content = dir / "content";
        fs::create_directories(dir);
        fs::copy(fs::path(SUDSFIRE_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir); }

    /// The game's levels replaced by one level per case, each its own copy of the fixture room changed.
    void WriteLevels(const std::vector<Case>& cases)
    {
        const json room = ReadJson(fs::path(SUDSFIRE_SOURCE_DIR) / "tests/fixtures/check/check_room.json");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the tool starts. This unchanged room serves as the second stage where a case asks for
        // one.
        std::ofstream(content / "prefabs/stages/check_room.json") << room.dump(1);
        json levels = ReadJson(content / "databases/levels.json");
        levels["levels"] = json::array();
        for (size_t i = 0; i < cases.size(); ++i) {
            // A fresh copy for each case keeps one change from leaking into the next level.
            json stage = room;
            cases[i].change(stage);
            std::string name = "check_" + std::to_string(i + 1);
            std::ofstream(content / "prefabs/stages" / (name + ".json")) << stage.dump(1);
            json stages = json::array({"prefabs/stages/" + name});
            if (cases[i].followedByRoom) stages.push_back("prefabs/stages/check_room");
            levels["levels"].push_back({{"stages", stages}, {"environment", "environments/office"}});
        }
        std::ofstream(content / "databases/levels.json") << levels.dump(1);
    }

    /// Runs the check; the kinds of finding per level (from 1).
    int Check(std::map<int, std::set<std::string>>& kinds, std::string& out)
    {
        // The variables are set for the child process only. Errors go into the same output as
        // findings, and the empty input keeps the tool from waiting on a terminal.
        std::string command = "SUDSFIRE_CONTENT_DIR='" + content.string() + "' SDL_AUDIODRIVER=dummy '" +
                              SUDSFIRE_CONTENT_TOOL + "' check >'" + (dir / "out").string() +
                              "' 2>&1 </dev/null";
        int status = std::system(command.c_str());
        std::ifstream in(dir / "out");
        std::stringstream s;
        s << in.rdbuf();
        out = s.str();
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            int level = 0;
            size_t open = line.find(": [");
            if (std::sscanf(line.c_str(), "level %d,", &level) != 1 || open == std::string::npos) continue;
            // In "'Enemy': [unhittable]" open is at the colon, so the kind starts 3 further on and
            // its length is the distance to the bracket less 3, here 10.
            kinds[level].insert(line.substr(open + 3, line.find(']', open) - open - 3));
        }
        // A tool that was killed or could not be started gives -1, which neither test accepts.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(StageCheckTest, EachKindOfFaultIsFoundInItsFixtureStage)
{
    // Without the written return type the lambda would return a copy, and the edits would be lost.
    auto enemy = [](json& s) -> json& { return Child(s, "Enemy"); };
    auto overrides = [&](json& s, const char* prefab, json fields) {
        enemy(s)["prefab"] = prefab;
        enemy(s)["overrides"] = {{"CharacterEnemy", fields}};
    };
    // Order matters: the message checked at the end expects "unhittable" to be the fourth entry,
    // so a case put in before it changes that text.
    const std::vector<Case> cases = {
        {"", [](json&) {}},
        {"off-screen",
         [&](json& s) {
             enemy(s)["position"] = {4.5, 0, 2.5};
         }},
        {"hidden",
         [](json& s) {
             s["children"].push_back(Box("Screen", {0, 1.5, 4}, {2, 3, 0.4}));
         }},
        // Below the eye's line to the enemy, on the gun's: the player sees it, every shot ends on the
        // bracket.
        {"unhittable",
         [](json& s) {
             s["children"].push_back(Box("Bracket", {0.2, 0.75, 1.0}, {1.2, 1.5, 0.2}));
         }},
        {"behind",
         [&](json& s) {
             enemy(s)["position"] = {0, 0, -1.5};
         }},
        {"inside-wall",
         [](json& s) {
             s["children"].push_back(Box("Pillar", {0, 1.2, 6}, {0.8, 0.6, 0.8}));
         }},
        {"armed-runner",
         [&](json& s) {
             overrides(s, "prefabs/enemies/enemy_armed", {{"isRunning", true}});
         }},
        {"range",
         [&](json& s) {
             // The delay's minimum is above its maximum here, while the next case has them in
             // order but starts below zero. They are separate levels because the set of kinds
             // would show only one "range" for both.
             overrides(s, "prefabs/enemies/enemy_armed",
                       {{"minMaxAimDelay", {{"firstValue", 2.0}, {"secondValue", 1.0}}}});
         }},
        {"range",
         [&](json& s) {
             overrides(s, "prefabs/enemies/enemy_armed",
                       {{"minMaxAimDelay", {{"firstValue", -1.0}, {"secondValue", 1.0}}}});
         }},
        {"range",
         [&](json& s) {
             overrides(s, "prefabs/enemies/enemy_running", {{"runningSpeed", 0}});
         }},
        {"runner-blocked",
         [&](json& s) {
             overrides(s, "prefabs/enemies/enemy_running", json::object());
             enemy(s)["position"] = {0, 0, 9};
             // The bench spans x from -1.5 to 1.5 at z 5, between the runner at z 9 and the
             // origin.
             s["children"].push_back(Box("Bench", {0, 0.4, 5}, {3, 0.8, 0.5}));
         }},
        {"runner-late",
         [&](json& s) {
             overrides(s, "prefabs/enemies/enemy_running", {{"runningSpeed", 3}});
             enemy(s)["position"] = {0, 0, 3};
         }},
        // A crate in the door the travel to the next room goes through.
        {"travel",
         [](json& s) {
             s["children"].push_back(Box("Crate", {3.0, 0.5, 14.4}, {0.6, 1, 0.6}));
         },
         true},
        // No far wall: the next room's enemy shows through where the door was.
        {"next-stage-hittable",
         [](json& s) {
             json kept = json::array();
             for (const json& c : s["children"])
                 if (c["name"].get<std::string>().rfind("Far Wall", 0) != 0) kept.push_back(c);
             s["children"] = kept;
         },
         true},
        // The same with this room's enemy in the way: it is down before the player leaves.
        {"next-stage-hittable",
         [&](json& s) {
             json kept = json::array();
             for (const json& c : s["children"])
                 if (c["name"].get<std::string>().rfind("Far Wall", 0) != 0) kept.push_back(c);
             s["children"] = kept;
             enemy(s)["position"] = {0.87, 0, 6};
         },
         true},
    };
    WriteLevels(cases);
    std::map<int, std::set<std::string>> kinds;
    std::string out;
    EXPECT_EQ(Check(kinds, out), 1) << out;
    for (size_t i = 0; i < cases.size(); ++i) {
        // Indexing adds an empty set for a level without findings. The clean room must have none
        // at all, while a faulty one needs its expected kind and may have others.
        const std::set<std::string>& found = kinds[static_cast<int>(i) + 1];
        if (*cases[i].kind == 0)
            EXPECT_TRUE(found.empty()) << "the clean room, level " << i + 1 << ":\n" << out;
        else
            EXPECT_TRUE(found.count(cases[i].kind)) << cases[i].kind << ", level " << i + 1 << ":\n" << out;
    }
    // Each finding names its stage file and the object.
    EXPECT_NE(out.find("level 4, stage 1 (prefabs/stages/check_4), 'Enemy': [unhittable]"), std::string::npos)
        << out;
    EXPECT_NE(out.find("'Check Room/Bracket'"), std::string::npos) << out;
}

TEST_F(StageCheckTest, ACleanRoomPasses)
{
    // The second level has the room follow itself, which also puts the way between stages under
    // test. One stage plus two gives the 3 in the summary.
    WriteLevels({{"", [](json&) {}}, {"", [](json&) {}, true}});
    std::map<int, std::set<std::string>> kinds;
    std::string out;
    EXPECT_EQ(Check(kinds, out), 0) << out;
    EXPECT_TRUE(kinds.empty()) << out;
    EXPECT_NE(out.find("check: 2 levels, 3 stages"), std::string::npos) << out;
}

} // namespace
