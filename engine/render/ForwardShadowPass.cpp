#include "engine/render/ForwardRenderer.h"

#include "engine/render/RenderSettings.h"
#include "engine/render/internal/ForwardGpu.h"

#include <algorithm>

// The shadow map of the main light, fitted around the near part of the camera's view.

namespace Engine {

using namespace Internal;

namespace {
CameraView ShadowView(const CameraView& eye, Vector3 lightDir, int resolution)
{
    float d = std::min(RenderSettings::shadowDistance, eye.farClipPlane);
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
} // namespace

void ForwardRenderer::DrawShadowPass(CameraPass& pass)
{
    Gpu& g = *gpu_;
    pass.shadows = pass.light.shadows && RenderSettings::shadowDistance > 0 && !pass.list.opaque.empty() &&
                   g.EnsureShadow(std::clamp(RenderSettings::shadowResolution, 256, 4096));
    if (!pass.shadows) return;
    CameraView sv = ShadowView(pass.view, pass.light.direction, g.shadowSize);
    pass.lightViewProj = sv.viewProjectionMatrix();
    Frustum lightFrustum = Frustum::FromMatrix(pass.lightViewProj);
    std::vector<int> casters;
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const DrawItem& it = items_[i];
        if (it.castShadows && (pass.camera.cullingMask & (1 << it.layer)) &&
            lightFrustum.Intersects(it.worldBounds)) {
            casters.push_back(i);
        }
    }
    std::stable_sort(casters.begin(), casters.end(),
                     [&](int a, int b) { return KeyLess(KeyOf(items_[a]), KeyOf(items_[b])); });
    std::vector<DrawBatch> batches;
    Group(items_, casters, 0, RenderSettings::instancing, batches);
    g.instanceData.clear();
    for (int i : casters)
        AppendInstance(g.instanceData, items_[i]);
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
        const DrawItem& first = items_[casters[b.first]];
        glUniform1i(g.depthLoc.skinned, b.skinned ? 1 : 0);
        if (b.skinned) SetBones(g.depthLoc.bones, skinPalette_, first.skinOffset, first.skinCount);
        glDrawElementsInstanced(GL_TRIANGLES, sm.indexCount, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(sm.indexStart * sizeof(uint32_t)), b.count);
        ++stats_.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

} // namespace Engine
