/*
 * Checks the lookup of hats by type and the errors reported for bad hat content. GetHat is static
 * and answers from the database that last had Init called, so the tests choose what it sees by
 * calling Init on a database built in place, an empty one or the game's own asset. Reading JSON is
 * tested apart from this, through the result that ReadDataAsset returns.
 */
#include "game/enemies/HatsDatabase.h"

#include "engine/content/Assets.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/HeadlessFixture.h"

#include <map>
#include <set>

namespace Lumora::Sudsfire {
namespace {

class HatsDatabaseTest : public Engine::Testing::HeadlessFixture
{
};

TEST_F(HatsDatabaseTest, HatsAreFoundByTypeAndRandomDrawsAnActiveOne)
{
    Engine::GameObject* yellow =
        Engine::GameObject::CreateIn(Engine::SceneManager::templateScene(), "Yellow Cap");
    Engine::GameObject* blue =
        Engine::GameObject::CreateIn(Engine::SceneManager::templateScene(), "Blue Cap");
    HatsDatabase database;
    database.hats = {{HatType::CapYellow, yellow}, {HatType::CapBlue, blue}};
    // Holds only while no earlier Init with a blue cap is still in force.
    EXPECT_EQ(HatsDatabase::GetHat(HatType::CapBlue), nullptr) << "nothing before Init";
    database.Init();
    EXPECT_EQ(HatsDatabase::GetHat(HatType::None), nullptr);
    EXPECT_EQ(HatsDatabase::GetHat(HatType::CapBlue)->Template(), blue);
    EXPECT_EQ(HatsDatabase::GetHat(HatType::CapGreen), nullptr) << "not authored";
    std::set<Engine::GameObject*> drawn;
    // If two hats are drawn alike, the chance that 50 draws miss one of them is 2 × 0.5^50, so bad
    // luck does not fail this test.
    for (int i = 0; i < 50; ++i)
        drawn.insert(HatsDatabase::GetHat(HatType::Random)->Template());
    EXPECT_EQ(drawn, (std::set<Engine::GameObject*>{yellow, blue}));
    // Init on an empty database takes the place of the first one: Random, which drew two hats
    // above, now finds none.
    HatsDatabase().Init();
    EXPECT_EQ(HatsDatabase::GetHat(HatType::Random), nullptr) << "no hats, no random one";
}

TEST_F(HatsDatabaseTest, AMissingHatOrARandomOneFromNothingIsNoneWithAWarning)
{
    HatsDatabase().Init();
    EXPECT_EQ(HatsDatabase::GetHat(HatType::Random), nullptr);
    EXPECT_TRUE(
        log->Contains(Engine::LogLevel::Warning, "[HatsDatabase]: no hats to pick a random one from"));
    EXPECT_EQ(HatsDatabase::GetHat(HatType::Crown), nullptr);
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Warning, "[HatsDatabase]: there is no hat of type Crown"));
}

TEST_F(HatsDatabaseTest, TheGamesHatsAreEveryCapAndTheOtherHatsEachDrawnAlike)
{
    const HatsDatabase* database = Engine::Assets::Get<HatsDatabase>(HatsDatabase::ASSET_NAME);
    ASSERT_NE(database, nullptr);
    database->Init();
    for (HatType t : {HatType::CapYellow, HatType::CapGreen, HatType::CapBlue, HatType::CapOrange,
                      HatType::CapPurple, HatType::TopHat, HatType::CowboyHat, HatType::Crown}) {
        const HatCase* hat = HatsDatabase::GetHat(t);
        ASSERT_NE(hat, nullptr) << static_cast<int>(t);
        ASSERT_NE(hat->Template(), nullptr);
        EXPECT_NE(hat->Template()->GetComponent<Engine::Rigidbody>(), nullptr) << hat->Template()->name;
    }
    std::map<HatType, int> counts;
    // 8000 draws over 8 hats give 1000 each on average with a standard deviation near 30, so the
    // band from 800 to 1200 leaves ample room for chance. The 8 below is written out and has to
    // follow the number of hats in the content.
    const int DRAWS = 8000;
    for (int i = 0; i < DRAWS; ++i)
        ++counts[HatsDatabase::GetHat(HatType::Random)->Type()];
    ASSERT_EQ(counts.size(), database->hats.size());
    for (auto& [type, n] : counts)
        EXPECT_NEAR(n, DRAWS / 8, DRAWS / 8 * 0.2) << static_cast<int>(type);
}

TEST_F(HatsDatabaseTest, ContentErrorsNameTheHat)
{
    // Pairs of content and a piece of the error it must give. A type may be written by name or by
    // number: 3 reads as CapBlue, so the first pair lists that cap twice and the error points to
    // the second entry, hats[1].
    const std::pair<const char*, const char*> CASES[] = {
        {R"({"hats": [{"hatType": "CapBlue", "template": "prefabs/hats/cap_blue"},
                      {"hatType": 3, "template": "prefabs/hats/cap_blue"}]})",
         "hats[1].hatType: the hat type CapBlue is listed twice"},
        {R"({"hats": [{"hatType": "None", "template": "prefabs/hats/cap_blue"}]})",
         "hats[0].hatType: None is no hat"},
        {R"({"hats": [{"hatType": "Random", "template": "prefabs/hats/cap_blue"}]})",
         "hats[0].hatType: Random picks one of the listed hats"},
        {R"({"hats": [{"hatType": "Crown"}]})", "hats[0].template: a hat needs its model"},
        {R"({"hats": [{"hatType": 6000, "template": "prefabs/hats/cap_blue"}]})", "6000 is not a value"},
    };
    for (const auto& [json, error] : CASES) {
        auto result = Engine::ReadDataAsset<HatsDatabase>(nlohmann::json::parse(json), "hats.json");
        ASSERT_FALSE(result) << json;
        EXPECT_NE(result.error().ToString().find(error), std::string::npos) << result.error().ToString();
    }
    // A well-formed entry must be read, which shows that the failures above come from their own
    // content and not from reading as such.
    auto random = Engine::ReadDataAsset<HatsDatabase>(
        nlohmann::json::parse(R"({"hats": [{"hatType": "Crown", "template": "prefabs/hats/crown"}]})"),
        "hats.json");
    ASSERT_TRUE(random) << random.error().ToString();
    EXPECT_EQ(random.value()->hats[0].hatType, HatType::Crown);
}

} // namespace
} // namespace Lumora::Sudsfire
