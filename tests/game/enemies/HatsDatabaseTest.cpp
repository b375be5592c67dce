/*
 * Checks hat lookup through the static GetHat, which answers from whichever database last ran
 * Init, and checks that the JSON reader refuses bad hat lists. Since the lookup state outlives the
 * database object that filled it, teardown runs Init on an empty database, so that no test starts
 * with the hats of the one before.
 */
#include "game/enemies/HatsDatabase.h"

#include "engine/content/Assets.h"
#include "tests/support/HeadlessFixture.h"

namespace Lumora::Sudsfire {
namespace {

class HatsDatabaseTest : public Engine::Testing::HeadlessFixture
{
protected:
    void TearDown() override
    {
        HatsDatabase().Init();
        HeadlessFixture::TearDown();
    }
};

TEST_F(HatsDatabaseTest, HatsAreFoundByTypeAndRandomDrawsAnActiveOne)
{
    Engine::GameObject* yellow =
        Engine::GameObject::CreateIn(Engine::SceneManager::templateScene(), "Yellow Cap");
    Engine::GameObject* blue =
        Engine::GameObject::CreateIn(Engine::SceneManager::templateScene(), "Blue Cap");
    HatsDatabase database;
    database.hats = {{HatType::CapYellow, yellow}, {HatType::CapBlue, blue}};
    EXPECT_EQ(HatsDatabase::GetHat(HatType::CapBlue), nullptr) << "nothing before Init";
    database.Init();
    EXPECT_EQ(HatsDatabase::GetHat(HatType::None), nullptr);
    EXPECT_EQ(HatsDatabase::GetHat(HatType::CapBlue)->Template(), blue);
    EXPECT_EQ(HatsDatabase::GetHat(HatType::CapGreen), nullptr) << "not authored";
    std::set<Engine::GameObject*> drawn;
    // The set drops repeats, so it equals the two caps only if both came up and nothing else did.
    // With even odds, fifty draws miss one cap with a chance of only 2 in 2^50.
    for (int i = 0; i < 50; ++i)
        drawn.insert(HatsDatabase::GetHat(HatType::Random)->Template());
    EXPECT_EQ(drawn, (std::set<Engine::GameObject*>{yellow, blue}));
    HatsDatabase().Init();
    EXPECT_EQ(HatsDatabase::GetHat(HatType::Random), nullptr) << "no hats, no random one";
}

TEST_F(HatsDatabaseTest, RefusesATypeTwiceAndNone)
{
    // For a duplicate the expected message points at the second entry, hats[1], and not at the
    // first.
    const std::pair<const char*, const char*> CASES[] = {
        {R"({"hats": [{"hatType": "CapBlue"}, {"hatType": "CapBlue"}]})",
         "hats[1].hatType: this hat type is listed twice"},
        {R"({"hats": [{"hatType": "None"}]})", "hats[0].hatType: None is no hat"},
    };
    for (const auto& [json, error] : CASES) {
        auto result = Engine::ReadDataAsset<HatsDatabase>(nlohmann::json::parse(json), "hats.json");
        // An accepted document has to end the test here, because the next line reads the error of
        // the result.
        ASSERT_FALSE(result) << json;
        EXPECT_NE(result.error().ToString().find(error), std::string::npos) << result.error().ToString();
    }
}

} // namespace
} // namespace Lumora::Sudsfire
