/*
 * Draws what blends into a camera's view: transparent lit batches, camera-facing particle quads
 * and sprites. Each pass takes its own list from the CameraPass and draws it in the order given,
 * so the back-to-front sorting between systems or sprites has to be done before the call.
 * Particles are sorted again here inside each system. The particle and sprite passes return at
 * once on an empty list; otherwise they set their own program and blend state, and leave blending
 * on and depth writes off when they return.
 */
#include "engine/render/ForwardRenderer.h"

#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/internal/CanvasGpu.h"
#include "engine/render/internal/ForwardGpu.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

// Everything that blends, back to front: transparent meshes, particles, world-space sprites.

namespace Engine {

using namespace Internal;

// Expects the lit program to be in use already, which is why DrawBlobShadows binds it again before
// it returns.
void ForwardRenderer::DrawTransparentPass(const CameraPass& pass)
{
    DrawLitBatches(pass, pass.list.transparent);
}

// Each particle becomes one record of PARTICLE_FLOATS floats in the shared instance buffer, and
// the camera's right and up axes go to the program as uniforms. Positions, sizes and sorting are
// worked out on the CPU for every call, since the order depends on this camera's eye.
void ForwardRenderer::DrawParticlePass(const CameraPass& pass)
{
    // One instanced draw per system, back to front.
    if (pass.list.particleSystems.empty()) return;
    Gpu& g = *gpu_;
    const CameraView& view = pass.view;
    Vector3 right = view.rotation * Vector3::right(), up = view.rotation * Vector3::up();
    Vector3 eye = view.position;
    glUseProgram(g.particle);
    const Gpu::ParticleLocations& P = g.particleLoc;
    glUniformMatrix4fv(P.viewProj, 1, GL_FALSE, pass.viewProj.m);
    glUniform3f(P.cameraRight, right.x, right.y, right.z);
    glUniform3f(P.cameraUp, up.x, up.y, up.z);
    glUniform3f(P.cameraPos, eye.x, eye.y, eye.z);
    glUniform1i(P.mainTex, 0);
    glUniform1i(P.fogEnabled, RenderSettings::fog ? 1 : 0);
    Color fog = RenderSettings::fogColor;
    glUniform3f(P.fogColor, fog.r, fog.g, fog.b);
    glUniform2f(P.fogRange, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance);
    glEnable(GL_BLEND);
    // With depth writes on, the clear edge of a near particle would hide whatever is drawn behind
    // it later.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(g.quadVao);
    // Made on the first call that gets this far and then kept; it stands in when a system has no
    // material or its material has no texture.
    static const std::shared_ptr<Texture2D> defaultDot = TextureGenerator::SoftCircle();
    for (const ParticleSystem* ps : pass.list.particleSystems) {
        const ParticleSystemSettings& s = ps->settings();
        const Material* m = s.material.get();
        bool additive = m && m->blendMode == BlendMode::Additive;
        // A source of 0.4 with alpha 0.5 over 0.6 gives 0.2 + 0.6 = 0.8 when additive, and 0.2 +
        // 0.3 = 0.5 when alpha blended.
        glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        glUniform1i(P.additive, additive ? 1 : 0);
        Color tint = m ? m->color : Color::white();
        glUniform4f(P.tint, tint.r, tint.g, tint.b, tint.a);
        const Texture* tex = m && m->mainTexture ? m->mainTexture.get() : defaultDot.get();
        glBindTexture(GL_TEXTURE_2D, tex->GetNativeTexture());

        const Matrix4x4& world = ps->transform()->localToWorldMatrix();
        bool local = s.simulationSpace == ParticleSimulationSpace::Local;
        Vector3 sc = world.lossyScale();
        // A particle has a single size, so a stretched transform counts by its largest axis: scale
        // (1, 2, 1) turns size 0.5 into 1. World-space particles ignore the transform, both here
        // and for their position.
        float scale = local ? std::max({sc.x, sc.y, sc.z}) : 1.0f;
        const auto& particles = ps->simulation().particles();
        std::vector<int> idx(particles.size());
        std::vector<float> depthKey(particles.size());
        g.instanceData.clear();
        for (size_t i = 0; i < particles.size(); ++i) {
            idx[i] = static_cast<int>(i);
            Vector3 p = local ? world.MultiplyPoint3x4(particles[i].position) : particles[i].position;
            // The squared distance sorts the same way as the distance and saves a square root.
            depthKey[i] = (p - eye).sqrMagnitude();
        }
        // Adding light gives the same sum in any order, so additive systems skip the sort and idx
        // keeps the simulation's order.
        if (!additive) {
            std::sort(idx.begin(), idx.end(), [&](int a, int b) { return depthKey[a] > depthKey[b]; });
        }
        for (int i : idx) {
            const Particle& p = particles[i];
            Vector3 pos = local ? world.MultiplyPoint3x4(p.position) : p.position;
            // Three groups of four floats: position and size, rotation in radians with three
            // unused slots, then colour. The byte offsets 0, 16 and 32 in the attribute pointers
            // below depend on this layout.
            const float inst[PARTICLE_FLOATS] = {
                pos.x,     pos.y,     pos.z,     p.size * scale, p.rotation * Mathf::Deg2Rad, 0, 0, 0,
                p.color.r, p.color.g, p.color.b, p.color.a};
            g.instanceData.insert(g.instanceData.end(), inst, inst + PARTICLE_FLOATS);
        }
        // Comes before the pointers because glVertexAttribPointer records the buffer bound to
        // GL_ARRAY_BUFFER at the time of the call.
        g.UploadInstances();
        const GLsizei stride = PARTICLE_FLOATS * sizeof(float);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(32));
        // Six 16-bit indices make the two triangles of the quad, repeated once for each particle.
        glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(particles.size()));
        ++stats_.drawCalls;
        stats_.particles += static_cast<int>(particles.size());
    }
}

void ForwardRenderer::DrawSpritePass(const CameraPass& pass)
{
    // Corners are placed on the CPU (a handful of markers a frame); runs that share a texture and a depth
    // mode take one draw call, in the list's order.
    if (pass.list.sprites.empty()) return;
    Gpu& g = *gpu_;
    glUseProgram(g.sprite);
    glUniformMatrix4fv(g.spriteViewProj, 1, GL_FALSE, pass.viewProj.m);
    glUniform1i(g.spriteMainTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(g.spriteVao);
    // flush uploads through this binding, so nothing in the loop below may bind another array
    // buffer.
    glBindBuffer(GL_ARRAY_BUFFER, g.spriteVertices);

    std::vector<SpriteVertex> vertices;
    // Draws the pending run and empties the list. glBufferData replaces the buffer's whole
    // contents, so each run starts at vertex 0.
    auto flush = [&](uint32_t texture, bool depthTest) {
        if (vertices.empty()) return;
        if (depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(SpriteVertex), vertices.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        ++stats_.drawCalls;
        vertices.clear();
    };
    uint32_t runTexture = 0;
    bool runDepth = true;
    for (const SpriteRenderer* sr : pass.list.sprites) {
        const Texture* tex = sr->sprite ? sr->sprite->PreparedTexture() : nullptr;
        // A renderer without a usable texture is still drawn, on plain white.
        uint32_t texture = tex ? tex->GetNativeTexture() : Internal::WhiteTexture();
        // Only neighbours are joined: textures A, A, B, A take three draws, because moving the
        // last A forward would break the back-to-front order.
        if (!vertices.empty() && (texture != runTexture || sr->depthTest != runDepth))
            flush(runTexture, runDepth);
        runTexture = texture;
        runDepth = sr->depthTest;
        Vector3 corners[4];
        sr->GetWorldCorners(pass.view, corners);
        Rect uv = sr->uvRect();
        const Vector2 uvs[4] = {{uv.x, uv.y},
                                {uv.x + uv.width, uv.y},
                                {uv.x + uv.width, uv.y + uv.height},
                                {uv.x, uv.y + uv.height}};
        const Color c = sr->color;
        // Splits the quad along the diagonal from corner 0 to corner 2; there is no index buffer,
        // so those two corners are stored twice.
        for (int k : {0, 1, 2, 0, 2, 3}) {
            SpriteVertex v{{corners[k].x, corners[k].y, corners[k].z},
                           {uvs[k].x, uvs[k].y},
                           {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}};
            vertices.push_back(v);
        }
        ++stats_.sprites;
    }
    // The loop flushes only when the texture or depth mode changes, so the last run is still
    // waiting here.
    flush(runTexture, runDepth);
    // The last run may have switched the depth test off.
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

} // namespace Engine
