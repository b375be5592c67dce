/*
 * Turns small prefab descriptions, and prefab files of the game, into icons and checks the
 * pictures by numbers. ModelIcon::PartsOfPrefab flattens a prefab and its active children into a
 * list of parts, and ModelIcon::Draw renders that list into a square image; on bad input the list
 * is empty and the error text says what failed. The last test asks SpriteGenerator for a picture
 * of a prefab through a description. Measure reduces an image to its covered area and the mean
 * columns of red and blue, so no reference images are needed.
 */
#include "engine/render/ModelIcon.h"

#include "engine/content/Assets.h"
#include "engine/render/Sprite.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Engine::Testing {
namespace {

using json = nlohmann::json;

json Renderer(json mesh, const char* color = "#ffffff")
{
    // nlohmann::json reads a braced list of string-keyed pairs as an object, so the extra braces
    // around the colour are what make materials an array holding one object.
    return {{"type", "MeshRenderer"}, {"mesh", std::move(mesh)}, {"materials", {{{"color", color}}}}};
}
json Sphere(float radius, const char* color)
{
    // The colour belongs to the mesh part here, not to the material, so a test can set either one
    // and leave the other white.
    return {{"generator", "merge"}, {"parts", {{{"generator", "sphere"}, {"radius", radius}, {"color", color}}}}};
}

struct Coverage
{
    // The minima start above any column or row of these small images and the maxima below, so the
    // first opaque pixel replaces all four.
    int opaque = 0, minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
    float redX = 0, blueX = 0; // mean column of the reddest and bluest pixels
};
Coverage Measure(const SpriteImage& img)
{
    Coverage c;
    int reds = 0, blues = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Color p = img.Get(x, y);
            if (p.a < 0.5f) continue;
            ++c.opaque;
            c.minX = std::min(c.minX, x), c.maxX = std::max(c.maxX, x);
            c.minY = std::min(c.minY, y), c.maxY = std::max(c.maxY, y);
            if (p.r > 0.5f && p.b < 0.3f) c.redX += x, ++reds;
            if (p.b > 0.5f && p.r < 0.3f) c.blueX += x, ++blues;
        }
    // With no pixel of a colour the mean stays 0; dividing 0 by 0 would give NaN.
    if (reds) c.redX /= reds;
    if (blues) c.blueX /= blues;
    return c;
}

TEST(ModelIconTest, AModelIsFittedSeenFromTheSideWithItsFrontToTheRightAndItsOwnColours)
{
    // A red ball in front (+Z), a blue one behind, on a child moved up.
    json prefab = {{"name", "Toy"},
                   {"components", {Renderer(Sphere(0.1f, "#ff0000"))}},
                   {"position", {0, 0, 0.3}},
                   {"children",
                    {{{"name", "Back"},
                      {"position", {0, 0.05, -0.6}},
                      {"components", {Renderer(Sphere(0.1f, "#ffffff"), "#0000ff")}}},
                     {{"name", "Hidden"},
                      {"active", false},
                      {"components", {Renderer(Sphere(1.0f, "#00ff00"))}}}}}};
    std::string error;
    std::vector<ModelIcon::Part> parts = ModelIcon::PartsOfPrefab(prefab, error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(parts.size(), 2u) << "the inactive child is left out";
    const int size = 96;
    SpriteImage img = ModelIcon::Draw(parts, size, {.yaw = 0, .pitch = 0});
    ASSERT_EQ(img.width, size);
    Coverage c = Measure(img);
    EXPECT_GT(c.redX, size * 0.6f) << "the front is on the right";
    EXPECT_LT(c.blueX, size * 0.4f) << "the material tints the second part";
    EXPECT_LE(c.minX, size * 0.12f) << "fitted to the width";
    EXPECT_GE(c.maxX, size * 0.88f);
    // The balls reach 0.8 along Z (0.6 apart plus two radii) and 0.25 in height. Fitted to the
    // width, the model covers about 0.31 of the height, some 30 of 96 rows, which leaves row 19
    // and those below it empty.
    EXPECT_GT(c.minY, size * 0.2f) << "a wide model stays in proportion";
    EXPECT_LT(img.Get(0, 0).a, 0.01f);
    EXPECT_LT(img.Get(size - 1, size - 1).a, 0.01f);
    // The dark edge: just outside the red ball the picture is dark, not transparent.
    Color edge = img.Get(c.maxX, size / 2);
    EXPECT_GT(edge.a, 0.3f);
    EXPECT_LT(edge.r, 0.5f);

    EXPECT_EQ(ModelIcon::Draw({}, size).width, 0) << "nothing to draw";
}

TEST(ModelIconTest, PrefabsWithoutAMeshOrWithABadOneSayWhy)
{
    struct Case
    {
        const char* what;
        json prefab;
        const char* fragment;
    };
    const Case cases[] = {
        {"no renderer", {{"name", "Empty"}, {"components", json::array()}}, "no mesh renderer"},
        {"bad mesh", {{"name", "Bad"}, {"children", {{{"components", {Renderer({{"generator", "blob"}})}}}}}},
         "prefab.children[0].mesh"},
        {"bad position", {{"name", "Bad"}, {"position", {1, 2}}}, "position"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left by the case before cannot satisfy the
        // search.
        std::string error;
        EXPECT_TRUE(ModelIcon::PartsOfPrefab(c.prefab, error).empty()) << c.what;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ModelIconTest, ChildrenThatArePrefabInstancesAreDrawnWhereTheInstanceIs)
{
    auto crown = Assets::ReadJson("prefabs/hats/crown.json");
    ASSERT_TRUE(crown);
    std::string error;
    const size_t crownParts = ModelIcon::PartsOfPrefab(crown.value(), error).size();
    // With no parts the later count check would hold as 0 == 2 * 0, and front() on an empty list
    // is undefined.
    ASSERT_GT(crownParts, 0u) << error;
    json group = {{"name", "Two Crowns"},
                  {"children",
                   {{{"prefab", "prefabs/hats/crown"}, {"position", {0, 0, -0.3}}},
                    {{"prefab", "prefabs/hats/crown"}, {"position", {0, 0, 0.3}}},
                    {{"prefab", "prefabs/hats/crown"}, {"active", false}}}}};
    std::vector<ModelIcon::Part> parts = ModelIcon::PartsOfPrefab(group, error);
    ASSERT_EQ(parts.size(), 2 * crownParts) << error << " (the inactive instance is left out)";
    // The parts come in child order, so the first belongs to the instance at -0.3 and the last to
    // the one at 0.3. This also needs the crown's own first and last parts to have their origin at
    // z 0.
    EXPECT_NEAR(parts.front().transform.MultiplyPoint3x4(Vector3::zero()).z, -0.3f, 1e-5f);
    EXPECT_NEAR(parts.back().transform.MultiplyPoint3x4(Vector3::zero()).z, 0.3f, 1e-5f);

    for (json bad : {json{{"children", {{{"prefab", "prefabs/hats/none"}}}}},
                     json{{"children", {{{"prefab", 3}}}}}}) {
        EXPECT_TRUE(ModelIcon::PartsOfPrefab(bad, error).empty()) << bad.dump();
        EXPECT_NE(error.find("prefab"), std::string::npos) << error;
    }
}

TEST(ModelIconTest, ModelSpritesDrawTheGamesGunsAndLockThemAsSilhouettes)
{
    std::string error;
    auto opened = SpriteGenerator::FromDescription(
        {{"generator", "model"}, {"prefab", "prefabs/guns/foam_blaster"}, {"size", 64}}, error);
    ASSERT_TRUE(opened) << error;
    auto locked = SpriteGenerator::FromDescription(
        {{"generator", "model"}, {"prefab", "prefabs/guns/foam_blaster"}, {"size", 64}, {"locked", true}}, error);
    ASSERT_TRUE(locked) << error;
    Coverage shape = Measure(opened->image);
    EXPECT_GT(shape.opaque, 64 * 64 / 10);
    // Above the lock, which sits over the lower right.
    float brightOpened = 0, brightLocked = 0;
    // Rows count upwards from the bottom, so 32 to 63 are the upper half. Weighting by alpha makes
    // transparent pixels add nothing, whatever colour they hold.
    for (int y = 32; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            brightOpened += opened->image.Get(x, y).grayscale() * opened->image.Get(x, y).a;
            brightLocked += locked->image.Get(x, y).grayscale() * locked->image.Get(x, y).a;
        }
    EXPECT_LT(brightLocked, brightOpened * 0.6f) << "locked is a dark silhouette";

    for (json bad : {json{{"generator", "model"}}, json{{"generator", "model"}, {"prefab", "prefabs/guns/none"}}}) {
        error.clear();
        EXPECT_FALSE(SpriteGenerator::FromDescription(bad, error)) << bad.dump();
        EXPECT_NE(error.find("prefab"), std::string::npos) << error;
    }
}

} // namespace
} // namespace Engine::Testing
