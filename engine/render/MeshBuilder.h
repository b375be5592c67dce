#pragma once

#include "engine/render/Mesh.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace Engine {

/// Builds meshes: the procedural shapes that characters, props, foam, guns and hats are made of, and merges
/// of such parts with a transform, a tint and (for skinned bodies) a bone each.
///
/// All shapes are centred on the origin; round shapes stand along +Y. Sizes are in metres.
class MeshBuilder
{
public:
    /// Appends a vertex; returns its index.
    int AddVertex(Vector3 position, Vector3 normal, Vector2 uv, Color color = Color::white());
    /// Appends a triangle, wound so that its front looks the way its vertices' normals point; one without
    /// area is dropped.
    void AddTriangle(int a, int b, int c);
    /// Two triangles a-b-c and a-c-d.
    void AddQuad(int a, int b, int c, int d);
    /// Everything added from now on goes into a new sub-mesh (drawn with the renderer's next material).
    void BeginSubMesh();
    /// Appends a copy of `part` moved by `transform` and tinted by `tint` into the current sub-mesh.
    /// boneIndex >= 0 binds every vertex of the part fully to that bone (rigid skinning).
    void AddMesh(const Mesh& part, const Matrix4x4& transform, Color tint = Color::white(),
                 int boneIndex = -1);
    /// Bind poses for a skinned result (inverse of each bone's mesh-space matrix at bind time).
    void SetBindposes(std::vector<Matrix4x4> bindposes) { bindposes_ = std::move(bindposes); }
    int vertexCount() const { return static_cast<int>(mesh_.vertices.size()); }
    /// The finished mesh, bounds computed; the builder is empty afterwards.
    Mesh Build(std::string name = {});

    static Mesh Box(Vector3 size = Vector3::one());
    /// A box whose edges and corners are rounded with `radius` (clamped to half the smallest side).
    static Mesh RoundedBox(Vector3 size, float radius, int segments = 4);
    static Mesh Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    /// `height` is the full length, caps included (at least 2 x radius).
    static Mesh Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 8);
    static Mesh Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
    /// Base at -height/2, tip at +height/2.
    static Mesh Cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
    /// A flat square in the XZ plane facing +Y, split into subdivisions x subdivisions cells.
    static Mesh Plane(float width = 10.0f, float depth = 10.0f, int subdivisions = 1);
    /// A square in the XY plane facing -Z (towards a camera that looks along +Z), used for billboards.
    static Mesh Quad(float width = 1.0f, float height = 1.0f);

    /// A mesh from a content description: {"generator": "capsule", "radius": 0.1, "height": 0.5} with the
    /// generator's parameters (missing ones take the defaults above), or {"generator": "merge", "parts":
    /// [...]} where each part is a description plus optional "position", "rotation" (Euler degrees), "scale",
    /// "color", "subMesh" and "bone". Null and a message naming the bad field when the description is wrong.
    /// `lod` 1 or 2 builds a coarser level of detail: round shapes with a half or a quarter of their segments
    /// (at least ten around), rounded boxes with fewer edge segments; boxes, planes and quads as they are.
    static std::shared_ptr<Mesh> FromDescription(const nlohmann::json& description, std::string& error,
                                                 int lod = 0);

private:
    Mesh mesh_;
    std::vector<Matrix4x4> bindposes_;
    uint32_t subMeshStart_ = 0;
};

} // namespace Engine
