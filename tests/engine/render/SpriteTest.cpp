/*
 * Checks that pictures drawn only when first needed equal the ones drawn at once. SpriteGenerator
 * turns a JSON description either into a finished image or into a plan holding size, border and a
 * draw function; SpriteAtlas reserves a rectangle for a plan and leaves its painting waiting on
 * the page's Texture2D. Asking a sprite or an Image for its texture paints that one rectangle, and
 * reading the page's pixels paints the rest. Invalid descriptions have to fail while planning,
 * before there is anything to draw.
 */
#include "engine/render/Sprite.h"
#include "engine/content/Assets.h"
#include "engine/content/LazyContent.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "tests/support/HeadlessFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Engine::Testing {
namespace {

using json = nlohmann::json;

/// Pictures of several sizes, one of them a model, so a misplaced copy or a wrong padding shows.
std::vector<std::pair<std::string, json>> Descriptions()
{
    return {
        {"coin", {{"generator", "icon"}, {"icon", "coin"}, {"size", 40}}},
        {"panel", {{"generator", "roundedRect"}, {"size", 24}, {"radius", 6}}},
        {"gun",
         {{"generator", "model"}, {"prefab", "prefabs/guns/foam_blaster"}, {"size", 48}, {"locked", true}}},
        {"ring", {{"generator", "ring"}, {"size", 30}, {"thickness", 4}}},
    };
}

// Both atlases take the same descriptions in the same order, so their layouts must agree; only the
// time of drawing differs.
TEST(SpriteAtlasTest, PicturesLeftForLaterLandWhereAddPutsThemAndComeOutTheSameInAnyOrder)
{
    SpriteAtlas eager, lazy;
    std::vector<Sprite> eagerSprites, lazySprites;
    for (const auto& [name, description] : Descriptions()) {
        std::string error;
        std::optional<SpriteGenerator::Generated> made = SpriteGenerator::FromDescription(description, error);
        ASSERT_TRUE(made) << name << ": " << error;
        eagerSprites.push_back(*eager.Add(name, made->image, made->border));
        std::optional<SpriteGenerator::Planned> plan = SpriteGenerator::Plan(description, error);
        ASSERT_TRUE(plan) << name << ": " << error;
        EXPECT_EQ(plan->border, made->border) << name;
        // The size is handed over now because the rectangle is reserved at once, while the draw
        // function moves into the atlas and runs later.
        lazySprites.push_back(
            *lazy.AddLater(name, plan->width, plan->height, std::move(plan->draw), plan->border));
    }
    ASSERT_EQ(lazy.pageCount(), 1);
    Texture2D* page = lazy.page(0);
    EXPECT_EQ(page->waitingPaints(), 4) << "nothing is drawn when the sprites are added";

    // Drawn back to front: each draw makes its own picture and no other.
    for (size_t i = lazySprites.size(); i-- > 0;) {
        EXPECT_EQ(lazySprites[i].textureRect, eagerSprites[i].textureRect) << lazySprites[i].name;
        EXPECT_EQ(lazySprites[i].PreparedTexture(), page);
        // With four waiting, i runs 3, 2, 1, 0 and exactly i pictures are left after each draw; a
        // draw that also painted a neighbour would leave fewer.
        EXPECT_EQ(page->waitingPaints(), static_cast<int>(i)) << lazySprites[i].name;
    }
    // Nothing waits any more, so the bytes compared are those the single draws left. Comparing
    // inside EXPECT_TRUE keeps a failure from printing the whole page.
    EXPECT_TRUE(page->pixels() == eager.page(0)->pixels()) << "the same page, pixel for pixel";

    // Reading the page makes whatever still waits, so a reader never sees a hole.
    SpriteAtlas another;
    Sprite coin = *another.AddLater("coin", 40, 40, [] { return SpriteGenerator::Icon("coin", 40); });
    another.Add("circle", SpriteGenerator::Circle(16));
    EXPECT_EQ(another.page(0)->waitingPaints(), 1) << "adding a picture at once leaves the others waiting";
    (void)another.page(0)->pixels();
    EXPECT_EQ(another.page(0)->waitingPaints(), 0);
    EXPECT_GT(another.page(0)
                  ->GetPixel(static_cast<int>(coin.textureRect.center().x),
                             static_cast<int>(coin.textureRect.center().y))
                  .a,
              0.99f);
}

class SpriteAssetTest : public HeadlessFixture
{
};

TEST_F(SpriteAssetTest, AGeneratedSpriteAssetIsDrawnWhenAnImageFirstDrawsIt)
{
    const char* name = "sprites/gun_suds_rifle_locked";
    Sprite* sprite = Assets::Get<Sprite>(name);
    ASSERT_NE(sprite, nullptr);
    auto description = Assets::ReadJson(std::string(name) + ".json");
    ASSERT_TRUE(description);
    std::string error;
    auto eager = SpriteGenerator::FromDescription(description.value(), error);
    ASSERT_TRUE(eager) << error;

    // The image's texture is what the canvas draws with: asking for it makes the picture, and no other.
    GameObject* go = GameObject::Create("Icon");
    Image* image = go->AddComponent<Image>();
    SpriteAtlas atlas;
    Sprite dot = *atlas.AddLater("dot", 16, 16, [] { return SpriteGenerator::Circle(16); });
    atlas.AddLater("ring", 16, 16, [] { return SpriteGenerator::Ring(16, 2); });
    // The image holds the address of this local sprite, which is replaced below before dot goes
    // out of scope. Of the two pictures waiting, only the dot is painted, leaving 1.
    image->sprite = &dot;
    EXPECT_EQ(image->mainTexture(), atlas.page(0));
    EXPECT_EQ(atlas.page(0)->waitingPaints(), 1);

    image->sprite = sprite;
    const Texture2D* page = sprite->texture;
    EXPECT_EQ(image->mainTexture(), page);
    // The picture may lie anywhere on its page, so its corner is added to each coordinate to
    // compare with the stand-alone image.
    const int x0 = static_cast<int>(sprite->textureRect.x), y0 = static_cast<int>(sprite->textureRect.y);
    int different = 0;
    for (int y = 0; y < eager->image.height; ++y)
        for (int x = 0; x < eager->image.width; ++x)
            different += !(page->GetPixel(x0 + x, y0 + y) == eager->image.Get(x, y));
    EXPECT_EQ(different, 0) << "the picture drawn on first use is the one drawn at once";
}

// Each case breaks one thing, such as an unknown name, an unreadable prefab, a wrong type or a
// size out of range. Plan has to return nothing and name the culprit in the error.
TEST(SpriteGeneratorTest, PlanningChecksTheDescriptionWithoutDrawing)
{
    struct Case
    {
        json description;
        const char* fragment;
    };
    const Case cases[] = {
        {{{"generator", "icon"}, {"icon", "kettle"}}, "unknown icon 'kettle'"},
        {{{"generator", "model"}, {"prefab", "prefabs/guns/none"}}, "cannot read 'prefabs/guns/none'"},
        {{{"generator", "model"}, {"prefab", "prefabs/guns/foam_blaster"}, {"yaw", "left"}}, "'yaw'"},
        {{{"generator", "ring"}, {"thickness", "thin"}}, "'thickness' must be a number"},
        {{{"generator", "circle"}, {"size", 2}}, "'size'"},
        {{{"generator", "spiral"}}, "unknown generator 'spiral'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(SpriteGenerator::Plan(c.description, error)) << c.description.dump();
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.description.dump() << ": " << error;
    }
}

} // namespace
} // namespace Engine::Testing
