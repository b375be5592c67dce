// The shipped catalogue as the player sees it: every item has a picture of its own, and every hat a shape
// of its own, so that a hat reads in silhouette and not only by its colour.
#include "engine/content/Assets.h"
#include "engine/render/ModelIcon.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "game/enemies/HatsDatabase.h"
#include "store/HatSkinBehavior.h"
#include "store/StoreController.h"
#include "tests/store/StoreTestSupport.h"

#include <nlohmann/json.hpp>

namespace Lumora::Store {
namespace {

using namespace Engine;

class StoreCatalogueLookTest : public Testing::StoreCatalogueFixture
{
protected:
    /// The sprite's pixels as they are drawn, RGBA.
    static std::vector<Color> Pixels(const Sprite* sprite)
    {
        std::vector<Color> out;
        if (!sprite) return out;
        Texture2D* page = sprite->PreparedTexture();
        if (!page) return out;
        const std::vector<uint8_t>& px = page->pixels();
        const Rect r = sprite->textureRect;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
                const size_t i = (static_cast<size_t>(y) * page->width() + x) * 4;
                out.emplace_back(px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f, px[i + 3] / 255.0f);
            }
        return out;
    }
    /// The share of pixels that differ clearly between two pictures of the same size (1 when the sizes
    /// differ).
    static float DifferingShare(const std::vector<Color>& a, const std::vector<Color>& b)
    {
        if (a.size() != b.size() || a.empty()) return 1.0f;
        int differing = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            const Color d(std::fabs(a[i].r - b[i].r), std::fabs(a[i].g - b[i].g), std::fabs(a[i].b - b[i].b),
                          std::fabs(a[i].a - b[i].a));
            differing += std::max({d.r, d.g, d.b, d.a}) > 0.15f;
        }
        return static_cast<float>(differing) / static_cast<float>(a.size());
    }
};

TEST_F(StoreCatalogueLookTest, EveryItemShowsAPictureOfItsOwn)
{
    for (int tab = 0; tab < StoreController::TabsCount(); ++tab) {
        std::vector<ProductData*> products = StoreController::GetProducts(*StoreController::GetTab(tab));
        ASSERT_FALSE(products.empty());
        for (size_t i = 0; i < products.size(); ++i) {
            for (size_t j = 0; j < i; ++j) {
                const ProductData& a = *products[i];
                const ProductData& b = *products[j];
                // Unlocked, and while locked: a bought item must not look like the default one.
                EXPECT_GT(DifferingShare(Pixels(a.OpenedSprite()), Pixels(b.OpenedSprite())), 0.04f)
                    << a.uniqueId << " shows the picture of " << b.uniqueId;
                if (a.isDummy || b.isDummy) continue;
                EXPECT_GT(DifferingShare(Pixels(a.LockedSprite()), Pixels(b.LockedSprite())), 0.04f)
                    << a.uniqueId << " locked shows the locked picture of " << b.uniqueId;
            }
        }
    }
}

TEST_F(StoreCatalogueLookTest, EveryHatHasItsOwnSilhouette)
{
    // Each hat model drawn as the store draws it, fitted to the same square: only the shape is left.
    struct Mask
    {
        std::string name;
        std::vector<bool> opaque;
    };
    constexpr int SIZE = 64;
    std::vector<Mask> masks;
    auto hats = Assets::ReadJson("databases/hats.json");
    ASSERT_TRUE(hats) << hats.error().message;
    for (const nlohmann::json& hat : hats.value()["hats"]) {
        const std::string prefab = hat["template"].get<std::string>();
        auto description = Assets::ReadJson(prefab + ".json");
        ASSERT_TRUE(description) << prefab;
        std::string error;
        SpriteImage image = ModelIcon::Draw(ModelIcon::PartsOfPrefab(description.value(), error), SIZE);
        ASSERT_EQ(image.width, SIZE) << prefab << ": " << error;
        Mask m{prefab, {}};
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x)
                m.opaque.push_back(image.Get(x, y).a > 0.5f);
        masks.push_back(std::move(m));
    }
    ASSERT_GE(masks.size(), 8u);
    for (size_t i = 0; i < masks.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            int either = 0, one = 0;
            for (size_t k = 0; k < masks[i].opaque.size(); ++k) {
                either += masks[i].opaque[k] || masks[j].opaque[k];
                one += masks[i].opaque[k] != masks[j].opaque[k];
            }
            // Shapes apart by at least a sixth of what they cover together.
            EXPECT_GT(static_cast<float>(one) / static_cast<float>(either), 1.0f / 6.0f)
                << masks[i].name << " has the silhouette of " << masks[j].name;
        }
}

TEST_F(StoreCatalogueLookTest, AHatsPicturesAreDrawnFromItsOwnHat)
{
    for (ProductData* p : StoreController::GetProducts(*StoreController::GetTab(0))) {
        if (p->isDummy || !p->Template()) continue;
        auto* skin = p->Template()->GetComponent<HatSkinBehavior>();
        ASSERT_NE(skin, nullptr) << p->uniqueId;
        if (skin->hatTemplates.size() != 1) continue; // a mix or a random pick has a picture of its own
        for (const Sprite* sprite : {p->OpenedSprite(), p->LockedSprite()}) {
            ASSERT_NE(sprite, nullptr) << p->uniqueId;
            auto d = Assets::ReadJson(Assets::NameOf(sprite) + ".json");
            ASSERT_TRUE(d && d.value().contains("prefab"))
                << Assets::NameOf(sprite) << " is not drawn from a model";
            EXPECT_EQ(Assets::GetPrefab(d.value()["prefab"].get<std::string>()), skin->hatTemplates[0])
                << Assets::NameOf(sprite) << " shows another hat than " << p->uniqueId;
        }
    }
}

} // namespace
} // namespace Lumora::Store
