// The authored gun tab: every gun skin gives its own gun, and its cell pictures are drawn from that gun.
#include "core/save/SaveController.h"
#include "engine/content/Assets.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "game/shooting/GunData.h"
#include "game/shooting/GunSkinBehavior.h"
#include "store/StoreController.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/HeadlessFixture.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>

namespace Lumora::Store {
namespace {

using namespace Engine;
using Sudsfire::GunSkinBehavior;
using Sudsfire::RandomGunSkinBehavior;

class GunSkinCatalogueTest : public Testing::StoreCatalogueFixture
{
protected:
    /// The description a generated sprite was made from.
    static nlohmann::json DescriptionOf(const Sprite* sprite)
    {
        // The description sits beside the sprite under its asset name plus .json. A failed read
        // becomes a null json, on which contains() is false, so the caller's assertion fails with
        // the sprite's name.
        auto json = Assets::ReadJson(Assets::NameOf(sprite) + ".json");
        return json ? json.value() : nlohmann::json();
    }
};

TEST_F(GunSkinCatalogueTest, EveryGunSkinHoldsItsOwnGunAndItsPicturesAreDrawnFromIt)
{
    ASSERT_NE(StoreController::instance->database, nullptr);
    std::set<GameObject*> guns;
    int randoms = 0;
    // Tab 1 holds the guns; the hats are in tab 0.
    for (ProductData* p : StoreController::GetProducts(*StoreController::GetTab(1))) {
        if (p->isDummy) continue;
        ASSERT_NE(p->Template(), nullptr) << p->uniqueId;
        auto* skin = p->Template()->GetComponent<GunSkinBehavior>();
        ASSERT_NE(skin, nullptr) << p->uniqueId;
        ASSERT_NE(skin->GunData(), nullptr) << p->uniqueId;
        // A random skin must still have gun data, as checked above, but its gun neither enters the
        // set nor is compared with the pictures.
        if (dynamic_cast<RandomGunSkinBehavior*>(skin)) {
            ++randoms;
            continue;
        }
        GameObject* gun = skin->GunData()->GetGunTemplate();
        ASSERT_NE(gun, nullptr) << p->uniqueId;
        // insert() gives false in second for a pointer already held, so two skins sharing one
        // template fail here even when their gun data differ.
        EXPECT_TRUE(guns.insert(gun).second) << p->uniqueId << " gives a gun another skin gives already";
        EXPECT_EQ(p->PreviewTemplate(), gun) << p->uniqueId << " previews another gun";
        for (const Sprite* sprite : {p->OpenedSprite(), p->LockedSprite()}) {
            ASSERT_NE(sprite, nullptr) << p->uniqueId;
            nlohmann::json d = DescriptionOf(sprite);
            ASSERT_TRUE(d.contains("prefab")) << Assets::NameOf(sprite) << " is not drawn from a model";
            // Compared by pointer: the path in the description has to resolve to the very template
            // object that the gun data holds.
            EXPECT_EQ(Assets::GetPrefab(d["prefab"].get<std::string>()), gun)
                << Assets::NameOf(sprite) << " shows another gun than " << p->uniqueId;
            // A missing locked flag counts as false, so the opened picture may leave it out while
            // the locked one must say true.
            EXPECT_EQ(d.value("locked", false), sprite == p->LockedSprite()) << Assets::NameOf(sprite);
        }
    }
    EXPECT_GE(guns.size(), 8u);
    EXPECT_EQ(randoms, 1);
}

} // namespace
} // namespace Lumora::Store
