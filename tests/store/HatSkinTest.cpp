/*
 * Checks that hat products carry usable hats and that hats are picked as intended, both from a
 * fixed mix and by the random skin. A plain skin draws from its hatTemplates on each call, while
 * the random one fills that list in Init and then keeps returning the same hat. The tests change
 * the shared store database through Product, unlocking items or turning them into placeholders,
 * before they call Init.
 */
#include "core/save/SaveController.h"
#include "engine/content/Assets.h"
#include "engine/platform/DataFolder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "store/HatSkinBehavior.h"
#include "store/StoreController.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/HeadlessFixture.h"

#include <filesystem>
#include <map>

namespace Lumora::Store {
namespace {

using namespace Engine;

class HatSkinTest : public Testing::StoreCatalogueFixture
{
protected:
    // A fatal ASSERT needs a function returning void, so a missing prefab is recorded with EXPECT
    // and null still goes back to the caller.
    static GameObject* Prefab(const char* path)
    {
        GameObject* p = Assets::GetPrefab(path);
        EXPECT_NE(p, nullptr) << path;
        return p;
    }
    // The reference points into the store's own database, so unlocking through it changes what
    // Init sees. An unknown id throws, as there is nothing to refer to.
    ProductData& Product(const std::string& id) const
    {
        for (ProductData& p : StoreController::instance->database->products)
            if (p.uniqueId == id) return p;
        throw std::runtime_error("no product " + id);
    }
};

TEST_F(HatSkinTest, EveryHatProductCarriesAHatWithItsModel)
{
    for (ProductData* p : StoreController::GetProducts(*StoreController::GetTab(0))) {
        if (p->isDummy) continue;
        ASSERT_NE(p->Template(), nullptr) << p->uniqueId;
        auto* skin = p->Template()->GetComponent<HatSkinBehavior>();
        ASSERT_NE(skin, nullptr) << p->uniqueId;
        // Skipped before the list is checked, because a random skin's list may be empty until Init
        // fills it.
        if (dynamic_cast<RandomHatSkinBehavior*>(skin)) continue;
        ASSERT_FALSE(skin->hatTemplates.empty()) << p->uniqueId;
        for (GameObject* hat : skin->hatTemplates)
            EXPECT_NE(hat, nullptr) << p->uniqueId;
        EXPECT_GT(skin->HatOffset().y, 0.0f) << "on top of the head";
    }
}

TEST_F(HatSkinTest, AMixOfHatsDrawsEachAlike)
{
    auto* mix = Prefab("prefabs/hat_skins/cap_mix")->GetComponent<HatSkinBehavior>();
    ASSERT_EQ(mix->hatTemplates.size(), 5u);
    std::map<GameObject*, int> counts;
    const int DRAWS = 5000;
    for (int i = 0; i < DRAWS; ++i)
        ++counts[mix->GetHatTemplate()];
    ASSERT_EQ(counts.size(), 5u);
    // With 5000 draws over five hats each is expected 1000 times, and 800 to 1200 passes.
    for (auto& [hat, n] : counts)
        EXPECT_NEAR(n, DRAWS / 5, DRAWS / 5 * 0.2) << hat->name;
    HatSkinBehavior empty;
    EXPECT_EQ(empty.GetHatTemplate(), nullptr);
}

TEST_F(HatSkinTest, ARandomHatTakesOneHatOfAnUnlockedPlainHatProductOnce)
{
    Product("hat_caps_mix").SetIsUnlocked(true);
    Product("hat_random").SetIsUnlocked(true);
    Product("hat_soon").SetIsUnlocked(true); // a placeholder never counts
    GameObject* copy = Object::Instantiate(Prefab("prefabs/hat_skins/random"));
    auto* random = copy->GetComponent<RandomHatSkinBehavior>();
    ASSERT_NE(random, nullptr);
    size_t before = SceneManager::GetActiveScene().GetRootGameObjects().size();
    for (int i = 0; i < 30; ++i) {
        // Emptied on each pass so that a hat left from the last one cannot hide an Init that adds
        // nothing.
        random->hatTemplates.clear();
        random->Init();
        ASSERT_EQ(random->hatTemplates.size(), 1u) << "never a random product's empty list";
        GameObject* hat = random->hatTemplates[0];
        EXPECT_EQ(random->GetHatTemplate(), hat);
        EXPECT_EQ(random->GetHatTemplate(), hat) << "chosen once, in Init";
    }
    // Counted after a frame, so that copies whose destruction waits for the frame to end are not
    // included.
    StepFrames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().GetRootGameObjects().size(), before)
        << "the copies made to read a skin are gone";
}

TEST_F(HatSkinTest, WithNoPlainHatUnlockedARandomHatKeepsWhatItHas)
{
    // With every other hat a placeholder, the unlocked random product is the only one left, and it
    // must not pick itself.
    for (ProductData* p : StoreController::GetProducts(*StoreController::GetTab(0)))
        p->isDummy = p->uniqueId != "hat_random";
    Product("hat_random").SetIsUnlocked(true);
    RandomHatSkinBehavior* random =
        Object::Instantiate(Prefab("prefabs/hat_skins/random"))->GetComponent<RandomHatSkinBehavior>();
    random->Init();
    EXPECT_TRUE(random->hatTemplates.empty());
    EXPECT_EQ(random->GetHatTemplate(), nullptr);
}

} // namespace
} // namespace Lumora::Store
