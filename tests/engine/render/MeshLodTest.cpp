/*
 * Checks that the coarser levels of a mesh have far fewer triangles and still look the same from a
 * distance. Each mesh is drawn as a filled outline along the three axes, and the outlines of the
 * full and the coarse mesh are compared by how much they overlap. Triangle counts, bounds,
 * sub-meshes and skinning data are compared as well. Meshes that can't be made coarser must return
 * themselves for the levels asked.
 */
#include "engine/animation/Mannequin.h"
#include "engine/content/Assets.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "tests/support/HeadlessFixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Engine;

namespace {

constexpr int MASK = 96; // cells per side of a silhouette

// The silhouette of a mesh seen along one axis (0 x, 1 y, 2 z), in a square over `box` (the full-detail
// mesh's bounds, padded a little), as filled cells.
std::vector<bool> Silhouette(const Mesh& mesh, int axis, const Bounds& box)
{
    // The two axes of the picture: looking along x gives y and z, along y gives z and x, along z
    // gives x and y.
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const Vector3 mn = box.min(), size = box.size();
    // The longer side plus a tenth, so the shape is not stretched and has a margin: a mesh 1 unit
    // wide fills about 87 of the 96 cells. Two outlines can be compared only if both were made
    // with the same box.
    const float side = std::max(size[u], size[v]) * 1.1f;
    const float u0 = box.center[u] - side * 0.5f, v0 = box.center[v] - side * 0.5f;
    auto cell = [&](Vector3 p) { return Vector2((p[u] - u0) / side * MASK, (p[v] - v0) / side * MASK); };
    (void)mn;
    std::vector<bool> mask(MASK * MASK, false);
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        Vector2 a = cell(mesh.vertices[mesh.indices[t]]), b = cell(mesh.vertices[mesh.indices[t + 1]]),
                c = cell(mesh.vertices[mesh.indices[t + 2]]);
        // Twice the signed area; the sign tells which way round the triangle is seen.
        float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // A triangle seen edge-on fills nothing. If it shrank to a point, its edge values would
        // all be 0 and would pass the inside test below.
        if (std::fabs(area) < 1e-9f) continue;
        // Cell ranges are clamped to the mask, because a coarse mesh may reach outside the full
        // mesh's box.
        int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        int x1 = std::min(MASK - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        int y1 = std::min(MASK - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                // A cell counts as filled when its middle lies in the triangle.
                Vector2 p(x + 0.5f, y + 0.5f);
                float w0 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
                float w1 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
                float w2 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
                // Accepts both windings, so faces turned away fill cells too. Values of 0 count as
                // inside, which leaves no gaps along edges shared by two triangles.
                bool inside = area > 0 ? (w0 >= 0 && w1 >= 0 && w2 >= 0) : (w0 <= 0 && w1 <= 0 && w2 <= 0);
                if (inside) mask[static_cast<size_t>(y * MASK + x)] = true;
            }
        }
    }
    return mask;
}

// Intersection over union of two silhouettes.
float Overlap(const std::vector<bool>& a, const std::vector<bool>& b)
{
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    // 90 shared cells out of 100 filled in either give 0.9. Two empty masks count as equal, which
    // also avoids dividing by zero.
    return either ? static_cast<float>(both) / either : 1.0f;
}

struct Tolerance
{
    float maxTriangleShare; // of the full mesh's triangles
    float minOverlap;       // silhouette overlap along each axis
};
// Indexed by level, so it needs an entry for each level below Mesh::LOD_COUNT. Of 1000 triangles,
// level 1 may keep 600 and level 2 may keep 450.
const Tolerance LEVEL_TOLERANCE[3] = {{1.0f, 1.0f}, {0.6f, 0.95f}, {0.45f, 0.9f}};

// Checks both coarser levels of a mesh against its full detail.
void ExpectCoarserKeepsItsShape(const Mesh& full, const std::string& what)
{
    for (int level = 1; level < Mesh::LOD_COUNT; ++level) {
        const Mesh& coarse = full.Lod(level);
        // Lod returns the mesh itself when it has nothing coarser, and comparing a mesh with
        // itself would prove nothing about its shape. A failed assert leaves this helper but not
        // the calling test.
        ASSERT_NE(&coarse, &full) << what << ": level " << level << " is the full mesh";
        EXPECT_LE(coarse.triangleCount(), full.triangleCount() * LEVEL_TOLERANCE[level].maxTriangleShare)
            << what << ": level " << level << " keeps " << coarse.triangleCount() << " of "
            << full.triangleCount() << " triangles";
        EXPECT_EQ(coarse.subMeshCount(), full.subMeshCount()) << what;
        EXPECT_EQ(coarse.isSkinned(), full.isSkinned()) << what;
        EXPECT_EQ(coarse.bindposes.size(), full.bindposes.size()) << what;
        // The box of the coarse mesh stays within 3% of the full one on every side.
        const Vector3 slack = full.bounds.size() * 0.03f + Vector3(0.002f, 0.002f, 0.002f);
        // For a side 1 unit long the slack is 0.03 + 0.002 = 0.032; the fixed part keeps very thin
        // sides from having almost none.
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(coarse.bounds.min()[a], full.bounds.min()[a], slack[a]) << what << " level " << level;
            EXPECT_NEAR(coarse.bounds.max()[a], full.bounds.max()[a], slack[a]) << what << " level " << level;
            // The coarse mesh is drawn in the full mesh's box too, so that the cells of both line
            // up.
            float overlap = Overlap(Silhouette(full, a, full.bounds), Silhouette(coarse, a, full.bounds));
            EXPECT_GE(overlap, LEVEL_TOLERANCE[level].minOverlap)
                << what << ": level " << level << " silhouette along axis " << a;
        }
    }
}

class MeshLodTest : public Testing::HeadlessFixture
{
protected:
    void TearDown() override
    {
        // The base fixture is torn down first, and the loaded assets are released after it.
        HeadlessFixture::TearDown();
        Assets::UnloadAll();
    }
};

} // namespace

TEST_F(MeshLodTest, TheEnemyBodyKeepsItsSilhouetteWithFarFewerTriangles)
{
    auto built = Mannequin::Build("models/mannequin");
    ASSERT_TRUE(built) << built.error().ToString();
    auto* body = built.value()->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_TRUE(body && body->sharedMesh);
    ExpectCoarserKeepsItsShape(*body->sharedMesh, "mannequin body");
}

TEST_F(MeshLodTest, RoundShapesAndMergedPropsKeepTheirSilhouette)
{
    // Curved shapes have triangles to spare. The merged one puts two parts into sub-mesh 1, so it
    // also shows that the coarser levels keep their sub-meshes.
    const char* DESCRIPTIONS[] = {
        R"({"generator": "sphere", "radius": 0.5})",
        R"({"generator": "capsule", "radius": 0.2, "height": 1.2})",
        R"({"generator": "cylinder", "radius": 0.3, "height": 0.8})",
        R"({"generator": "cone", "radius": 0.3, "height": 0.6})",
        R"({"generator": "roundedBox", "size": [1, 0.6, 0.8], "radius": 0.08})",
        R"({"generator": "merge", "parts": [
            {"generator": "roundedBox", "size": [0.8, 0.8, 0.8], "radius": 0.05},
            {"generator": "cylinder", "radius": 0.1, "height": 0.6, "position": [0, 0.7, 0], "subMesh": 1},
            {"generator": "sphere", "radius": 0.15, "position": [0, 1.1, 0], "subMesh": 1}]})",
    };
    for (const char* text : DESCRIPTIONS) {
        std::string error;
        // The meshes come from descriptions because a coarser level is rebuilt from one.
        std::shared_ptr<Mesh> mesh = RenderAssets::GetMesh(nlohmann::json::parse(text), error);
        ASSERT_TRUE(mesh) << error;
        ExpectCoarserKeepsItsShape(*mesh, text);
    }
}

TEST_F(MeshLodTest, MeshesThatCannotBeCoarserServeEveryLevelThemselves)
{
    // Made in code: nothing to rebuild from.
    Mesh sphere = MeshBuilder::Sphere(0.5f);
    // Addresses are compared: the same object has to come back, not an equal copy.
    EXPECT_EQ(&sphere.Lod(1), &sphere);
    // Boxes and low-poly shapes have nothing to spare.
    std::string error;
    // Eight segments are few enough that this cylinder is kept as it is, unlike the one without a
    // segment count in the test above.
    for (const char* text : {R"({"generator": "box", "size": [1, 2, 1]})",
                             R"({"generator": "cylinder", "radius": 0.3, "height": 0.8, "segments": 8})"}) {
        std::shared_ptr<Mesh> mesh = RenderAssets::GetMesh(nlohmann::json::parse(text), error);
        ASSERT_TRUE(mesh) << error;
        EXPECT_EQ(&mesh->Lod(1), mesh.get()) << text;
        EXPECT_EQ(&mesh->Lod(2), mesh.get()) << text;
    }
    // Out of range.
    std::shared_ptr<Mesh> round =
        RenderAssets::GetMesh(nlohmann::json::parse(R"({"generator": "sphere"})"), error);
    ASSERT_TRUE(round);
    EXPECT_EQ(&round->Lod(0), round.get());
    // LOD_COUNT is one past the last level, and asking for it gives the full mesh, not the
    // coarsest.
    EXPECT_EQ(&round->Lod(Mesh::LOD_COUNT), round.get());
}
