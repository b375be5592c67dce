/*
 * Checks how an enemy puts on, changes and loses the hat chosen in the store. A test selects a
 * product, spawns an enemy through the fixture and reads the result from the enemy's hatBehaviour.
 * Selecting before the spawn tests what an enemy starts with, selecting after it how a living or
 * dead one reacts. Destruction takes effect only with a stepped frame, so old hats are held in a
 * Ref, which turns false once its object is destroyed.
 */
#include "game/enemies/HatBehaviour.h"
#include "core/save/SaveController.h"
#include "engine/physics/Collider.h"
#include "engine/platform/DataFolder.h"
#include "store/HatSkinBehavior.h"
#include "store/StoreController.h"
#include "tests/game/enemies/EnemyFixture.h"
#include "tests/store/StoreTestSupport.h"

#include <filesystem>
#include <set>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

using Store::ProductData;
using Store::StoreController;
using Store::TabType;

/// The enemies' scene with the game's own store, so that enemies wear the selected hat.
class HatBehaviourTest : public EnemyFixture
{
protected:
    void SetUp() override
    {
        EnemyFixture::SetUp();
        // The store starts before a test can spawn an enemy, so an enemy has a hat to wear even in
        // a test that selects nothing.
        Store::Testing::StartStoreOnAFreshSave();
    }

    // Returns the store's own record, not a copy, so unlocking through it changes what the store
    // sees. An unknown id throws, which ends the test.
    static ProductData& Product(const std::string& id)
    {
        for (ProductData& p : StoreController::instance->database->products)
            if (p.uniqueId == id) return p;
        throw std::runtime_error("no product " + id);
    }
    static void Select(const std::string& id)
    {
        Product(id).SetIsUnlocked(true);
        // A failed ASSERT leaves only this helper; the test that called it runs on.
        ASSERT_TRUE(StoreController::SelectProduct(Product(id)));
    }
    /// The names of the hats a product's skin can give.
    static std::set<std::string> HatsOf(const std::string& id)
    {
        // For a product with a single hat, begin() of this set is the one name an enemy can wear.
        std::set<std::string> names;
        for (GameObject* hat : Product(id).Template()->GetComponent<Store::HatSkinBehavior>()->hatTemplates)
            names.insert(hat->name);
        return names;
    }
    static GameObject* Hat(CharacterEnemy* enemy) { return enemy->hatBehaviour.hatObject.Get(); }
};

TEST_F(HatBehaviourTest, AnEnemyWearsTheSelectedHatOnItsHeadKinematicAndOutOfTheShotsWay)
{
    Select("hat_top_hat");
    // The default type is a blue cap while a top hat is selected, so the name check below tells
    // which of the two decides.
    CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5}, [](CharacterEnemy& e) {
        e.hatBehaviour.defaultHatType = HatType::CapBlue;
    });
    GameObject* hat = Hat(enemy);
    ASSERT_NE(hat, nullptr) << "any hat type but None wears the store's hat";
    EXPECT_TRUE(enemy->hatBehaviour.isInitialised);
    EXPECT_EQ(hat->name, *HatsOf("hat_top_hat").begin());
    Transform* holder = enemy->hatBehaviour.HolderTrasform();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(hat->transform()->parent(), holder);
    auto* skin = Product("hat_top_hat").Template()->GetComponent<Store::HatSkinBehavior>();
    EXPECT_EQ(hat->transform()->localPosition(), skin->HatOffset());
    EXPECT_EQ(enemy->hatBehaviour.hatRigidbody.Get(), hat->GetComponent<Rigidbody>());
    EXPECT_TRUE(hat->GetComponent<Rigidbody>()->isKinematic());
    for (Collider* c : hat->GetComponentsInChildren<Collider>(true))
        EXPECT_FALSE(c->enabled()) << "a worn hat must not swallow a head shot";

    // It rides with the head.
    enemy->transform()->SetPosition({3, 0, 5});
    StepFrames(2);
    EXPECT_NEAR(hat->transform()->position().x, holder->position().x, 1e-4f);
}

TEST_F(HatBehaviourTest, AnEnemyThatNeverWearsAHatStaysBareAndLosesNothing)
{
    CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5}, [](CharacterEnemy& e) {
        e.hatBehaviour.defaultHatType = HatType::None;
    });
    EXPECT_EQ(Hat(enemy), nullptr);
    // This enemy is alive and not in combat, the state in which the next test expects a selection
    // to replace the hat, so only its None type keeps it bare.
    Select("hat_crown");
    EXPECT_EQ(Hat(enemy), nullptr);
    enemy->Die();
    EXPECT_FALSE(enemy->hatBehaviour.isInitialised);
    enemy->hatBehaviour.Init(nullptr);
    EXPECT_EQ(Hat(enemy), nullptr);
}

TEST_F(HatBehaviourTest, ASelectionBeforeCombatReplacesTheHatAndDestroysTheOldOne)
{
    CharacterEnemy* waiting = SpawnEnemy("prefabs/enemies/enemy_standing", {-2, 0, 5});
    CharacterEnemy* fighting = SpawnEnemy("prefabs/enemies/enemy_standing", {2, 0, 5});
    fighting->OnCombatStart();
    Ref<GameObject> oldWaiting(Hat(waiting)), oldFighting(Hat(fighting));
    ASSERT_TRUE(oldWaiting);

    Select("hat_cowboy");
    ASSERT_NE(Hat(waiting), nullptr);
    EXPECT_NE(Hat(waiting), oldWaiting.Get());
    EXPECT_EQ(Hat(waiting)->name, *HatsOf("hat_cowboy").begin());
    // The old hat still exists until a frame is stepped, so it can be read here; it must already
    // be inactive, or two hats would show on one head.
    EXPECT_FALSE(oldWaiting->activeSelf()) << "off the head at once";
    EXPECT_EQ(Hat(fighting), oldFighting.Get()) << "combat has started: the hat stays";
    StepFrames(1);
    EXPECT_FALSE(oldWaiting) << "destroyed";
    EXPECT_TRUE(oldFighting);
}

TEST_F(HatBehaviourTest, TheSelectionReachesEnemiesSpawnedAfterIt)
{
    Select("hat_crown");
    CharacterEnemy* enemy = SpawnEnemy();
    ASSERT_NE(Hat(enemy), nullptr);
    EXPECT_EQ(Hat(enemy)->name, *HatsOf("hat_crown").begin());
}

TEST_F(HatBehaviourTest, ARandomHatIsOneOfAnUnlockedPlainProductsHats)
{
    for (const char* id : {"hat_crown", "hat_caps_mix", "hat_random"})
        Product(id).SetIsUnlocked(true);
    Select("hat_random");
    // The union of the hats of the plain products unlocked here. hat_random is left out, as it has
    // to pick among the others.
    std::set<std::string> allowed;
    for (const char* id : {"hat_crown", "hat_caps_mix", "hat_cap_yellow"}) // yellow: the default product
        for (const std::string& n : HatsOf(id))
            allowed.insert(n);
    std::set<std::string> worn;
    for (int i = 0; i < 20; ++i) {
        CharacterEnemy* enemy = SpawnEnemy();
        ASSERT_NE(Hat(enemy), nullptr);
        worn.insert(Hat(enemy)->name);
        Object::Destroy(enemy->gameObject());
    }
    for (const std::string& n : worn)
        EXPECT_TRUE(allowed.contains(n)) << n;
    // Without this, a pick stuck on one allowed hat would pass.
    EXPECT_GT(worn.size(), 1u);
}

TEST_F(HatBehaviourTest, TheSkinCopyMadeToReadTheProductIsDestroyed)
{
    Select("hat_random");
    // Objects already due for destruction after the selection go in this frame, so that they are
    // not counted.
    StepFrames(1);
    size_t before = SceneManager::GetActiveScene().GetRootGameObjects().size();
    CharacterEnemy* enemy = SpawnEnemy();
    ASSERT_NE(Hat(enemy), nullptr);
    // Repeated so that copies left behind would add up: the spawn and three more calls could leave
    // one each.
    for (int i = 0; i < 3; ++i)
        enemy->hatBehaviour.Init(StoreController::GetSelectedProductData(TabType::HatSkin));
    StepFrames(1);
    // The hat hangs below the enemy's holder, so it is not a root object itself.
    EXPECT_EQ(SceneManager::GetActiveScene().GetRootGameObjects().size(), before + 1) << "the enemy alone";
}

TEST_F(HatBehaviourTest, ADeadEnemysHatJumpsOffAndIsDeactivatedNotDestroyedAt1_9s)
{
    CharacterEnemy* enemy = SpawnEnemy();
    Ref<GameObject> hat(Hat(enemy));
    ASSERT_TRUE(hat);
    Rigidbody* body = hat->GetComponent<Rigidbody>();
    enemy->Die();

    EXPECT_EQ(hat->transform()->parent(), nullptr);
    EXPECT_FALSE(body->isKinematic());
    for (Collider* c : hat->GetComponentsInChildren<Collider>(true))
        EXPECT_TRUE(c->enabled());
    // Velocity times mass gives back the impulse of a body that started at rest, here turned into
    // the hat's own axes. It is read before a frame is stepped, as gravity would change it.
    Vector3 impulse = hat->transform()->InverseTransformDirection(body->velocity()) * body->mass();
    EXPECT_NEAR(impulse.y, HatBehaviour::DETACH_UP_IMPULSE, 1e-2f);
    EXPECT_NEAR(impulse.z, HatBehaviour::DETACH_BACK_IMPULSE, 1e-2f);
    EXPECT_LE(std::abs(impulse.x), 7.5f + 1e-3f);
    EXPECT_LE(body->angularVelocity().magnitude(), HatBehaviour::MAX_FLYING_SPIN + 1e-3f);

    float y = hat->transform()->position().y;
    StepSeconds(0.3f);
    EXPECT_GT(hat->transform()->position().y, y + 0.5f) << "it flies up";
    // The checks at 1.8 s and 1.95 s lie on either side of 1.9 s, so together they pin down when
    // the hat is switched off.
    StepSeconds(1.5f); // 1.8 s
    EXPECT_TRUE(hat->activeSelf());
    EXPECT_LT(hat->transform()->localScale().x, 1.0f) << "shrinking";
    StepSeconds(0.15f); // 1.95 s
    ASSERT_TRUE(hat) << "not destroyed";
    EXPECT_FALSE(hat->activeSelf());
    EXPECT_TRUE(enemy->hatBehaviour.isInitialised) << "stays true after the hat flew";

    Select("hat_crown");
    EXPECT_EQ(Hat(enemy), hat.Get()) << "a dead enemy puts on no new hat";
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
