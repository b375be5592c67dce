#pragma once

#include "engine/base/CreationOrder.h"
#include "engine/base/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

namespace Internal {
struct GpuMesh;
}

/// Up to four bones that move one vertex; weights sum to 1.
struct BoneWeight
{
    uint8_t boneIndex[4] = {0, 0, 0, 0};
    float weight[4] = {1, 0, 0, 0};
};

/// A range of `Mesh::indices` drawn with one material.
struct SubMesh
{
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
};

/// Triangle geometry. Front faces wind clockwise seen from the front (left-handed world).
///
/// Optional arrays (normals, uv, colors, boneWeights) are either empty or as long as `vertices`.
/// After changing the arrays, call `MarkModified` so the GPU copy is rebuilt before the next draw.
class Mesh
{
public:
    /// Most bones a skinned mesh may use (GPU skinning palette size).
    static constexpr int MAX_BONES = 64;
    /// Levels of detail: 0 (this mesh) and two coarser ones built from the description.
    static constexpr int LOD_COUNT = 3;

    std::string name;
    /// Draws are sorted by it, so the order is the same from run to run.
    CreationOrder creationOrder;
    /// The content description it was generated from (JSON text), empty for meshes made in code.
    std::string description;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<BoneWeight> boneWeights;
    /// Inverse bind pose of each bone: mesh space to the bone's space at bind time.
    std::vector<Matrix4x4> bindposes;
    /// Triangle list of all sub-meshes, three indices per triangle.
    std::vector<uint32_t> indices;
    /// When empty, the whole index list is one sub-mesh.
    std::vector<SubMesh> subMeshes;
    /// Object-space box around the vertices; `RecalculateBounds` sets it.
    Bounds bounds;

    Mesh();
    ~Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    Mesh(Mesh&&) noexcept;
    Mesh& operator=(Mesh&&) noexcept;

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    /// The range of one sub-mesh (the whole list when there is no sub-mesh table); empty when out of range.
    SubMesh GetSubMesh(int index) const;
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    /// Has bone weights (bind poses may come from the renderer, see SkinnedMeshRenderer).
    bool isSkinned() const { return !boneWeights.empty(); }

    void RecalculateBounds();
    /// Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    /// Empty when the arrays agree with each other; otherwise what is wrong.
    std::string Validate() const;
    /// The GPU copy is rebuilt before the next draw.
    void MarkModified() { ++version_; }
    uint32_t version() const { return version_; }

    /// The mesh at a level of detail: level 0 is this mesh; levels 1 and 2 are its description built with
    /// fewer segments (made on first use, bind poses copied). This mesh again when it has no description,
    /// when the level is out of range or when the coarser build would not save a fifth of the triangles.
    const Mesh& Lod(int level) const;
    /// For a box or a one-cell plane built from its description: the shared unit shape this mesh is a
    /// scaled copy of (positions, UVs and face directions agree exactly), and that scale; null for any
    /// other mesh. Boxes and floors of every size then draw in one instanced call.
    const Mesh* UnitShape(Vector3& scale) const;

    /// GPU state, owned by the mesh; the renderer creates it on first draw.
    Internal::GpuMesh* gpu() const { return gpu_.get(); }
    void SetGpu(std::unique_ptr<Internal::GpuMesh> gpu) const;

private:
    uint32_t version_ = 1;
    mutable std::unique_ptr<Internal::GpuMesh> gpu_;
    struct LodSlot
    {
        bool built = false;
        std::string description;    // what it was built from
        std::shared_ptr<Mesh> mesh; // null: this mesh serves the level
    };
    mutable LodSlot lods_[LOD_COUNT - 1];
    mutable std::string unitShapeOf_; // the description the two below were read from
    mutable const Mesh* unitShape_ = nullptr;
    mutable Vector3 unitScale_;
};

} // namespace Engine
