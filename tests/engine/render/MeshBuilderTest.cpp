/*
 * Checks generated meshes by their geometry rather than by stored vertex data: triangle winding,
 * normals, bounds and element counts. A shared helper walks the triangles of each closed shape,
 * and a table supplies shapes with their expected sizes. Merging is checked through index ranges,
 * vertex order and combined bounds, and JSON descriptions through the mesh they build or the field
 * their error names. The last test damages a good mesh to see that Validate, which returns an
 * empty string for a consistent mesh, reports it.
 */
#include "engine/render/MeshBuilder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Engine::Testing {
namespace {

// Every triangle of a convex shape centred on the origin faces outwards (clockwise seen from outside), and
// its vertex normals agree with it.
void ExpectClosedConvexShape(const Mesh& mesh, const std::string& what)
{
    EXPECT_EQ(mesh.Validate(), "") << what;
    // An assertion in a helper leaves only the helper; the calling test goes on with its next
    // shape.
    ASSERT_GT(mesh.triangleCount(), 0) << what;
    int wrong = 0, degenerate = 0;
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
        Vector3 a = mesh.vertices[mesh.indices[i]], b = mesh.vertices[mesh.indices[i + 1]],
                c = mesh.vertices[mesh.indices[i + 2]];
        // The cross product of two edges points along the face's normal and is twice the
        // triangle's area long. Below a length of 1e-7 its direction means nothing, so the
        // triangle is counted as degenerate and not judged.
        Vector3 face = Vector3::Cross(b - a, c - a);
        if (face.sqrMagnitude() < 1e-14f) {
            ++degenerate;
            continue;
        }
        Vector3 centroid = (a + b + c) / 3.0f;
        // With the origin inside a convex shape, the direction from the origin to a face is
        // outwards. A box face at x = 0.5 has its centroid at x = 0.5, so its normal must have a
        // positive x. A shape not centred on the origin could fail here although it is sound.
        if (Vector3::Dot(face, centroid) <= 0) ++wrong;
        Vector3 n = mesh.normals[mesh.indices[i]];
        if (Vector3::Dot(n, face) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << what;
    // Fewer than a quarter of the triangles may be collapsed: for a box of 12 that means at most
    // 2.
    EXPECT_LT(degenerate, mesh.triangleCount() / 4) << what;
}

TEST(MeshBuilderTest, GeneratedShapesAreClosedFaceOutwardsAndHaveTheirSize)
{
    struct Case
    {
        const char* what;
        Mesh mesh;
        Vector3 size;
    };
    // Sizes are full extents: radius 0.5 gives a sphere 1 wide, and the capsule's height of 2
    // includes its round ends. The radius of 5 is larger than the rounded box itself and must be
    // limited without changing the outer size.
    const Case CASES[] = {
        {"box", MeshBuilder::Box({1, 2, 3}), {1, 2, 3}},
        {"rounded box", MeshBuilder::RoundedBox({1, 0.5f, 2}, 0.2f, 3), {1, 0.5f, 2}},
        {"rounded box, radius too big", MeshBuilder::RoundedBox({1, 0.5f, 2}, 5.0f, 3), {1, 0.5f, 2}},
        {"sphere", MeshBuilder::Sphere(0.5f), {1, 1, 1}},
        {"capsule", MeshBuilder::Capsule(0.25f, 2.0f), {0.5f, 2, 0.5f}},
        {"cylinder", MeshBuilder::Cylinder(0.5f, 3.0f), {1, 3, 1}},
        {"cone", MeshBuilder::Cone(1.0f, 2.0f), {2, 2, 2}},
    };
    for (const Case& c : CASES) {
        ExpectClosedConvexShape(c.mesh, c.what);
        // The tolerance allows for round shapes made of flat segments, whose vertices may not lie
        // exactly on each axis.
        EXPECT_LT(Vector3::Distance(c.mesh.bounds.size(), c.size), 0.02f)
            << c.what << " " << c.mesh.bounds.size();
        EXPECT_LT(c.mesh.bounds.center.magnitude(), 0.01f) << c.what;
    }
    // Three segments per side give 4 x 4 = 16 vertices and 3 x 3 x 2 = 18 triangles.
    Mesh plane = MeshBuilder::Plane(4, 2, 3);
    EXPECT_EQ(plane.vertexCount(), 16);
    EXPECT_EQ(plane.triangleCount(), 18);
    for (size_t i = 0; i < plane.indices.size(); i += 3) {
        Vector3 a = plane.vertices[plane.indices[i]], b = plane.vertices[plane.indices[i + 1]],
                c = plane.vertices[plane.indices[i + 2]];
        EXPECT_GT(Vector3::Cross(b - a, c - a).y, 0) << "a floor faces up";
    }
}

TEST(MeshBuilderTest, MergedPartsKeepTheirTransformsTintsBonesAndSubMeshes)
{
    MeshBuilder b;
    Mesh box = MeshBuilder::Box();
    // Tint and bone index belong to the added part and are written to each of its vertices; the
    // second part gets different values so a mix-up shows.
    b.AddMesh(box, Matrix4x4::Translate({2, 0, 0}), Color::red(), 3);
    b.BeginSubMesh();
    b.AddMesh(box, Matrix4x4::TRS({0, 0, 0}, Quaternion::identity(), {2, 2, 2}), Color::white(), 1);
    Mesh m = b.Build("Merged");
    EXPECT_EQ(m.Validate(), "");
    ASSERT_EQ(m.subMeshCount(), 2);
    EXPECT_EQ(m.GetSubMesh(0).indexCount, box.indices.size());
    // Parts are appended in order, so the second submesh starts where the box's indices end, and
    // vertex box.vertexCount() is the first one of the second part.
    EXPECT_EQ(m.GetSubMesh(1).indexStart, box.indices.size());
    EXPECT_EQ(m.vertices[0].x, box.vertices[0].x + 2);
    EXPECT_EQ(m.colors[0], Color::red());
    EXPECT_EQ(m.boneWeights[0].boneIndex[0], 3);
    EXPECT_EQ(m.boneWeights[box.vertexCount()].boneIndex[0], 1);
    // The moved box spans x from 1.5 to 2.5 and the doubled one from -1 to 1 on each axis, so
    // together they reach from -1 to 2.5 in x and from -1 to 1 in y and z.
    EXPECT_LT(Vector3::Distance(m.bounds.min(), {-1, -1, -1}), 1e-5f);
    EXPECT_LT(Vector3::Distance(m.bounds.max(), {2.5f, 1, 1}), 1e-5f);
}

TEST(MeshBuilderTest, DescriptionsBuildMeshesOrNameTheBadField)
{
    using nlohmann::json;
    std::string error;
    auto capsule = MeshBuilder::FromDescription(
        json::parse(R"({"generator": "capsule", "radius": 0.1, "height": 0.5})"), error);
    ASSERT_TRUE(capsule) << error;
    EXPECT_LT(Vector3::Distance(capsule->bounds.size(), {0.2f, 0.5f, 0.2f}), 0.01f);

    auto gun = MeshBuilder::FromDescription(json::parse(R"({"generator": "merge", "parts": [
        {"generator": "box", "size": [0.1, 0.1, 0.4], "color": "#3366ff"},
        {"generator": "cylinder", "radius": 0.03, "height": 0.2, "position": [0, 0, 0.3], "rotation": [90, 0, 0], "subMesh": 1}
    ]})"),
                                            error);
    ASSERT_TRUE(gun) << error;
    EXPECT_EQ(gun->subMeshCount(), 2);
    // Turning the cylinder by 90 degrees about x lays its height of 0.2 along z. Centred at 0.3 it
    // ends at 0.4, beyond the box, which ends at 0.2.
    EXPECT_NEAR(gun->bounds.max().z, 0.4f, 1e-3f);

    struct Bad
    {
        const char* json;
        const char* fragment;
    };
    // Errors inside a merge carry the part's index, so mesh.parts[0].color points at the nested
    // object. A colour name is refused where the hex form above is accepted.
    const Bad BAD[] = {
        {R"({"radius": 1})", "mesh.generator"},
        {R"({"generator": "teapot"})", "unknown mesh generator 'teapot'"},
        {R"({"generator": "sphere", "radius": "big"})", "mesh.radius: expected a number"},
        {R"({"generator": "sphere", "segments": 100000})", "mesh.segments: must be between"},
        {R"({"generator": "box", "size": [1, 2]})", "mesh.size: expected [x, y, z]"},
        {R"({"generator": "merge", "parts": [{"generator": "box", "color": "red"}]})", "mesh.parts[0].color"},
        {R"({"generator": "merge", "parts": [{"generator": "box", "bone": 99}]})", "mesh.parts[0].bone"},
        {R"({"generator": "merge"})", "mesh.parts"},
    };
    for (const Bad& b : BAD) {
        EXPECT_FALSE(MeshBuilder::FromDescription(json::parse(b.json), error)) << b.json;
        EXPECT_NE(error.find(b.fragment), std::string::npos) << b.json << " gave: " << error;
    }
}

TEST(MeshTest, ValidateFindsInconsistentArrays)
{
    Mesh m = MeshBuilder::Box();
    // Three indices are added so that the count stays a multiple of three and the only thing wrong
    // is that 999 has no vertex.
    m.indices.push_back(999);
    m.indices.push_back(0);
    m.indices.push_back(1);
    EXPECT_NE(m.Validate().find("past the last vertex"), std::string::npos);
    Mesh n = MeshBuilder::Box();
    n.uv.pop_back();
    EXPECT_NE(n.Validate().find("uv count"), std::string::npos);
}

} // namespace
} // namespace Engine::Testing
