/*
 * Turns the scene's renderers into per-camera lists of what to draw. CollectItems runs once per
 * frame and flattens active renderers into items_, one entry per sub-mesh, with bone matrices
 * pooled in skinPalette_. BuildDrawList then runs per camera on those shared items: it culls,
 * sorts and groups indices into them, so its result holds only until the next CollectItems. The
 * helpers above them choose a level of detail from the size on screen and test boxes against the
 * fog's end.
 */
#include "engine/render/ForwardRenderer.h"

#include "engine/render/Camera.h"
#include "engine/render/CameraMath.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/internal/ForwardGpu.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

// Gathering, culling and grouping: no GPU, so tests and tools use them headless.

namespace Engine {

using namespace Internal;

namespace {

// What each camera sees of sizes: where it is and the screen height a length of 1 spans 1 unit away.
struct LodEye
{
    Vector3 position;
    float heightAtOne = 1; // world units; 0 for an orthographic camera (sizes do not shrink with distance)
};

constexpr float LARGE_ON_SCREEN = 0.35f; // share of the screen height

// For a perspective camera the visible height at distance 1 is twice the tangent of half the
// vertical angle: a 60 degree view gives 2 x tan(30°), about 1.155 units.
std::vector<LodEye> LodEyes()
{
    std::vector<LodEye> eyes;
    for (const Camera* camera : Camera::allCameras()) {
        CameraView view = camera->view();
        eyes.push_back({view.position, view.orthographic
                                           ? 0.0f
                                           : 2.0f * std::tan(view.fieldOfView * 0.5f * Mathf::Deg2Rad)});
    }
    return eyes;
}

// The tier's level everywhere, coarser again for what is small on every camera's screen (a store preview
// far from the level sees its product large).
int LodOf(const Bounds& bounds, const QualityLevel& q, const std::vector<LodEye>& eyes)
{
    // With geometry reduction off the full mesh is used, whatever the tier's bias or the size on
    // screen.
    if (!QualitySettings::reduceGeometry) return 0;
    int level = q.lodBias;
    if (!eyes.empty()) {
        float share = 0;
        for (const LodEye& eye : eyes) {
            // One orthographic camera settles the answer for every camera: distance says nothing
            // about size there, so only the tier's bias counts and the shares gathered so far are
            // dropped.
            if (eye.heightAtOne <= 0) return std::min(level, Mesh::LOD_COUNT - 1);
            // The floor keeps the division below finite when an eye sits at the centre of the
            // bounds.
            float distance = std::max((bounds.center - eye.position).magnitude(), 0.01f);
            // The box's diagonal over the visible height at that distance. A diagonal of 2 seen
            // from 10 units at 60 degrees gives 2 / (10 x 1.155), about 0.17 of the screen. The
            // largest share over the cameras wins, since one mesh level serves them all.
            share = std::max(share, 2.0f * bounds.extents.magnitude() / (distance * eye.heightAtOne));
        }
        // Size can only make the tier's level coarser here: with a bias of 2, a share that asks
        // for level 1 still yields 2.
        if (share < q.lod2Below)
            level = std::max(level, 2);
        else if (share < q.lod1Below)
            level = std::max(level, 1);
        // What fills much of a screen (the gun in the hand) keeps its full curves at every tier.
        if (share > LARGE_ON_SCREEN) level = 0;
    }
    // A bias beyond the last level is held to the coarsest one.
    return std::min(level, Mesh::LOD_COUNT - 1);
}

// Measures to the nearest point of the box, not its centre, so a long wall that starts inside the
// fog's range is kept. With the eye at x = 0, a box from x = 10 to 20 straight ahead is 10 away: a
// fog end of 12 keeps it, a fog end of 8 drops it. An eye inside the box gets distance 0.
bool PastTheFog(const Bounds& bounds, Vector3 eye)
{
    const Vector3 mn = bounds.min(), mx = bounds.max();
    const Vector3 nearest(std::clamp(eye.x, mn.x, mx.x), std::clamp(eye.y, mn.y, mx.y),
                          std::clamp(eye.z, mn.z, mx.z));
    return (nearest - eye).magnitude() > RenderSettings::fogEndDistance;
}

} // namespace

void ForwardRenderer::CollectItems()
{
    // Both are emptied together because each skinned item stores an offset into the palette.
    items_.clear();
    skinPalette_.clear();
    std::vector<Matrix4x4> skin;
    const QualityLevel& quality = QualitySettings::currentLevel();
    const std::vector<LodEye> lodEyes = LodEyes();
    for (const Renderer* r : Renderer::all()) {
        if (!r->gameObject()->activeInHierarchy() || !r->enabled()) continue;
        const Mesh* mesh = nullptr;
        int skinOffset = -1, skinCount = 0;
        Matrix4x4 model = r->transform()->localToWorldMatrix();
        if (auto* mr = dynamic_cast<const MeshRenderer*>(r)) {
            mesh = mr->mesh.get();
        } else if (auto* sr = dynamic_cast<const SkinnedMeshRenderer*>(r)) {
            mesh = sr->sharedMesh.get();
            if (mesh && !mesh->boneWeights.empty()) {
                sr->ComputeSkinMatrices(skin);
                // The offset is taken before the matrices are appended: with 40 already in the
                // palette, a body of 25 bones gets offset 40 and count 25, and the next body
                // starts at 65.
                skinOffset = static_cast<int>(skinPalette_.size());
                skinCount = static_cast<int>(skin.size());
                skinPalette_.insert(skinPalette_.end(), skin.begin(), skin.end());
                // The renderer's own transform must not be applied on top of the bone matrices.
                model = Matrix4x4::identity();
            }
        }
        // The material lookup below relies on this check: with an empty list, size() - 1 would
        // wrap around to a huge index.
        if (!mesh || mesh->vertices.empty() || r->sharedMaterials.empty()) continue;
        Bounds bounds = r->bounds();
        const int lod = LodOf(bounds, quality, lodEyes);
        const Mesh* drawn = &mesh->Lod(lod);
        // The shadow mesh is never finer than the drawn one: drawn level 1 with shadowLod 2 casts
        // with level 2, drawn level 2 with shadowLod 1 stays at 2.
        const Mesh* shadow =
            QualitySettings::reduceGeometry ? &mesh->Lod(std::max(lod, quality.shadowLod)) : mesh;
        // When the mesh offers a unit shape, that shape replaces both levels chosen above, and its
        // scale goes into the model matrix. Objects that differ only in size can then share one
        // mesh and so one instanced call. Skinned bodies are left out, as their model matrix is
        // the identity.
        Vector3 unitScale;
        if (const Mesh* unit =
                QualitySettings::reduceGeometry && skinOffset < 0 ? mesh->UnitShape(unitScale) : nullptr) {
            drawn = shadow = unit;
            model = model * Matrix4x4::Scale(unitScale);
        }
        const MaterialPropertyBlock& block = r->propertyBlock();
        // The count comes from the source mesh but the index is used on the drawn and shadow
        // meshes, so the levels have to keep the same sub-mesh numbering.
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            // Sub-meshes beyond the material list reuse its last entry: with 2 materials, sub-mesh
            // 2 takes index min(2, 1) = 1. A null entry skips just that sub-mesh.
            const Material* m = r->sharedMaterials[std::min<size_t>(s, r->sharedMaterials.size() - 1)].get();
            if (!m) continue;
            DrawItem item;
            item.mesh = drawn;
            item.shadowMesh = shadow;
            item.subMesh = s;
            item.material = m;
            item.renderer = r;
            item.model = model;
            // Each property is resolved on its own: one the block sets wins, the rest come from
            // the material. Renderers with different blocks can therefore still share a material
            // and a batch.
            item.color =
                block.HasColor(ShaderProperty::Color) ? block.GetColor(ShaderProperty::Color) : m->color;
            item.grayscale = block.HasFloat(ShaderProperty::Grayscale)
                                 ? block.GetFloat(ShaderProperty::Grayscale)
                                 : m->grayscale;
            item.glossiness = block.HasFloat(ShaderProperty::Glossiness)
                                  ? block.GetFloat(ShaderProperty::Glossiness)
                                  : m->glossiness;
            item.emission = block.HasColor(ShaderProperty::EmissionColor)
                                ? block.GetColor(ShaderProperty::EmissionColor)
                                : m->emissionColor;
            // These are the whole renderer's bounds, so its sub-meshes pass or fail the frustum
            // and fog tests together.
            item.worldBounds = bounds;
            item.layer = r->gameObject()->layer();
            item.castShadows = r->castShadows && !m->isTransparent();
            item.skinOffset = skinOffset;
            item.skinCount = skinCount;
            items_.push_back(item);
        }
    }
}

// Needs CollectItems to have run this frame. It leaves items_ alone, so it can be repeated for
// each camera, and it empties the list first so that a caller may reuse one.
void ForwardRenderer::BuildDrawList(const Camera& camera, DrawList& out) const
{
    out.order.clear();
    out.opaque.clear();
    out.transparent.clear();
    out.particleSystems.clear();
    out.sprites.clear();
    out.culled = 0;
    CameraView view = camera.view();
    Frustum frustum = Frustum::FromMatrix(view.viewProjectionMatrix());
    Vector3 eye = view.position;

    // Past the fog's end a surface is the fog's colour whatever it is: not worth a draw where the tier says.
    const bool fogCulling = QualitySettings::reduceGeometry && QualitySettings::currentLevel().fogCulling &&
                            RenderSettings::fog && RenderSettings::fogEndDistance > 0;

    std::vector<int> transparent;
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const DrawItem& item = items_[i];
        // The mask holds one bit per layer: layer 3 is tested against 1 << 3 = 8. The cheap mask
        // test comes first, and fog culling counts towards `culled` as well.
        if (!(camera.cullingMask & (1 << item.layer)) || !frustum.Intersects(item.worldBounds) ||
            (fogCulling && PastTheFog(item.worldBounds, eye))) {
            ++out.culled;
            continue;
        }
        // The flag is only ever raised here. RenderFrame lowers it once per frame, so it ends up
        // true if at least one camera kept the renderer.
        item.renderer->isVisible_ = true;
        (item.material->isTransparent() ? transparent : out.order).push_back(i);
    }
    // Opaque: sorted by material and mesh so equal pairs sit together and draw instanced.
    std::stable_sort(out.order.begin(), out.order.end(), [&](int a, int b) {
        // Rigid items must compare less than skinned ones before the keys are looked at, which
        // leaves the two kinds in separate runs.
        bool sa = items_[a].skinOffset >= 0, sb = items_[b].skinOffset >= 0;
        if (sa != sb) return sb; // skinned bodies last
        return KeyLess(KeyOf(items_[a]), KeyOf(items_[b]));
    });
    Group(items_, out.order, 0, RenderSettings::instancing, out.opaque);
    // Transparent: back to front; neighbours with the same mesh and material still share a call.
    std::stable_sort(transparent.begin(), transparent.end(), [&](int a, int b) {
        // Squared distances sort the same as real ones (3 and 5 compare as 9 and 25) and spare the
        // square root. Distance is to the centre of the bounds, and equal distances keep their
        // collected order.
        return (items_[a].worldBounds.center - eye).sqrMagnitude() >
               (items_[b].worldBounds.center - eye).sqrMagnitude();
    });
    // Taken before the append, so grouping starts at the first transparent item: after 30 opaque
    // indices, the transparent batches begin at 30. Keeping both kinds in one `order` lets a
    // single instance upload serve both passes.
    size_t begin = out.order.size();
    out.order.insert(out.order.end(), transparent.begin(), transparent.end());
    Group(items_, out.order, begin, RenderSettings::instancing, out.transparent);

    // Particle systems and sprites are filtered by activity and layer only, without a frustum
    // test, and do not add to `culled`.
    for (const ParticleSystem* ps : ParticleSystem::all()) {
        if (ps->particleCount() == 0 || !ps->gameObject()->activeInHierarchy()) continue;
        if (!(camera.cullingMask & (1 << ps->gameObject()->layer()))) continue;
        out.particleSystems.push_back(ps);
    }
    std::stable_sort(out.particleSystems.begin(), out.particleSystems.end(),
                     [&](const ParticleSystem* a, const ParticleSystem* b) {
                         return (a->transform()->position() - eye).sqrMagnitude() >
                                (b->transform()->position() - eye).sqrMagnitude();
                     });

    for (const SpriteRenderer* sr : SpriteRenderer::all()) {
        if (!sr->isDrawn()) continue;
        if (!(camera.cullingMask & (1 << sr->gameObject()->layer()))) continue;
        out.sprites.push_back(sr);
    }
    std::stable_sort(out.sprites.begin(), out.sprites.end(),
                     [&](const SpriteRenderer* a, const SpriteRenderer* b) {
                         // Distance only breaks ties: a sprite of order 1 at 50 units is drawn
                         // after, and so over, one of order 0 at 2 units.
                         if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
                         return (a->transform()->position() - eye).sqrMagnitude() >
                                (b->transform()->position() - eye).sqrMagnitude();
                     });
}

} // namespace Engine
