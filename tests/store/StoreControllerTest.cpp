/*
 * Checks the store's rules without a store page: what is unlocked and selected at start, what
 * buying does for coins, videos or free, and what survives a restart. A case adds products to an
 * in-memory catalogue, calls Start to put a controller over it, then acts through
 * StoreController's static calls and compares products, save and recorded selection events. The
 * controller works on the fixture's own catalogue, so products are added before Start; a later Add
 * could move them and leave pointers dangling. Restarts reload the save file but keep the
 * catalogue object.
 */
#include "store/StoreController.h"

#include "core/currency/CurrenciesController.h"
#include "core/currency/CurrenciesDatabase.h"
#include "core/save/SaveController.h"
#include "engine/content/Assets.h"
#include "engine/platform/DataFolder.h"
#include "tests/support/HeadlessFixture.h"

#include <filesystem>
#include <functional>

namespace Lumora::Store {
namespace {

using Engine::GameObject;

// Each case gets its own fixture object, while StoreController and SaveController keep static
// state, so SetUp and TearDown have to reset that state around every case.
class StoreControllerTest : public Engine::Testing::HeadlessFixture
{
protected:
    StoreDatabase database;
    // Selection events in the order they were raised. The pointers lead into database.products and
    // hold only while that vector does not grow.
    std::vector<std::pair<TabType, ProductData*>> selections;

    void SetUp() override
    {
        HeadlessFixture::SetUp();
        Fresh();
    }
    // A new process with a new save and catalogue (also between the cases of a table).
    void Fresh()
    {
        Engine::Application::Reset();
        database = StoreDatabase();
        selections.clear();
        // The order matters: unload the old state, delete its file, then initialise. With the file
        // still there, Initialise would load what the previous case saved.
        SaveController::Unload();
        std::filesystem::remove(Engine::DataFolder::Path() + "/" + SaveController::SAVE_FILE_NAME);
        SaveController::Initialise(false, false, 0.0f);
        // A product's tabId is the index into this list, so 0 means hats and 1 means guns in every
        // Add below.
        database.tabs = {Tab(TabType::HatSkin), Tab(TabType::GunSkin)};
        StoreController::OnProductSelected.Clear();
        // The handler captures this fixture and is stored in a static event, so it is cleared
        // before being added again here and once more in TearDown.
        StoreController::OnProductSelected.Add([this](TabType t, ProductData& p) {
            selections.push_back({t, &p});
        });
    }
    void TearDown() override
    {
        // The video shower may hold a lambda that captures this fixture, so it must not outlive
        // the case.
        StoreController::SetRewardedVideoShower({});
        StoreController::OnProductSelected.Clear();
        HeadlessFixture::TearDown();
        SaveController::Unload();
    }
    static TabData Tab(TabType type)
    {
        TabData t;
        t.type = type;
        t.name = type == TabType::HatSkin ? "Hats" : "Guns";
        return t;
    }
    // Returns the product's id: references into the list do not survive the next Add.
    std::string Add(const std::string& id, int tab, int cost = 100,
                    ProductData::PurchaseType purchase = ProductData::PurchaseType::InGameCurrency)
    {
        ProductData p;
        p.uniqueId = id;
        p.tabId = tab;
        p.cost = cost;
        p.purchaseType = purchase;
        database.products.push_back(p);
        return id;
    }
    // Returns the first product with the id; with duplicate ids the later ones can only be reached
    // by index. An unknown id throws, which fails the case instead of returning a dangling
    // reference.
    ProductData& Product(const std::string& id)
    {
        for (ProductData& p : database.products)
            if (p.uniqueId == id) return p;
        throw std::runtime_error("no product " + id);
    }
    // A new scene load: a fresh controller over the same save.
    void Start()
    {
        GameObject* object = GameObject::Create("Store");
        // The object stays inactive until the component has its catalogue, so activation never
        // happens with the database pointer unset.
        object->SetActive(false);
        object->AddComponent<StoreController>()->database = &database;
        object->SetActive(true);
        StoreController::Init();
    }
    // The app closes at an ordinary save point: only what was marked as required reaches the file.
    void RestartAfterPlainSave()
    {
        SaveController::Save();
        // The write has to be finished before the state is unloaded and read back, or the reload
        // could see an older file. Start comes last so that the products are attached to the newly
        // loaded save objects.
        SaveController::WaitForPendingWrites();
        SaveController::Unload();
        SaveController::Initialise(false, false, 0.0f);
        Start();
    }
    // Rewarded videos that end as the list says, one per request, in order.
    void VideosEnd(std::vector<bool> results)
    {
        // Shared ownership lets the queue outlive this call, and copies of the lambda take from
        // the same queue rather than each having its own.
        auto queue = std::make_shared<std::vector<bool>>(std::move(results));
        StoreController::SetRewardedVideoShower([this, queue](auto callback, bool showErrorMessage) {
            ++videosShown;
            EXPECT_TRUE(showErrorMessage);
            ASSERT_FALSE(queue->empty()) << "more videos than expected";
            bool result = queue->front();
            // The result is removed before the callback runs, so a request made from inside the
            // callback would get the next one. The callback runs within the request itself, so a
            // video's effects are visible as soon as BuyProduct returns.
            queue->erase(queue->begin());
            callback(result);
        });
    }
    int videosShown = 0;
    void Restart()
    {
        // Unlike RestartAfterPlainSave, this forces the write, so a case can change a save object
        // directly without depending on anything having marked it.
        SaveController::ForceSave();
        SaveController::WaitForPendingWrites();
        SaveController::Unload();
        SaveController::Initialise(false, false, 0.0f);
        Start();
    }
    // Creates the currency controller as well as setting the balance. The amount is set after
    // Initialise, so that it replaces whatever balance initialising produced.
    void GiveMoney(int amount)
    {
        GameObject* object = GameObject::Create("Currencies");
        object->SetActive(false);
        auto* currencies = object->AddComponent<CurrenciesController>();
        currencies->currenciesDatabase = Engine::Assets::Get<CurrenciesDatabase>("databases/currencies");
        object->SetActive(true);
        currencies->Initialise();
        CurrenciesController::Set(Currency::Type::Money, amount);
    }
};

// The default selection is worked out from catalogue order: it unlocks the first product of each
// type, but neither writes a selection nor raises an event.
TEST_F(StoreControllerTest, FirstStartSelectsEachTypesFirstProductWithoutSavingIt)
{
    Add("cap", 0);
    Add("bowler", 0);
    Add("blaster", 1);
    Add("hose", 1);
    Start();
    EXPECT_EQ(StoreController::GetSelectedProductData(TabType::HatSkin), &Product("cap"));
    EXPECT_EQ(StoreController::GetSelectedProductData(TabType::GunSkin), &Product("blaster"));
    EXPECT_TRUE(Product("cap").IsUnlocked());
    EXPECT_TRUE(Product("blaster").IsUnlocked());
    EXPECT_FALSE(Product("hose").IsUnlocked());
    EXPECT_FALSE(database.GetSelected(TabType::GunSkin).has_value()) << "the default is not written";
    EXPECT_TRUE(selections.empty());
    EXPECT_EQ(StoreController::SelectedTabData(), &database.tabs[0]);
}

TEST_F(StoreControllerTest, SavedStateUnlocksAtStart)
{
    Add("cap", 0);
    Add("free-hat", 0, 0, ProductData::PurchaseType::RewardedVideo);
    Add("watched-hat", 0, 3, ProductData::PurchaseType::RewardedVideo);
    Add("blaster", 1);
    // The save object is filled before Start, as if an earlier session had left it; the product
    // then picks up this same object by its key. Three watched videos against a cost of 3 are just
    // enough.
    auto save = SaveController::GetSaveObject<StoreItemSave>("Store Product:watched-hat");
    save->rewardedVideoWatchedAmount = 3;
    Start();
    ProductData& free = Product("free-hat");
    ProductData& watched = Product("watched-hat");
    EXPECT_TRUE(free.IsUnlocked()) << "cost 0 is free whatever the purchase type";
    EXPECT_TRUE(watched.IsUnlocked()) << "the count has reached the cost";
    EXPECT_EQ(watched.save, save) << "the product key has no blank after the colon";
}

TEST_F(StoreControllerTest, ProductsWithOneUniqueIdShareTheirSave)
{
    Add("cap", 0);
    Add("twin", 0);
    Add("twin", 0);
    Add("blaster", 1);
    Start();
    // Both twins look up their save by the same id, so unlocking one shows on the other. They are
    // addressed by index because Product would return the first for both.
    database.products[1].SetIsUnlocked(true);
    EXPECT_TRUE(database.products[2].IsUnlocked());
}

TEST_F(StoreControllerTest, SelectionIsSavedUnderItsTypeAndSurvivesARestart)
{
    Add("cap", 0);
    Add("blaster", 1);
    Add("hose", 1);
    Start();
    // Selecting does not unlock: a locked product is refused, and no event is raised.
    ASSERT_FALSE(StoreController::SelectProduct(Product("hose"))) << "locked";
    EXPECT_TRUE(selections.empty());
    Product("hose").SetIsUnlocked(true);
    ASSERT_TRUE(StoreController::SelectProduct(Product("hose")));
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].first, TabType::GunSkin);
    EXPECT_EQ(SaveController::GetSaveObject<SimpleStringSave>("Store Type: GunSkin")->Value(), "hose");

    // Locked again in the file: a selected product is unlocked on start all the same.
    SaveController::GetSaveObject<StoreItemSave>("Store Product:hose")->isUnlocked = false;
    Restart();
    EXPECT_EQ(StoreController::GetSelectedProductData(TabType::GunSkin), &Product("hose"));
    EXPECT_TRUE(Product("hose").IsUnlocked());
}

TEST_F(StoreControllerTest, ASavedSelectionThatIsGoneFallsBackToTheFirstProduct)
{
    Add("cap", 0);
    Add("blaster", 1);
    // No product has this id, so the saved selection cannot be resolved and the default rule
    // applies.
    SaveController::GetSaveObject<SimpleStringSave>("Store Type: GunSkin")->SetValue("retired-gun");
    Start();
    EXPECT_EQ(StoreController::GetSelectedProductData(TabType::GunSkin), &Product("blaster"));
}

TEST_F(StoreControllerTest, BuyingFollowsItsRules)
{
    // One row per buying rule; the fields after select are the expected return value, unlock
    // state, balance and number of selection events.
    struct Case
    {
        const char* name;
        bool unlocked;
        bool free;
        int money;
        bool select;
        bool result;
        bool unlockedAfter;
        int moneyAfter;
        size_t events;
    };
    // The hose costs 100, so 150 coins leave 50 and 99 are one too few. A refused purchase takes
    // nothing. The first row gets an event although select is off, because buying something
    // already owned amounts to selecting it.
    const Case CASES[] = {
        {"already unlocked, select off: selects anyway", true, false, 0, false, true, true, 0, 1},
        {"free", false, true, 0, true, true, true, 0, 1},
        {"enough coins", false, false, 150, true, true, true, 50, 1},
        {"enough coins, no select", false, false, 150, false, true, true, 50, 0},
        {"too few coins", false, false, 99, true, false, false, 99, 0},
    };
    for (const Case& c : CASES) {
        // Without a fresh save and catalogue, the previous row's unlock, balance and events would
        // leak into this one.
        Fresh();
        Add("cap", 0);
        Add("blaster", 1);
        Add("hose", 1, 100);
        GiveMoney(c.money);
        Start();
        ProductData& hose = Product("hose");
        // Set after Start, once the product has its save object. The blaster is the default gun,
        // so the hose starts out locked and unselected.
        hose.SetIsUnlocked(c.unlocked);
        EXPECT_EQ(StoreController::BuyProduct(hose, c.select, c.free), c.result) << c.name;
        EXPECT_EQ(hose.IsUnlocked(), c.unlockedAfter) << c.name;
        EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money), c.moneyAfter) << c.name;
        EXPECT_EQ(selections.size(), c.events) << c.name;
    }
}

TEST_F(StoreControllerTest, RandomPicksSkipPlaceholdersAndLockedProducts)
{
    Add("cap", 0);
    Add("blaster", 1);
    Add("hose", 1);
    Add("coming-soon", 1);
    Start();
    ProductData& hose = Product("hose");
    ProductData& dummy = Product("coming-soon");
    dummy.isDummy = true;
    dummy.SetIsUnlocked(true);
    // One correct draw could be luck. If the placeholder were an equal second candidate, twenty
    // draws would all miss it about once in a million runs.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(StoreController::GetRandomUnlockedProduct(TabType::GunSkin), &Product("blaster"));
    // The cap and the blaster are unlocked as defaults and the placeholder by hand, which leaves
    // the hose as the only possible answer across both tabs.
    EXPECT_EQ(StoreController::GetRandomLockedProduct(), &hose);
    hose.SetIsUnlocked(true);
    EXPECT_EQ(StoreController::GetRandomLockedProduct(), nullptr);
    Product("blaster").isDummy = true;
    hose.isDummy = true;
    EXPECT_EQ(StoreController::GetRandomUnlockedProduct(TabType::GunSkin), nullptr)
        << "only placeholders are unlocked";
}

// For a video product the cost is a number of videos, not coins. The results go from 0 to 0, 1 and
// 2 watched, and only the last reaches the cost of 2.
TEST_F(StoreControllerTest, ACostOfTwoUnlocksAfterTheSecondFinishedVideo)
{
    Add("cap", 0);
    Add("blaster", 1);
    Add("hose", 1, 2, ProductData::PurchaseType::RewardedVideo);
    Start();
    VideosEnd({false, true, true});

    // The return value is false even when the video unlocks the product, since the unlock is made
    // by the callback and not by the call's own result.
    EXPECT_FALSE(StoreController::BuyProduct(Product("hose"), true, false)) << "the video answers later";
    EXPECT_EQ(Product("hose").RewardedVideoWatchedAmount(), 0) << "an unfinished video changes nothing";
    EXPECT_FALSE(Product("hose").IsUnlocked());

    StoreController::BuyProduct(Product("hose"), true, false);
    EXPECT_EQ(Product("hose").RewardedVideoWatchedAmount(), 1);
    EXPECT_FALSE(Product("hose").IsUnlocked());
    EXPECT_TRUE(selections.empty());

    StoreController::BuyProduct(Product("hose"), true, false);
    EXPECT_EQ(videosShown, 3);
    EXPECT_TRUE(Product("hose").IsUnlocked());
    EXPECT_EQ(StoreController::GetSelectedProductData(TabType::GunSkin), &Product("hose"));
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].second, &Product("hose"));
}

// No coins move here, so a change of balance cannot be what gets the save written; the store has
// to mark its own changes.
TEST_F(StoreControllerTest, VideoCountsUnlocksAndSelectionsReachTheFileWithoutACoinChange)
{
    Add("cap", 0);
    Add("bowler", 0, 0, ProductData::PurchaseType::InGameCurrency);
    Add("blaster", 1);
    Add("hose", 1, 3, ProductData::PurchaseType::RewardedVideo);
    Add("nozzle", 1, 1, ProductData::PurchaseType::RewardedVideo);
    Start();
    VideosEnd({true, true});
    StoreController::BuyProduct(Product("hose"), true, false);   // 1 of 3
    StoreController::BuyProduct(Product("nozzle"), true, false); // unlocked and selected
    // The bowler costs nothing and is therefore unlocked from the start, which lets the selection
    // succeed without a purchase.
    StoreController::SelectProduct(Product("bowler"));

    RestartAfterPlainSave();
    EXPECT_EQ(Product("hose").RewardedVideoWatchedAmount(), 1);
    EXPECT_TRUE(Product("nozzle").IsUnlocked());
    EXPECT_EQ(StoreController::GetSelectedProductData(TabType::GunSkin), &Product("nozzle"));
    EXPECT_EQ(StoreController::GetSelectedProductData(TabType::HatSkin), &Product("bowler"));
}

// Runs one action per restart. When several actions share a save, a single one that marks it
// carries the others into the file and hides that they did not.
TEST_F(StoreControllerTest, EachStoreActionAloneMarksTheSave)
{
    struct Case
    {
        const char* action;
        std::function<void()> act;
        std::function<bool()> kept; // read after a new process loaded the file
    };
    // The lambdas look products up when called, so they find the catalogue of the current row. The
    // unlock rows pass select as false, so that a selection cannot mark the save in their place.
    const Case CASES[] = {
        {"a watched video", [this] { StoreController::BuyProduct(Product("hose"), true, false); },
         [this] { return Product("hose").RewardedVideoWatchedAmount() == 1; }},
        {"an unlock for videos", [this] { StoreController::BuyProduct(Product("nozzle"), false, false); },
         [this] { return Product("nozzle").IsUnlocked(); }},
        {"a selection", [this] { StoreController::SelectProduct(Product("bowler")); },
         [this] { return StoreController::GetSelectedProductData(TabType::HatSkin) == &Product("bowler"); }},
        {"a free unlock", [this] { StoreController::BuyProduct(Product("sprayer"), false, true); },
         [this] { return Product("sprayer").IsUnlocked(); }},
    };
    for (const Case& c : CASES) {
        Fresh();
        Add("cap", 0);
        Add("bowler", 0, 0); // free: unlocked from the start
        Add("blaster", 1);
        Add("hose", 1, 3, ProductData::PurchaseType::RewardedVideo);
        Add("nozzle", 1, 1, ProductData::PurchaseType::RewardedVideo);
        Add("sprayer", 1);
        Start();
        // Nothing is waiting to be written before the action.
        SaveController::ForceSave();
        // The forced write must be complete and the save unmarked, or leftovers from Start would
        // let the action's change reach the file.
        SaveController::WaitForPendingWrites();
        VideosEnd({true});
        c.act();
        RestartAfterPlainSave();
        EXPECT_TRUE(c.kept()) << c.action;
    }
}

TEST_F(StoreControllerTest, AFreeUnlockReachesTheFile)
{
    Add("cap", 0);
    Add("blaster", 1);
    Add("hose", 1);
    Start();
    // The product has a price and there is no balance, so only the free flag can unlock it.
    StoreController::BuyProduct(Product("hose"), false, true);
    RestartAfterPlainSave();
    EXPECT_TRUE(Product("hose").IsUnlocked());
}

TEST_F(StoreControllerTest, AVideoThatEndsAfterASceneReloadCountsForTheNewCatalogue)
{
    Add("cap", 0);
    Add("blaster", 1);
    Add("hose", 1, 1, ProductData::PurchaseType::RewardedVideo);
    Start();
    std::function<void(bool)> pending;
    // Keeps the callback instead of answering, which leaves the video running while the scene is
    // reloaded.
    StoreController::SetRewardedVideoShower([&](auto callback, bool) { pending = std::move(callback); });
    StoreController::BuyProduct(Product("hose"), true, false);
    ASSERT_TRUE(pending);
    Start(); // a new controller over the same catalogue object and save
    // The answer arrives after the second Start, so it must take effect through the current
    // controller. One video meets the cost of 1, and the select flag of the original request still
    // applies.
    pending(true);
    EXPECT_TRUE(Product("hose").IsUnlocked());
    EXPECT_EQ(StoreController::GetSelectedProductData(TabType::GunSkin), &Product("hose"));
}

} // namespace
} // namespace Lumora::Store
