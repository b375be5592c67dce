#pragma once

#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace Engine {

/// What makes an object visible: materials, per-renderer overrides, shadow flags. Enabled renderers on
/// active objects are drawn by every camera whose culling mask has the object's layer.
class Renderer : public Behaviour
{
public:
    ~Renderer() override;

    /// One material per sub-mesh; a sub-mesh past the end uses the last material. Shared with other
    /// renderers.
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;
    /// At tiers without a shadow map, a soft dark disc on the ground under it stands in for its shadow
    /// (characters: on for skinned renderers).
    bool blobShadow = false;

    Material* sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0].get(); }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    /// This renderer's own copy of its first material, made on first use (changes touch no other renderer).
    /// Prefer a property block: a copied material no longer draws instanced with the original.
    Material* material();

    /// Copies the overrides in; values the block does not set come from the materials again.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    /// Copies this renderer's overrides into block (empty when it has none).
    void GetPropertyBlock(MaterialPropertyBlock& block) const;
    bool HasPropertyBlock() const { return !propertyBlock_.isEmpty(); }
    const MaterialPropertyBlock& propertyBlock() const { return propertyBlock_; }

    /// World-space box around what is drawn.
    virtual Bounds bounds() const = 0;
    /// True when some camera drew it in the last rendered frame.
    bool isVisible() const { return isVisible_; }

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    /// Every enabled renderer on an active object (a deterministic order, not a meaningful one).
    static const std::vector<Renderer*>& all();

private:
    friend class ForwardRenderer;
    MaterialPropertyBlock propertyBlock_;
    std::shared_ptr<Material> ownMaterial_;
    mutable bool isVisible_ = false;
    mutable float blobGround_ = 1e30f; // lowest point seen so far (world y): where its blob lies
    int registryIndex_ = -1;
};

/// Draws a mesh (usually a generated one) with the object's transform.
class MeshRenderer : public Renderer
{
public:
    std::shared_ptr<Mesh> mesh;

    Bounds bounds() const override;
    void Fields(FieldVisitor& v) override;
};

/// Draws a mesh deformed by bone transforms (GPU skinning, at most `Mesh::MAX_BONES` bones).
///
/// The mesh's bind poses map mesh space to each bone's space at bind time. A mesh without bind poses is bound
/// to the pose the bones have when the renderer is enabled with its bones (on creation from content, before
/// any animation), else when it is first drawn, or when `BindToCurrentPose` is called; relative to this
/// renderer's transform. This suits bodies built from parts around a skeleton.
class SkinnedMeshRenderer : public Renderer
{
public:
    SkinnedMeshRenderer() { blobShadow = true; }
    std::shared_ptr<Mesh> sharedMesh;
    /// Bone transforms in the order of the mesh's bone indices.
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;
    /// Margin in metres around the bones' box for culling.
    float boundsPadding = 0.35f;

    /// Binds the mesh to the bones as they stand now (see above).
    void BindToCurrentPose();
    /// Mesh space to world space for each bone, as the GPU uses it. A missing bone keeps its bind pose.
    void ComputeSkinMatrices(std::vector<Matrix4x4>& out) const;
    Bounds bounds() const override;
    void Fields(FieldVisitor& v) override;
    /// Binds a mesh without bind poses before anything animates the bones.
    void OnEnable() override;

private:
    std::vector<Matrix4x4> boundBindposes_;
};

} // namespace Engine
