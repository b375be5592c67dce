#include "engine/render/ForwardRenderer.h"

#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/internal/ForwardGpu.h"

#include <algorithm>

// The shadow map of the main light, fitted around the near part of the camera's view; at tiers without one,
// soft discs on the ground under characters.

namespace Engine {

using namespace Internal;

namespace {
CameraView ShadowView(const CameraView& eye, Vector3 lightDir, int resolution, float distance)
{
    float d = std::min(distance, eye.farClipPlane);
    float halfH =
        eye.orthographic ? eye.orthographicSize : d * std::tan(eye.fieldOfView * 0.5f * Mathf::Deg2Rad);
    float halfW = halfH * eye.aspect();
    float radius = std::sqrt(d * d * 0.25f + halfW * halfW + halfH * halfH);
    Vector3 forward = eye.rotation * Vector3::forward();
    Vector3 centre = eye.position + forward * (d * 0.5f);
    Vector3 up = std::fabs(lightDir.y) > 0.99f ? Vector3::forward() : Vector3::up();
    Quaternion rot = Quaternion::LookRotation(lightDir, up);
    // Snap the centre to whole texels across the light's view so shadows do not crawl as the camera moves.
    float texel = 2.0f * radius / resolution;
    Quaternion inv = Quaternion::Inverse(rot);
    Vector3 local = inv * centre;
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    centre = rot * local;
    CameraView v;
    v.orthographic = true;
    v.orthographicSize = radius;
    v.rotation = rot;
    v.position = centre - lightDir * (radius + 60.0f);
    v.nearClipPlane = 0.1f;
    v.farClipPlane = 2.0f * radius + 120.0f;
    v.pixelRect = Rect(0, 0, static_cast<float>(resolution), static_cast<float>(resolution));
    return v;
}

// Blob shadows: a disc lies where the body's lowest point has been lowest (the floor it stands on) and
// fades as the body is thrown up from it.
constexpr float BLOB_LIFT = 0.02f;       // metres above the ground, against z-fighting
constexpr float BLOB_FADE_HEIGHT = 1.2f; // metres above the ground at which the disc is gone
constexpr float BLOB_MIN_RADIUS = 0.4f;  // metres
constexpr float BLOB_MAX_RADIUS = 1.0f;  // metres
constexpr float BLOB_DARKNESS = 0.6f;    // alpha at the centre, times the light's shadow strength

// The lowest point of what the item draws and the box of its footprint, in world space.
struct Footprint
{
    float lowest = 1e30f;
    float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
};

Footprint FootprintOf(const DrawItem& item, const std::vector<Matrix4x4>& palette)
{
    Footprint f;
    const Mesh& m = *item.mesh;
    auto add = [&](Vector3 p) {
        f.lowest = std::min(f.lowest, p.y);
        f.minX = std::min(f.minX, p.x), f.maxX = std::max(f.maxX, p.x);
        f.minZ = std::min(f.minZ, p.z), f.maxZ = std::max(f.maxZ, p.z);
    };
    if (item.skinOffset < 0 || m.boneWeights.size() != m.vertices.size()) {
        add(item.worldBounds.min());
        add(item.worldBounds.max());
        f.lowest = item.worldBounds.min().y;
        return f;
    }
    // Bodies are bound rigidly, one bone a vertex.
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        int bone = m.boneWeights[i].boneIndex[0];
        if (bone >= item.skinCount) continue;
        add(palette[static_cast<size_t>(item.skinOffset + bone)].MultiplyPoint3x4(m.vertices[i]));
    }
    return f;
}
} // namespace

void ForwardRenderer::DrawShadowPass(CameraPass& pass)
{
    Gpu& g = *gpu_;
    // The tier asks at most its own reach and size; a level's environment may ask less.
    const QualityLevel& quality = QualitySettings::currentLevel();
    const float distance = std::min(RenderSettings::shadowDistance, quality.shadowDistance);
    const int resolution = std::min(RenderSettings::shadowResolution, quality.shadowResolution);
    pass.shadows = pass.light.shadows && distance > 0 && resolution > 0 && !pass.list.opaque.empty() &&
                   g.EnsureShadow(std::clamp(resolution, 256, 4096));
    if (!pass.shadows) return;
    CameraView sv = ShadowView(pass.view, pass.light.direction, g.shadowSize, distance);
    pass.lightViewProj = sv.viewProjectionMatrix();
    Frustum lightFrustum = Frustum::FromMatrix(pass.lightViewProj);
    // Depth alone: casters group by their shadow mesh whatever their material, so equal shapes in
    // different colours share a call (unless geometry is drawn as built).
    std::vector<DrawItem> casterItems;
    for (const DrawItem& it : items_) {
        if (it.castShadows && (pass.camera.cullingMask & (1 << it.layer)) &&
            lightFrustum.Intersects(it.worldBounds)) {
            DrawItem c = it;
            c.mesh = it.shadowMesh ? it.shadowMesh : it.mesh;
            if (QualitySettings::reduceGeometry) c.material = nullptr;
            casterItems.push_back(c);
        }
    }
    std::vector<int> casters(casterItems.size());
    for (size_t i = 0; i < casters.size(); ++i)
        casters[i] = static_cast<int>(i);
    std::stable_sort(casters.begin(), casters.end(),
                     [&](int a, int b) { return KeyLess(KeyOf(casterItems[a]), KeyOf(casterItems[b])); });
    std::vector<DrawBatch> batches;
    Group(casterItems, casters, 0, RenderSettings::instancing, batches);
    g.instanceData.clear();
    for (int i : casters)
        AppendInstance(g.instanceData, casterItems[i]);
    g.UploadInstances();

    // The map may still be bound for sampling from the previous camera; never read and write it at once.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
    glViewport(0, 0, g.shadowSize, g.shadowSize);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(g.depth);
    glUniformMatrix4fv(g.depthLoc.viewProj, 1, GL_FALSE, pass.lightViewProj.m);
    for (const DrawBatch& b : batches) {
        SubMesh sm = b.mesh->GetSubMesh(b.subMesh);
        if (sm.indexCount == 0) continue;
        g.Upload(*b.mesh);
        glBindVertexArray(b.mesh->gpu()->vao);
        g.PointInstances(static_cast<size_t>(b.first) * INSTANCE_FLOATS);
        const DrawItem& first = casterItems[casters[b.first]];
        glUniform1i(g.depthLoc.skinned, b.skinned ? 1 : 0);
        if (b.skinned) SetBones(g.depthLoc.bones, skinPalette_, first.skinOffset, first.skinCount);
        glDrawElementsInstanced(GL_TRIANGLES, sm.indexCount, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(sm.indexStart * sizeof(uint32_t)), b.count);
        ++stats_.drawCalls;
        ++stats_.shadowDrawCalls;
        const int triangles = static_cast<int>(sm.indexCount / 3) * b.count;
        stats_.triangles += triangles;
        stats_.shadowTriangles += triangles;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void ForwardRenderer::DrawBlobShadows(const CameraPass& pass)
{
    if (pass.shadows || !pass.light.shadows || !QualitySettings::currentLevel().blobShadows) return;
    std::vector<SpriteVertex> vertices;
    const float darkness = BLOB_DARKNESS * pass.light.strength;
    const size_t opaqueCount =
        pass.list.opaque.empty()
            ? 0
            : static_cast<size_t>(pass.list.opaque.back().first + pass.list.opaque.back().count);
    for (size_t k = 0; k < opaqueCount; ++k) {
        const DrawItem& it = items_[pass.list.order[k]];
        if (it.subMesh != 0 || !it.castShadows || !it.renderer->blobShadow) continue;
        Footprint f = FootprintOf(it, skinPalette_);
        if (f.lowest > 1e29f) continue;
        float& ground = it.renderer->blobGround_;
        ground = std::min(ground, f.lowest);
        float fade = Mathf::Clamp01(1.0f - (f.lowest - ground) / BLOB_FADE_HEIGHT);
        if (fade <= 0) continue;
        // Round, a little wider than the body: the disc's edge is soft.
        const float r =
            std::clamp(std::max(f.maxX - f.minX, f.maxZ - f.minZ) * 0.6f, BLOB_MIN_RADIUS, BLOB_MAX_RADIUS);
        const float rx = r, rz = r;
        const float cx = (f.minX + f.maxX) * 0.5f, cz = (f.minZ + f.maxZ) * 0.5f, y = ground + BLOB_LIFT;
        const Vector3 corners[4] = {
            {cx - rx, y, cz - rz}, {cx + rx, y, cz - rz}, {cx + rx, y, cz + rz}, {cx - rx, y, cz + rz}};
        const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const uint8_t alpha = Byte(darkness * fade);
        for (int c : {0, 1, 2, 0, 2, 3})
            vertices.push_back(
                {{corners[c].x, corners[c].y, corners[c].z}, {uvs[c].x, uvs[c].y}, {0, 0, 0, alpha}});
        ++stats_.blobShadows;
    }
    if (vertices.empty()) return;
    Gpu& g = *gpu_;
    static const std::shared_ptr<Texture2D> disc = TextureGenerator::SoftCircle();
    glUseProgram(g.sprite);
    glUniformMatrix4fv(g.spriteViewProj, 1, GL_FALSE, pass.viewProj.m);
    glUniform1i(g.spriteMainTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, disc->GetNativeTexture());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    glBindVertexArray(g.spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.spriteVertices);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(SpriteVertex), vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(vertices.size() / 3);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // The transparent pass goes on with the lit program and its instances.
    glUseProgram(g.lit);
}

} // namespace Engine
