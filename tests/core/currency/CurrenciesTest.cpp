/*
 * Exercises the currency system from number formatting to saved balances. A CurrenciesController
 * is given a database, prepares the pool and floating cloud case of an entry, and then serves
 * static calls by currency type. A change made through those calls alters the entry's save object,
 * marks the save and raises the entry's event. The separator, the save and the current controller
 * are static, so the fixture sets the first two afresh before a test starts its scene.
 */
#include "core/currency/CurrenciesController.h"
#include "core/currency/CurrenciesHelper.h"
#include "core/currency/FloatingCloudCases.h"
#include "core/pool/Pool.h"
#include "core/save/SaveController.h"
#include "engine/content/Assets.h"
#include "engine/render/Sprite.h"
#include "tests/support/HeadlessFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Lumora;
using Engine::LogLevel;
using Money = std::integral_constant<Currency::Type, Currency::Type::Money>;

TEST(CurrenciesHelper, FormatsWithThousandSuffixes)
{
    CurrenciesHelper::SetDecimalSeparator(".");
    struct Case
    {
        int value;
        const char* text;
    };
    const Case CASES[] = {
        {0, "0"},         {-5, "-5"},         {-5000, "-5000"},   {999, "999"},         {1000, "1K"},
        {1500, "1.5K"},   {1050, "1.05K"},    {12345, "12.3K"},   {10000, "10K"},       {100000, "100K"},
        {999999, "999K"}, {2500000, "2.5M"},  {2147483647, "2.15B"}, {9999, "10K"},     {1001, "1K"},
        {10001, "10K"},   {99960, "100K"},    {1000000, "1M"},    {123456789, "123M"},  {1999, "2K"},
    };
    for (const Case& c : CASES)
        EXPECT_EQ(CurrenciesHelper::Format(c.value), c.text) << c.value;
}

TEST(CurrenciesHelper, UsesTheDevicesDecimalSeparator)
{
    CurrenciesHelper::SetDecimalSeparator(",");
    EXPECT_EQ(CurrenciesHelper::Format(1500), "1,5K");
    EXPECT_EQ(CurrenciesHelper::Format(12345), "12,3K");
    EXPECT_EQ(CurrenciesHelper::Format(1000), "1K");
    // A separator of several bytes goes as a whole.
    CurrenciesHelper::SetDecimalSeparator("\xD9\xAB");
    // The literal is in two pieces because a hex escape swallows the hex digits that follow it:
    // written as one, the 5 would be read as part of the escape.
    EXPECT_EQ(CurrenciesHelper::Format(2500000), "2\xD9\xAB" "5M");
    // Rounding leaves no decimals here, so no separator is written.
    EXPECT_EQ(CurrenciesHelper::Format(99960), "100K");
    // The separator is static and would otherwise carry over into later tests.
    CurrenciesHelper::SetDecimalSeparator(".");
}

TEST(CurrenciesHelper, GetDigitsOutsideTheTableIsEmpty)
{
    EXPECT_STREQ(CurrenciesHelper::GetDigits(0), "");
    // The last index with a suffix. 6 and -1 lie beyond the two ends and give an empty string, not
    // a null pointer.
    EXPECT_STREQ(CurrenciesHelper::GetDigits(5), "Qa");
    EXPECT_STREQ(CurrenciesHelper::GetDigits(6), "");
    EXPECT_STREQ(CurrenciesHelper::GetDigits(-1), "");
}

namespace {

class CurrenciesTest : public Engine::Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        CurrenciesHelper::SetDecimalSeparator(".");
        // A save left by an earlier run would bring its balance along, so the file goes before
        // SaveController is initialised. Tests can then count on starting from 0.
        std::filesystem::remove(Serializer::PersistentDataPath() + "save");
        SaveController::Initialise(false, false, 0.0f);
        database.currencies.resize(1);
        database.currencies[0].icon = &coin;
        database.currencies[0].floatingCloud.addToCloud = true;
    }
    void TearDown() override
    {
        HeadlessFixture::TearDown();
        std::filesystem::remove(Serializer::PersistentDataPath() + "save");
    }

    CurrenciesController* StartScene()
    {
        auto* controller = Engine::GameObject::Create("Currencies")->AddComponent<CurrenciesController>();
        // Set before Initialise, which works on the entries. The database belongs to the fixture,
        // so it outlives a controller that a test destroys and can be handed to the next one.
        controller->currenciesDatabase = &database;
        controller->Initialise();
        return controller;
    }

    Engine::Sprite coin;
    CurrenciesDatabase database;
};

} // namespace

TEST_F(CurrenciesTest, ChangesRaiseTheEventWithTheDifferenceAfterMarkingTheSave)
{
    StartScene();
    EXPECT_EQ(CurrenciesController::Get(Money::value), 0);
    std::vector<int> differences;
    std::vector<bool> savedWhenRaised;
    Currency* money = CurrenciesController::GetCurrency(Money::value);
    ASSERT_TRUE(money);
    money->OnCurrencyChanged += [&](Currency& currency, int difference) {
        EXPECT_EQ(&currency, money);
        differences.push_back(difference);
        // The save is already marked: a save point now writes the change.
        log->Clear();
        // The log was emptied just before, so the message looked for next can only come from this
        // call.
        SaveController::Save();
        savedWhenRaised.push_back(log->Contains("[Save Controller]: Game is saved!"));
    };

    CurrenciesController::Set(Money::value, 100);
    CurrenciesController::Add(Money::value, 30);
    CurrenciesController::Substract(Money::value, 30);
    CurrenciesController::Substract(Money::value, 130);
    // Set passes 0 as the difference, even though the balance goes from 0 to 100, while Add and
    // Substract pass the signed amount. The balance runs 100, 130, 100, -30: nothing stops it at
    // zero.
    EXPECT_EQ(differences, (std::vector<int>{0, 30, -30, -130}));
    EXPECT_EQ(savedWhenRaised, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(CurrenciesController::Get(Money::value), -30);
    EXPECT_EQ(money->AmountFormatted(), "-30");

    CurrenciesController::Set(Money::value, 50);
    // The comparison is inclusive: a balance of 50 covers a price of 50.
    EXPECT_TRUE(CurrenciesController::HasAmount(Money::value, 50));
    EXPECT_FALSE(CurrenciesController::HasAmount(Money::value, 51));
}

TEST_F(CurrenciesTest, TheBalanceIsTheSaveObjectAndSurvivesAReload)
{
    StartScene();
    CurrenciesController::Add(Money::value, 1250);
    SaveController::Save();
    GlobalSave file = SaveController::GetGlobalSave();
    ASSERT_TRUE(file.saveObjects);
    ASSERT_EQ(file.saveObjects->size(), 1u);
    EXPECT_EQ(file.saveObjects->front()->hash, SaveKeyHash("currency:0"));
    EXPECT_EQ(file.saveObjects->front()->json, "{\"amount\":1250}");

    // The next scene: a new controller, the same balance.
    Engine::Object::DestroyImmediate(CurrenciesController::currenciesController->gameObject());
    // Destroying the controller also empties the static pointer, so the next scene starts without
    // one.
    EXPECT_EQ(CurrenciesController::currenciesController, nullptr);
    StartScene();
    EXPECT_EQ(CurrenciesController::Get(Money::value), 1250);

    // And the next process.
    SaveController::Unload();
    // Unload drops the save held in memory, so the 1250 found below has to come from the file that
    // Save wrote earlier.
    SaveController::Initialise(false, false, 0.0f);
    StartScene();
    EXPECT_EQ(CurrenciesController::Get(Money::value), 1250);
}

TEST_F(CurrenciesTest, ATypeListedTwiceIsAnErrorAndSharesOneBalance)
{
    // The added entry keeps its default type, which is Money like that of the first.
    database.currencies.resize(2);
    StartScene();
    EXPECT_TRUE(log->Contains(LogLevel::Error, "[Currency Syste]: Currency with type Money added to database twice!"));
    EXPECT_EQ(database.currencies[0].GetSave(), database.currencies[1].GetSave());
    CurrenciesController::Add(Money::value, 5);
    EXPECT_EQ(CurrenciesController::GetCurrency(Money::value), &database.currencies[0]);
    // Add went to entry 0, the one lookups return. Entry 1 shows the same 5 because both hold one
    // save object.
    EXPECT_EQ(database.currencies[1].Amount(), 5);
}

TEST_F(CurrenciesTest, GlobalCallbacksReachEveryCurrencyUntilRemoved)
{
    database.currencies.resize(2);
    StartScene();
    int calls = 0;
    auto token = CurrenciesController::SubscribeGlobalCallback([&](Currency&, int) { ++calls; });
    database.currencies[1].InvokeChangeEvent(1);
    CurrenciesController::Add(Money::value, 1);
    // One call comes from entry 1, whose event is raised directly, and one from Add, which raises
    // the event of entry 0.
    EXPECT_EQ(calls, 2);
    CurrenciesController::UnsubscribeGlobalCallback(token);
    CurrenciesController::Add(Money::value, 1);
    database.currencies[1].InvokeChangeEvent(1);
    EXPECT_EQ(calls, 2);
}

TEST_F(CurrenciesTest, InitialiseMakesThePoolAndTheFloatingCloudCase)
{
    StartScene();
    Currency& money = database.currencies[0];
    ASSERT_TRUE(money.Pool());
    // The pool and the cloud case are both found under the name of the currency type. The pool
    // starts with one object and grows on demand.
    EXPECT_EQ(money.Pool()->Name(), "Money");
    EXPECT_EQ(money.Pool()->Size(), 1);
    EXPECT_TRUE(money.Pool()->AutoSizeIncrement());
    EXPECT_EQ(money.Pool()->ObjectsContainer(), nullptr);
    const FloatingCloudSettings* cloud = FloatingCloudCases::Find("Money");
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->icon, &coin);
    EXPECT_EQ(cloud->iconSize, Engine::Vector2(100, 100));
}

TEST_F(CurrenciesTest, UseBeforeInitialiseOrOfAMissingTypeIsAnError)
{
    // The controller is initialised but has no entries, so the lookup returns null and Get falls
    // back to 0 with a log message.
    database.currencies.clear();
    StartScene();
    EXPECT_EQ(CurrenciesController::GetCurrency(Money::value), nullptr);
    EXPECT_EQ(CurrenciesController::Get(Money::value), 0);
    EXPECT_TRUE(log->ContainsFragment("is not in the database"));
}

TEST_F(CurrenciesTest, TheGamesDatabaseHasOneMoneyEntry)
{
    // Loads the game's own content instead of the fixture's database, so an edit to that asset can
    // fail this test.
    auto loaded = Engine::Assets::Load<CurrenciesDatabase>("databases/currencies");
    ASSERT_TRUE(loaded) << loaded.error().ToString();
    CurrenciesDatabase* games = loaded.value();
    ASSERT_EQ(games->currencies.size(), 1u);
    EXPECT_EQ(games->currencies[0].CurrencyType(), Currency::Type::Money);
    EXPECT_TRUE(games->currencies[0].floatingCloud.AddToCloud());
    ASSERT_TRUE(games->currencies[0].Icon());
    EXPECT_EQ(games->currencies[0].Icon()->name, "sprites/coin");
}
