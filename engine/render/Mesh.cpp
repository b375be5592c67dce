/*
 * Holds triangle geometry on the CPU and manages what is derived from it: a GPU copy, coarser
 * levels of detail and a link to a shared unit shape. These sit in mutable members, so const calls
 * such as Lod and UnitShape can fill them on first use. Both of those are keyed by the description
 * text alone and build through MeshBuilder. The calls take no lock, so one mesh must not be used
 * from two threads at once.
 */
#include "engine/render/Mesh.h"

#include "engine/render/MeshBuilder.h"
#include "engine/render/internal/GpuResources.h"

#include <epoxy/gl.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace Engine {

namespace Internal {
GpuMesh::~GpuMesh()
{
    // Names of a context that is gone are not ours to delete any more.
    if (!GLDevice::available() || generation != GLDevice::generation()) return;
    // GL never hands out the name 0, so 0 marks an object that was not created.
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer) glDeleteBuffers(1, &indexBuffer);
}

GpuTexture::~GpuTexture()
{
    if (!GLDevice::available() || generation != GLDevice::generation()) return;
    if (texture) glDeleteTextures(1, &texture);
}
} // namespace Internal

Mesh::Mesh() = default;
// Defaulted here because destroying or replacing the unique_ptr needs the full GpuMesh type, which
// the header only forward-declares.
Mesh::~Mesh() = default;
Mesh::Mesh(Mesh&&) noexcept = default;
Mesh& Mesh::operator=(Mesh&&) noexcept = default;

// Copies the content only. The GPU copy, the level-of-detail slots and the unit shape cache start
// empty, and creationOrder is default-made, so a copy never shares GL objects with its source.
Mesh::Mesh(const Mesh& o)
    : name(o.name), description(o.description), vertices(o.vertices), normals(o.normals), uv(o.uv),
      colors(o.colors), boneWeights(o.boneWeights), bindposes(o.bindposes), indices(o.indices),
      subMeshes(o.subMeshes), bounds(o.bounds)
{}

Mesh& Mesh::operator=(const Mesh& o)
{
    if (this == &o) return *this;
    // Copying first and then moving replaces the caches too, so nothing derived from the old
    // geometry survives.
    Mesh copy(o);
    *this = std::move(copy);
    MarkModified();
    return *this;
}

SubMesh Mesh::GetSubMesh(int index) const
{
    if (subMeshes.empty()) {
        if (index == 0) return {0, static_cast<uint32_t>(indices.size())};
        return {};
    }
    if (index < 0 || index >= static_cast<int>(subMeshes.size())) return {};
    return subMeshes[index];
}

void Mesh::RecalculateBounds()
{
    // Without vertices there is no vertices[0] to start from, so the box falls back to its
    // default.
    if (vertices.empty()) {
        bounds = Bounds();
        return;
    }
    Vector3 mn = vertices[0], mx = vertices[0];
    for (const Vector3& v : vertices) {
        mn = Vector3::Min(mn, v);
        mx = Vector3::Max(mx, v);
    }
    bounds.SetMinMax(mn, mx);
}

void Mesh::RecalculateNormals()
{
    normals.assign(vertices.size(), Vector3());
    // The i + 2 test leaves out an incomplete last triple.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Clockwise front faces: this cross product points out of the front.
        Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        // The cross product is twice as long as the triangle's area, so summing it before
        // normalizing gives large triangles more say in a shared vertex's normal.
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals)
        n = n.normalized();
    MarkModified();
}

std::string Mesh::Validate() const
{
    size_t n = vertices.size();
    if (!normals.empty() && normals.size() != n) return "normals count differs from vertices count";
    if (!uv.empty() && uv.size() != n) return "uv count differs from vertices count";
    if (!colors.empty() && colors.size() != n) return "colors count differs from vertices count";
    if (!boneWeights.empty() && boneWeights.size() != n)
        return "boneWeights count differs from vertices count";
    if (indices.size() % 3 != 0) return "indices are not a whole number of triangles";
    for (uint32_t i : indices) {
        if (i >= n) return "index " + std::to_string(i) + " is past the last vertex";
    }
    if (bindposes.size() > static_cast<size_t>(MAX_BONES)) {
        return "more than " + std::to_string(MAX_BONES) + " bones";
    }
    for (const BoneWeight& w : boneWeights) {
        for (int k = 0; k < 4; ++k) {
            // A slot with zero weight may hold any index. With no bind poses there is no bone
            // count to check against.
            if (w.weight[k] > 0 && !bindposes.empty() && w.boneIndex[k] >= bindposes.size())
                return "bone weight refers to a missing bone";
        }
    }
    for (const SubMesh& s : subMeshes) {
        if (s.indexStart + s.indexCount > indices.size()) return "sub-mesh range past the end of the indices";
    }
    return {};
}

const Mesh& Mesh::Lod(int level) const
{
    if (level <= 0 || level >= LOD_COUNT || description.empty()) return *this;
    LodSlot& slot = lods_[level - 1];
    if (!slot.built || slot.description != description) {
        // Filled before the build, so a failed or rejected build is remembered and not tried again
        // on each call. It also frees the level's previous mesh: references returned for an older
        // description end here.
        slot = LodSlot{true, description, nullptr};
        nlohmann::json d = nlohmann::json::parse(description, nullptr, false);
        std::string error;
        std::shared_ptr<Mesh> coarse =
            d.is_discarded() ? nullptr : MeshBuilder::FromDescription(d, error, level);
        // A coarser build that saves little is not worth a second copy on the GPU.
        if (coarse && coarse->triangleCount() * 5 <= triangleCount() * 4 &&
            coarse->subMeshCount() == subMeshCount()) {
            coarse->name = name + " LOD" + std::to_string(level);
            slot.mesh = std::move(coarse);
        }
    }
    if (!slot.mesh) return *this;
    // Bind poses may be given after the mesh is built (a skinned body bakes them in on first use).
    if (slot.mesh->bindposes.size() != bindposes.size()) {
        slot.mesh->bindposes = bindposes;
        slot.mesh->MarkModified();
    }
    return *slot.mesh;
}

namespace {
const Mesh& UnitBox()
{
    // Built once and kept, so the address stays valid and UnitShape can compare pointers.
    static const Mesh box = MeshBuilder::Box(Vector3::one());
    return box;
}
const Mesh& UnitPlane()
{
    static const Mesh plane = MeshBuilder::Plane(1, 1, 1);
    return plane;
}
// An unexpected key might change the shape, so UnitShape accepts a description only if its keys
// are all listed.
bool OnlyKeys(const nlohmann::json& d, std::initializer_list<const char*> keys)
{
    for (auto it = d.begin(); it != d.end(); ++it)
        if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }) ==
            keys.end())
            return false;
    return true;
}
} // namespace

const Mesh* Mesh::UnitShape(Vector3& scale) const
{
    if (description.empty()) return nullptr;
    if (unitShapeOf_ != description) {
        unitShapeOf_ = description;
        unitShape_ = nullptr;
        std::string error;
        nlohmann::json d = nlohmann::json::parse(description, nullptr, false);
        std::shared_ptr<Mesh> built;
        if (d.is_object() && d.value("generator", "") == "box" &&
            OnlyKeys(d, {"generator", "size", "name"}) && (built = MeshBuilder::FromDescription(d, error))) {
            // The built bounds give the scale, so a box without a size yields (1, 1, 1).
            unitScale_ = built->bounds.size();
            unitShape_ = &UnitBox();
        } else if (d.is_object() && d.value("generator", "") == "plane" &&
                   OnlyKeys(d, {"generator", "width", "depth", "subdivisions", "name"}) &&
                   d.value("subdivisions", 1) == 1 && (built = MeshBuilder::FromDescription(d, error))) {
            // A plane has no height; y is 1 so that the scale does not flatten anything.
            unitScale_ = Vector3(built->bounds.size().x, 1, built->bounds.size().z);
            unitShape_ = &UnitPlane();
        }
        // A flat side would have no direction to light.
        if (unitShape_ && (unitScale_.x < 1e-4f || unitScale_.z < 1e-4f ||
                           (unitShape_ == &UnitBox() && unitScale_.y < 1e-4f)))
            unitShape_ = nullptr;
    }
    // Written even when the result is null, so the pointer must be checked before the scale is
    // used.
    scale = unitScale_;
    return unitShape_;
}

// The previous GpuMesh is destroyed here, which deletes its GL objects if their context still
// lives.
void Mesh::SetGpu(std::unique_ptr<Internal::GpuMesh> gpu) const
{
    gpu_ = std::move(gpu);
}

} // namespace Engine
