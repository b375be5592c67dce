/*
 * Prepares a camera's target and issues the instanced draws for lit meshes. ClearCameraTarget
 * comes first, then BeginLitPasses sets the state shared by the lit passes and uploads one
 * instance per entry of the list's order. DrawLitBatches then walks a list of batches, each
 * pointing at its stretch of that upload, and adds to the frame's counters. The draws depend on
 * the program, texture unit and instance data left by BeginLitPasses, so nothing in between may
 * disturb them.
 */
#include "engine/render/ForwardRenderer.h"

#include "engine/render/RenderSettings.h"
#include "engine/render/internal/CanvasGpu.h"
#include "engine/render/internal/ForwardGpu.h"

// The camera's target cleared, the lit program set up, and the opaque batches (instanced where mesh and
// material match). DrawLitBatches serves the transparent pass too.

namespace Engine {

using namespace Internal;

void ForwardRenderer::ClearCameraTarget(const CameraPass& pass, uint32_t target)
{
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    Rect pr = pass.view.pixelRect;
    glViewport(static_cast<GLint>(pr.x), static_cast<GLint>(pr.y), static_cast<GLsizei>(pr.width),
               static_cast<GLsizei>(pr.height));
    // glClear ignores the viewport but obeys the scissor. Without it, a camera that covers part of
    // the target would wipe what others drew around it.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(pr.x), static_cast<GLint>(pr.y), static_cast<GLsizei>(pr.width),
              static_cast<GLsizei>(pr.height));
    // Clearing depth has no effect while depth writes are off, and blended batches turn them off.
    glDepthMask(GL_TRUE);
    if (pass.camera.clearFlags == CameraClearFlags::SolidColor) {
        Color c = pass.camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (pass.camera.clearFlags == CameraClearFlags::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // Left on, the scissor would also clip later clears and blits to this camera's rectangle.
    glDisable(GL_SCISSOR_TEST);
}

// Reads the light, the shadow state and the draw list from `pass`, so the shadow pass and
// BuildDrawList must have run before it.
void ForwardRenderer::BeginLitPasses(CameraPass& pass)
{
    Gpu& g = *gpu_;
    pass.viewProj = pass.view.viewProjectionMatrix();
    glUseProgram(g.lit);
    const Gpu::LitLocations& L = g.litLoc;
    glUniformMatrix4fv(L.viewProj, 1, GL_FALSE, pass.viewProj.m);
    glUniformMatrix4fv(L.lightViewProj, 1, GL_FALSE, pass.lightViewProj.m);
    glUniform1i(L.mainTex, 0);
    glUniform1i(L.shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, pass.shadows ? g.shadowTexture : 0);
    // Unit 0 has to be active again, because DrawLitBatches binds each material's texture to
    // whichever unit is current.
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(L.shadowEnabled, pass.shadows ? 1 : 0);
    // The size of one shadow texel in texture coordinates: a map 2048 wide gives 1/2048.
    if (pass.shadows) glUniform2f(L.shadowTexel, 1.0f / g.shadowSize, 1.0f / g.shadowSize);
    glUniform1f(L.shadowStrength, pass.light.strength);
    glUniform3f(L.lightDir, pass.light.direction.x, pass.light.direction.y, pass.light.direction.z);
    glUniform3f(L.lightColor, pass.light.color.r, pass.light.color.g, pass.light.color.b);
    Color sky = RenderSettings::ambientSkyColor, ground = RenderSettings::ambientGroundColor;
    glUniform3f(L.ambientSky, sky.r, sky.g, sky.b);
    glUniform3f(L.ambientGround, ground.r, ground.g, ground.b);
    glUniform3f(L.cameraPos, pass.view.position.x, pass.view.position.y, pass.view.position.z);
    glUniform1i(L.fogEnabled, RenderSettings::fog ? 1 : 0);
    Color fog = RenderSettings::fogColor;
    glUniform3f(L.fogColor, fog.r, fog.g, fog.b);
    glUniform2f(L.fogRange, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance);

    // One upload for both lit passes: the opaque and the transparent batches index the same order.
    g.instanceData.clear();
    // Instance n in the buffer is item order[n], which is what lets a batch's `first` serve as its
    // place in the buffer.
    for (int i : pass.list.order)
        AppendInstance(g.instanceData, items_[i]);
    g.UploadInstances();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Clockwise triangles are the front faces here, the reverse of GL's default, so back-face
    // culling drops the counter-clockwise ones.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
}

void ForwardRenderer::DrawOpaquePass(const CameraPass& pass)
{
    DrawLitBatches(pass, pass.list.opaque);
}

void ForwardRenderer::DrawLitBatches(const CameraPass& pass, const std::vector<DrawBatch>& batches)
{
    Gpu& g = *gpu_;
    const Gpu::LitLocations& L = g.litLoc;
    for (const DrawBatch& b : batches) {
        SubMesh sm = b.mesh->GetSubMesh(b.subMesh);
        if (sm.indexCount == 0) continue;
        const Material& m = *b.material;
        // Blend, depth-write and cull state are set for every batch, so no batch inherits them
        // from the one before.
        if (m.blendMode == BlendMode::Opaque) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, m.blendMode == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            // Blended surfaces still test against depth but do not write it, so they cannot hide
            // other blended surfaces drawn later.
            glDepthMask(GL_FALSE);
        }
        if (m.doubleSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        uint32_t tex = m.mainTexture ? m.mainTexture->GetNativeTexture() : 0;
        glBindTexture(GL_TEXTURE_2D, tex ? tex : Internal::WhiteTexture());
        glUniform1i(L.lit, m.shader == ShaderType::Lit ? 1 : 0);
        g.Upload(*b.mesh);
        glBindVertexArray(b.mesh->gpu()->vao);
        // The offset counts floats, not instances: a batch with first = 30 starts 30 x
        // INSTANCE_FLOATS into the data.
        g.PointInstances(static_cast<size_t>(b.first) * INSTANCE_FLOATS);
        const DrawItem& first = items_[pass.list.order[b.first]];
        glUniform1i(L.skinned, b.skinned ? 1 : 0);
        if (b.skinned) {
            // The bones come from the batch's first item alone, so a skinned batch must hold a
            // single body; others in it would take the same pose.
            SetBones(L.bones, skinPalette_, first.skinOffset, first.skinCount);
            ++stats_.skinnedDraws;
        }
        // GL wants the start as a byte offset: index 36 becomes 36 x 4 = 144.
        glDrawElementsInstanced(GL_TRIANGLES, sm.indexCount, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(sm.indexStart * sizeof(uint32_t)), b.count);
        ++stats_.drawCalls;
        stats_.instances += b.count;
        if (b.count > 1) ++stats_.instancedBatches;
        // A sub-mesh of 36 indices drawn for 10 instances adds 12 x 10 = 120 triangles.
        stats_.triangles += static_cast<int>(sm.indexCount / 3) * b.count;
    }
}

} // namespace Engine
