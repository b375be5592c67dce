/*
 * Reads and writes meshes, materials and effects as content fields, and implements the renderers
 * that use them. Field reading goes through RenderAssets, so equal mesh descriptions and equal
 * material names share one object. Enabled renderers sit in a global list that all() exposes, each
 * remembering its own position there. Skinned renderers also turn bone transforms into the
 * matrices that deform their mesh, binding to the current pose when the mesh brings no bind poses.
 */
#include "engine/render/Renderer.h"

#include "engine/render/CameraMath.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderFields.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/content/Registry.h"

namespace Engine {

REGISTER_COMPONENT(MeshRenderer);
REGISTER_COMPONENT(SkinnedMeshRenderer);

// ---- content fields ----

void FieldTraits<std::shared_ptr<Mesh>>::Read(const nlohmann::json& j, std::shared_ptr<Mesh>& v,
                                              ReadContext& ctx)
{
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_object()) Internal::FailType(ctx, "a mesh description such as {\"generator\": \"box\"}", j);
    std::string error;
    std::shared_ptr<Mesh> mesh = RenderAssets::GetMesh(j, error);
    if (!mesh) ctx.Fail(error);
    v = std::move(mesh);
}

nlohmann::json FieldTraits<std::shared_ptr<Mesh>>::Write(const std::shared_ptr<Mesh>& v, WriteContext&)
{
    // Only a mesh with a stored description can be written; one without is saved as null.
    if (!v || v->description.empty()) return nullptr;
    // With exceptions turned off, text that is not JSON gives a discarded value instead of a
    // throw.
    return nlohmann::json::parse(v->description, nullptr, false);
}

void FieldTraits<std::shared_ptr<Material>>::Read(const nlohmann::json& j, std::shared_ptr<Material>& v,
                                                  ReadContext& ctx)
{
    if (j.is_null()) {
        v.reset();
        return;
    }
    std::string error;
    std::shared_ptr<Material> m;
    if (j.is_string())
        m = RenderAssets::GetMaterial(j.get<std::string>(), error);
    else if (j.is_object())
        m = Material::FromDescription(j, RenderAssets::contentRoot(), error);
    else
        Internal::FailType(ctx, "a material name or description", j);
    if (!m) ctx.Fail(error);
    v = std::move(m);
}

nlohmann::json FieldTraits<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& v,
                                                             WriteContext&)
{
    if (!v) return nullptr;
    return v->name;
}

void FieldTraits<ParticleSystemSettings>::Read(const nlohmann::json& j, ParticleSystemSettings& v,
                                               ReadContext& ctx)
{
    std::string error;
    if (j.is_string()) {
        if (!RenderAssets::GetEffect(j.get<std::string>(), v, error)) ctx.Fail(error);
        return;
    }
    if (!j.is_object()) Internal::FailType(ctx, "an effect name or description", j);
    ParticleSystemSettings s;
    if (!s.FromDescription(j, RenderAssets::contentRoot(), error)) ctx.Fail(error);
    // Replaces v as a whole, so nothing it held before mixes with the new description.
    v = std::move(s);
}

nlohmann::json FieldTraits<ParticleSystemSettings>::Write(const ParticleSystemSettings& v, WriteContext&)
{
    if (v.name.empty()) return nullptr;
    return v.name;
}

// ---- Renderer ----

namespace {
std::vector<Renderer*>& Registry()
{
    static std::vector<Renderer*> list;
    return list;
}
} // namespace

Renderer::~Renderer()
{
    // The list holds plain pointers, so a renderer destroyed while enabled must leave it. The call
    // names the base version because the derived parts are already gone.
    if (registryIndex_ >= 0) Renderer::OnDisable();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m)
{
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(m));
    else
        sharedMaterials[0] = std::move(m);
    // The private copy belonged to the old material; the next material() call copies the new one.
    ownMaterial_.reset();
}

Material* Renderer::material()
{
    // The copy is reused only while it still sits in slot 0. sharedMaterials is public, so other
    // code may have put a different material there, which then needs a fresh copy.
    if (ownMaterial_ && !sharedMaterials.empty() && sharedMaterials[0] == ownMaterial_)
        return ownMaterial_.get();
    // With no first material to copy, a default one is made, so the result is not null.
    ownMaterial_ = sharedMaterials.empty() || !sharedMaterials[0]
                       ? std::make_shared<Material>()
                       : std::make_shared<Material>(*sharedMaterials[0]);
    if (sharedMaterials.empty())
        sharedMaterials.push_back(ownMaterial_);
    else
        sharedMaterials[0] = ownMaterial_;
    return ownMaterial_.get();
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    propertyBlock_ = block;
}
void Renderer::GetPropertyBlock(MaterialPropertyBlock& block) const
{
    block = propertyBlock_;
}

void Renderer::Fields(FieldVisitor& v)
{
    v("materials", sharedMaterials);
    v("castShadows", castShadows);
    v("receiveShadows", receiveShadows);
}

void Renderer::OnEnable()
{
    if (registryIndex_ >= 0) return;
    // Keeps the rule that list[i]->registryIndex_ equals i, with -1 for a renderer that is not
    // listed.
    registryIndex_ = static_cast<int>(Registry().size());
    Registry().push_back(this);
}

void Renderer::OnDisable()
{
    if (registryIndex_ < 0) return;
    auto& list = Registry();
    Renderer* last = list.back();
    // Moves the last entry into the gap, which avoids a search and a shift: disabling A in [A, B,
    // C] leaves [C, B], with C now at index 0. When this renderer is itself the last, the same
    // steps just remove it.
    list[registryIndex_] = last;
    last->registryIndex_ = registryIndex_;
    list.pop_back();
    registryIndex_ = -1;
    isVisible_ = false;
}

const std::vector<Renderer*>& Renderer::all()
{
    // The live list, not a copy: enabling or disabling a renderer while looping over it changes
    // the order and can invalidate iterators.
    return Registry();
}

// ---- MeshRenderer ----

Bounds MeshRenderer::bounds() const
{
    // Without a mesh the box is a single point at the object's position.
    if (!mesh) return Bounds(transform()->position(), Vector3::zero());
    return TransformBounds(mesh->bounds, transform()->localToWorldMatrix());
}

void MeshRenderer::Fields(FieldVisitor& v)
{
    v("mesh", mesh);
    Renderer::Fields(v);
}

// ---- SkinnedMeshRenderer ----

void SkinnedMeshRenderer::BindToCurrentPose()
{
    boundBindposes_.clear();
    const Matrix4x4& rendererWorld = transform()->localToWorldMatrix();
    for (const Ref<Transform>& bone : bones) {
        // Goes from mesh space through the world into bone space. With the renderer at x = 2 and
        // the bone at x = 5 the stored shift is -3; if the bone later moves to 6, the skin matrix
        // shifts by 3, so the mesh follows by 1. A missing bone still gets an entry, so that
        // indices stay in step with bones.
        boundBindposes_.push_back(bone ? bone->worldToLocalMatrix() * rendererWorld : Matrix4x4::identity());
    }
}

void SkinnedMeshRenderer::OnEnable()
{
    Renderer::OnEnable();
    // Equal counts mean it is already bound, so enabling again does not take an animated pose as
    // the bind pose. Swapping bones without changing their number therefore needs an explicit
    // BindToCurrentPose.
    if (sharedMesh && sharedMesh->bindposes.empty() && boundBindposes_.size() != bones.size())
        BindToCurrentPose();
}

void SkinnedMeshRenderer::ComputeSkinMatrices(std::vector<Matrix4x4>& out) const
{
    out.clear();
    if (!sharedMesh) return;
    const std::vector<Matrix4x4>* bind = &sharedMesh->bindposes;
    if (bind->empty()) {
        // Catches bones that were assigned after enabling; they are bound to the pose they have at
        // this moment.
        if (boundBindposes_.size() != bones.size())
            const_cast<SkinnedMeshRenderer*>(this)->BindToCurrentPose();
        bind = &boundBindposes_;
    }
    // The shortest list decides: 20 bones with 18 bind poses give at most 18 matrices.
    size_t n = std::min({bones.size(), bind->size(), static_cast<size_t>(Mesh::MAX_BONES)});
    out.resize(n);
    const Matrix4x4& rendererWorld = transform()->localToWorldMatrix();
    for (size_t i = 0; i < n; ++i) {
        // At the bind pose the bone's matrix and its inverse cancel, leaving rendererWorld, so a
        // missing bone uses that directly and its vertices move with the object undeformed.
        out[i] = bones[i] ? bones[i]->localToWorldMatrix() * (*bind)[i] : rendererWorld;
    }
}

Bounds SkinnedMeshRenderer::bounds() const
{
    // Built from bone positions rather than the mesh's own box, which would not follow the
    // animation. The padding has to cover the skin that reaches beyond the bones, or the mesh
    // could be culled while still in view.
    Bounds b(rootBone ? rootBone->position() : transform()->position(), Vector3::zero());
    for (const Ref<Transform>& bone : bones) {
        if (bone) b.Encapsulate(bone->position());
    }
    b.extents += Vector3(boundsPadding, boundsPadding, boundsPadding);
    return b;
}

void SkinnedMeshRenderer::Fields(FieldVisitor& v)
{
    v("mesh", sharedMesh);
    v("bones", bones);
    v("rootBone", rootBone);
    v("boundsPadding", boundsPadding, FieldMeta::Range(0));
    Renderer::Fields(v);
}

} // namespace Engine
