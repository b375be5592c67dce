/*
 * Turns sorted draw items into batches and per-instance floats, and makes, refreshes and frees the
 * GL objects that drawing needs. Init comes first, because it builds the programs and the instance
 * buffer that later calls use. KeyLess gives the order in which Group finds its runs;
 * AppendInstance packs the floats, UploadInstances sends them, and PointInstances aims a mesh's
 * vertex array at one batch's share. GL names are stamped with the device generation, so names
 * from a lost context are neither drawn with nor deleted. Upload and the two Ensure methods return
 * early when what they hold still fits, so they can be called before each use.
 */
#include "engine/render/internal/ForwardGpu.h"

#include "engine/base/Log.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/internal/ShaderSources.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <string>

namespace Engine {

namespace SS = Internal::ShaderSources;
using namespace Internal;

namespace {
// The vector is slightly longer than 1 (about 1.006), so CurrentLight normalises it before use.
// Negative y makes the light shine downwards.
const Vector3 DEFAULT_LIGHT_DIRECTION = Vector3(0.35f, -0.8f, 0.5f);
} // namespace

namespace Internal {

// Returns a reference to the pointer itself, so a caller can set or clear it as well as read it.
// It is null until someone sets it, and it owns nothing.
ForwardRenderer::Gpu*& ActiveGpu()
{
    static ForwardRenderer::Gpu* gpu = nullptr;
    return gpu;
}

// Orders by creation number, not by address, so the same scene sorts the same way in each run.
// Material is compared first, which keeps items of one material together. Equal keys give false
// both ways, as std::sort demands. Where two keys differ in material or mesh, neither side's
// pointer may be null, as both are followed.
bool KeyLess(const BatchKey& a, const BatchKey& b)
{
    if (a.material != b.material)
        return a.material->creationOrder.value() < b.material->creationOrder.value();
    if (a.mesh != b.mesh) return a.mesh->creationOrder.value() < b.mesh->creationOrder.value();
    return a.subMesh < b.subMesh;
}

// Groups consecutive items (in `order`, from `begin`) with equal keys into batches.
void Group(const std::vector<DrawItem>& items, std::vector<int>& order, size_t begin, bool instancing,
           std::vector<DrawBatch>& out)
{
    // Only neighbours are compared, so `order` must already be sorted by key from `begin` on. With
    // unskinned keys A, A, B from position 0 and instancing on, the batches are first 0 count 2,
    // then first 2 count 1. If `begin` is at or past the end, nothing is added.
    size_t i = begin;
    while (i < order.size()) {
        const DrawItem& first = items[order[i]];
        DrawBatch b;
        b.mesh = first.mesh;
        b.subMesh = first.subMesh;
        b.material = first.material;
        // An index into `order`, not into `items`; a reader of the batch has to go through `order`
        // to reach the item.
        b.first = static_cast<int>(i);
        b.skinned = first.skinOffset >= 0;
        size_t j = i + 1;
        // A skinned item stays a batch of one, because its bones go into uniforms (SetBones),
        // which hold one pose per draw call. Without instancing each item becomes its own batch
        // too.
        if (instancing && !b.skinned) {
            while (j < order.size() && items[order[j]].skinOffset < 0 &&
                   KeyOf(items[order[j]]) == KeyOf(first))
                ++j;
        }
        b.count = static_cast<int>(j - i);
        out.push_back(b);
        i = j;
    }
}

LightState CurrentLight()
{
    LightState s{DEFAULT_LIGHT_DIRECTION.normalized(), Color(1.0f, 0.96f, 0.88f) * 0.85f, true, 0.75f};
    if (Light* l = Light::main()) {
        s.direction = l->transform()->forward().normalized();
        s.color = l->color * l->intensity;
        s.shadows = l->shadows;
        // Only the strength is limited to 0..1; colour times intensity may go above 1.
        s.strength = Mathf::Clamp01(l->shadowStrength);
    }
    return s;
}

// Adds 28 floats for one item: 16 of matrix, 4 of colour, 4 of parameters (the last two are
// padding) and 4 of emission. PointInstances reads the same layout at bytes 0, 64, 80 and 96, so a
// change here needs the same change there, and INSTANCE_FLOATS has to stay 28.
void AppendInstance(std::vector<float>& data, const DrawItem& item)
{
    data.insert(data.end(), item.model.m, item.model.m + 16);
    const float rest[12] = {item.color.r,
                            item.color.g,
                            item.color.b,
                            item.color.a,
                            item.grayscale,
                            item.glossiness,
                            0,
                            0,
                            item.emission.r,
                            item.emission.g,
                            item.emission.b,
                            0};
    data.insert(data.end(), rest, rest + 12);
}

// Sends the top three rows of each matrix as three vec4, leaving out the fourth row, which is
// constant for an affine transform. glUniform4fv writes to the program in use, so the program that
// `location` came from must be bound. The palette must hold `offset` + `count` matrices, as the
// range is not checked.
void SetBones(GLint location, const std::vector<Matrix4x4>& palette, int offset, int count)
{
    float rows[Mesh::MAX_BONES * 12];
    // Keeps the writes inside the fixed array; bones past MAX_BONES are not sent.
    count = std::min(count, Mesh::MAX_BONES);
    for (int i = 0; i < count; ++i) {
        const Matrix4x4& m = palette[offset + i];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                rows[i * 12 + r * 4 + c] = m(r, c);
    }
    // With no bones the call is left out and the uniform keeps its earlier values.
    if (count > 0) glUniform4fv(location, count * 3, rows);
}

} // namespace Internal

void ForwardRenderer::Gpu::Release()
{
    // Makes a second call do nothing, and also a call before Init has made anything.
    if (!ok) return;
    ok = false;
    // After a context loss the old names mean nothing, and a new context may have given the same
    // numbers to other objects, which deleting here would destroy.
    if (!Internal::GLDevice::available() || generation != Internal::GLDevice::generation()) return;
    for (GLuint p : {lit, depth, particle, canvas, sprite})
        if (p) glDeleteProgram(p);
    GLuint buffers[] = {instanceBuffer, quadVertices, quadIndices, canvasVertices, spriteVertices};
    // GL ignores the name 0 in these delete calls, so the arrays need no check for each entry.
    glDeleteBuffers(5, buffers);
    GLuint vaos[] = {quadVao, canvasVao, spriteVao};
    glDeleteVertexArrays(3, vaos);
    ReleaseShadow();
    ReleaseTargets();
}

void ForwardRenderer::Gpu::ReleaseShadow()
{
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    shadowFbo = shadowTexture = 0;
    // Size 0 and framebuffer 0 make the next EnsureShadow build a new map instead of taking the
    // early return.
    shadowSize = 0;
}

void ForwardRenderer::Gpu::ReleaseTargets()
{
    GLuint fbos[] = {msaaFbo, resolveFbo};
    glDeleteFramebuffers(2, fbos);
    GLuint rbs[] = {msaaColor, msaaDepth, resolveDepth};
    glDeleteRenderbuffers(3, rbs);
    if (resolveColor) glDeleteTextures(1, &resolveColor);
    // The names are zeroed so that a second release deletes nothing and EnsureTargets sees that no
    // target exists.
    msaaFbo = msaaColor = msaaDepth = resolveFbo = resolveColor = resolveDepth = 0;
    targetWidth = targetHeight = 0;
}

// Serves both the lit and the depth program, which share a vertex shader but not a fragment
// shader. A uniform that a program lacks gets location -1, and GL silently ignores writes to -1,
// so one struct fits both.
void ForwardRenderer::Gpu::LitLocationsOf(GLuint p, LitLocations& l)
{
    l.viewProj = glGetUniformLocation(p, "u_ViewProj");
    l.lightViewProj = glGetUniformLocation(p, "u_LightViewProj");
    l.skinned = glGetUniformLocation(p, "u_Skinned");
    l.bones = glGetUniformLocation(p, "u_Bones");
    l.mainTex = glGetUniformLocation(p, "u_MainTex");
    l.shadowMap = glGetUniformLocation(p, "u_ShadowMap");
    l.lit = glGetUniformLocation(p, "u_Lit");
    l.shadowEnabled = glGetUniformLocation(p, "u_ShadowEnabled");
    l.shadowTexel = glGetUniformLocation(p, "u_ShadowTexel");
    l.shadowStrength = glGetUniformLocation(p, "u_ShadowStrength");
    l.lightDir = glGetUniformLocation(p, "u_LightDir");
    l.lightColor = glGetUniformLocation(p, "u_LightColor");
    l.ambientSky = glGetUniformLocation(p, "u_AmbientSky");
    l.ambientGround = glGetUniformLocation(p, "u_AmbientGround");
    l.cameraPos = glGetUniformLocation(p, "u_CameraPos");
    l.fogEnabled = glGetUniformLocation(p, "u_FogEnabled");
    l.fogColor = glGetUniformLocation(p, "u_FogColor");
    l.fogRange = glGetUniformLocation(p, "u_FogRange");
}

bool ForwardRenderer::Gpu::Init()
{
    // Stamped before anything is made, because Release compares it with the device's generation
    // before deleting.
    generation = Internal::GLDevice::generation();
    lit = Internal::GLDevice::CompileProgram("Lit", SS::LIT_VERTEX, SS::LIT_FRAGMENT);
    depth = Internal::GLDevice::CompileProgram("ShadowDepth", SS::LIT_VERTEX, SS::DEPTH_FRAGMENT);
    particle = Internal::GLDevice::CompileProgram("Particles", SS::PARTICLE_VERTEX, SS::PARTICLE_FRAGMENT);
    canvas = Internal::GLDevice::CompileProgram("Canvas", SS::CANVAS_VERTEX, SS::CANVAS_FRAGMENT);
    sprite = Internal::GLDevice::CompileProgram("Sprite", SS::SPRITE_VERTEX, SS::SPRITE_FRAGMENT);
    ok = true; // so that Release frees what was made
    // A program that failed to compile is 0. One failure gives up the whole set, so drawing never
    // has to check for a single missing program.
    if (!lit || !depth || !particle || !canvas || !sprite) {
        Release();
        return false;
    }
    LitLocationsOf(lit, litLoc);
    LitLocationsOf(depth, depthLoc);
    particleLoc.viewProj = glGetUniformLocation(particle, "u_ViewProj");
    particleLoc.cameraRight = glGetUniformLocation(particle, "u_CameraRight");
    particleLoc.cameraUp = glGetUniformLocation(particle, "u_CameraUp");
    particleLoc.mainTex = glGetUniformLocation(particle, "u_MainTex");
    particleLoc.tint = glGetUniformLocation(particle, "u_Tint");
    particleLoc.cameraPos = glGetUniformLocation(particle, "u_CameraPos");
    particleLoc.fogEnabled = glGetUniformLocation(particle, "u_FogEnabled");
    particleLoc.fogColor = glGetUniformLocation(particle, "u_FogColor");
    particleLoc.fogRange = glGetUniformLocation(particle, "u_FogRange");
    particleLoc.additive = glGetUniformLocation(particle, "u_Additive");
    canvasScreenSize = glGetUniformLocation(canvas, "u_ScreenSize");
    canvasMainTex = glGetUniformLocation(canvas, "u_MainTex");
    spriteViewProj = glGetUniformLocation(sprite, "u_ViewProj");
    spriteMainTex = glGetUniformLocation(sprite, "u_MainTex");

    glGenBuffers(1, &instanceBuffer);

    // Unit quad for particles: corners -0.5..0.5, uv 0..1.
    const float quad[] = {-0.5f, -0.5f, 0, 0, 0, 0.5f,  -0.5f, 0, 1, 0,
                          0.5f,  0.5f,  0, 1, 1, -0.5f, 0.5f,  0, 0, 1};
    // Two triangles share the diagonal from corner 0 to corner 2. Each vertex is 5 floats, hence
    // the stride of 20 bytes with the uv at byte 12.
    const uint16_t quadIdx[] = {0, 1, 2, 0, 2, 3};
    glGenVertexArrays(1, &quadVao);
    glBindVertexArray(quadVao);
    glGenBuffers(1, &quadVertices);
    glBindBuffer(GL_ARRAY_BUFFER, quadVertices);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(SS::POSITION);
    glVertexAttribPointer(SS::POSITION, 3, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(SS::UV);
    glVertexAttribPointer(SS::UV, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(12));
    glGenBuffers(1, &quadIndices);
    // The index buffer binding is stored in the bound vertex array, so quadVao must still be bound
    // here.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quadIdx, quadIdx, GL_STATIC_DRAW);
    // Divisor 1 moves these inputs on once per instance instead of once per vertex. They get no
    // pointer here, so one has to be set with quadVao bound before a draw.
    for (int a : {6, 7, 10}) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }

    glGenVertexArrays(1, &canvasVao);
    glBindVertexArray(canvasVao);
    glGenBuffers(1, &canvasVertices);
    glBindBuffer(GL_ARRAY_BUFFER, canvasVertices);
    // The offsets below are written out by hand: two floats at 0, two floats at 8, four bytes at
    // 16 and one float at 20. CanvasBatch::Vertex has to keep exactly this layout.
    const GLsizei stride = sizeof(CanvasBatch::Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));

    glGenVertexArrays(1, &spriteVao);
    glBindVertexArray(spriteVao);
    glGenBuffers(1, &spriteVertices);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVertices);
    const GLsizei spriteStride = sizeof(SpriteVertex);
    glEnableVertexAttribArray(SS::POSITION);
    glVertexAttribPointer(SS::POSITION, 3, GL_FLOAT, GL_FALSE, spriteStride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(SS::UV);
    glVertexAttribPointer(SS::UV, 2, GL_FLOAT, GL_FALSE, spriteStride, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(SS::COLOR);
    // Normalised bytes: 255 reaches the shader as 1.0. The offset 20 follows three position floats
    // and two uv floats, so SpriteVertex must keep that order.
    glVertexAttribPointer(SS::COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, spriteStride, reinterpret_cast<void*>(20));
    // Unbinding keeps later buffer and attribute calls from changing spriteVao by accident.
    glBindVertexArray(0);

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    this->maxSamples = std::min(maxSamples, MAX_SAMPLES);
    // One sample is no anti-aliasing, so a limit of 0 or 1 is stored as 0, the value that means
    // off.
    if (this->maxSamples < 2) this->maxSamples = 0;
    return !Internal::GLDevice::CheckError("renderer set-up");
}

// Keeps the current map when the size matches and otherwise replaces it. A rebuild leaves
// framebuffer 0 bound while the early return leaves the binding alone, so the caller must bind the
// target it wants afterwards.
bool ForwardRenderer::Gpu::EnsureShadow(int size)
{
    if (shadowSize == size && shadowFbo) return true;
    ReleaseShadow();
    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With a compare mode set, a shadow sampler returns the result of the depth test instead of
    // the depth. LEQUAL passes where the reference is no farther than the stored depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    GLenum none = GL_NONE;
    // The framebuffer has depth only, so colour output is switched off; desktop GL 3.3 may
    // otherwise call it incomplete. The array form is used because OpenGL ES has no glDrawBuffer.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Error("[Render]: shadow map is not usable; drawing without shadows");
        ReleaseShadow();
        return false;
    }
    // Recorded only after success, so a failed attempt is not mistaken for a finished map and the
    // next call tries again.
    shadowSize = size;
    return true;
}

// Builds a single-sample target and, when samples are wanted, a multisampled one beside it. Asking
// for 8 samples where maxSamples is 4 gives 4; asking for 1 gives 0. Failing to get multisampling
// is not an error: the call still returns true with `samples` at 0.
bool ForwardRenderer::Gpu::EnsureTargets(int w, int h, int wantSamples)
{
    int want = samplesFailed ? 0 : std::min(wantSamples, maxSamples);
    if (want < 2) want = 0;
    // Compares the request after clamping, so asking for 8 again when 4 is the limit does not
    // rebuild each time. The resolveFbo check stops a 0 x 0 request from matching the zeros left
    // by ReleaseTargets.
    if (w == targetWidth && h == targetHeight && want == samples && resolveFbo) return true;
    ReleaseTargets();
    samples = want;
    glGenTextures(1, &resolveColor);
    glBindTexture(GL_TEXTURE_2D, resolveColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
    // This target needs its own depth buffer because the scene is drawn directly into it when
    // there is no multisampling.
    glGenRenderbuffers(1, &resolveDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth);
    bool ok2 = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok2 && samples > 0) {
        glGenFramebuffers(1, &msaaFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
        glGenRenderbuffers(1, &msaaColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
        glGenRenderbuffers(1, &msaaDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Without multisampling the frame is drawn straight into the resolve target.
            glDeleteFramebuffers(1, &msaaFbo);
            GLuint rbs[] = {msaaColor, msaaDepth};
            glDeleteRenderbuffers(2, rbs);
            msaaFbo = msaaColor = msaaDepth = 0;
            samples = 0;
            // Remembered so that the next call also wants 0 samples, matches `samples` and takes
            // the early return. Otherwise each call would rebuild the targets and fail again.
            samplesFailed = true;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok2) {
        Log::Error("[Render]: the frame target " + std::to_string(w) + "x" + std::to_string(h) +
                   " is not usable");
        ReleaseTargets();
        return false;
    }
    targetWidth = w;
    targetHeight = h;
    return true;
}

// Three cases: an unchanged mesh returns at once, a changed one refills its existing buffers, and
// one without objects from this context gets new ones. A refill sends the whole mesh, however
// small the change.
void ForwardRenderer::Gpu::Upload(const Mesh& mesh)
{
    Internal::GpuMesh* g = mesh.gpu();
    if (g && g->generation == Internal::GLDevice::generation() && g->version == mesh.version()) return;
    if (!g || g->generation != Internal::GLDevice::generation()) {
        auto fresh = std::make_unique<Internal::GpuMesh>();
        fresh->generation = Internal::GLDevice::generation();
        glGenVertexArrays(1, &fresh->vao);
        glGenBuffers(1, &fresh->vertexBuffer);
        glGenBuffers(1, &fresh->indexBuffer);
        // The plain pointer is taken before the move, which leaves `fresh` empty; the mesh owns
        // the object from then on.
        g = fresh.get();
        mesh.SetGpu(std::move(fresh));
    }
    std::vector<GpuVertex> vertices(mesh.vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        GpuVertex& v = vertices[i];
        const Vector3& p = mesh.vertices[i];
        // Attribute arrays may be shorter than the vertex array or empty. Vertices beyond their
        // end get a default: normal up, uv zero, colour white and a default bone weight.
        Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
        Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2();
        Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
        v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
        v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
        v.uv[0] = uv.x, v.uv[1] = uv.y;
        v.color[0] = Byte(c.r), v.color[1] = Byte(c.g), v.color[2] = Byte(c.b), v.color[3] = Byte(c.a);
        BoneWeight w = i < mesh.boneWeights.size() ? mesh.boneWeights[i] : BoneWeight();
        for (int k = 0; k < 4; ++k) {
            v.bones[k] = w.boneIndex[k];
            v.weights[k] = w.weight[k];
        }
    }
    glBindVertexArray(g->vao);
    glBindBuffer(GL_ARRAY_BUFFER, g->vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(GpuVertex), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->indexBuffer);
    // Indices are 32-bit and all submeshes share this one buffer, so draws must use
    // GL_UNSIGNED_INT and a byte offset of 4 times the first index.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.size() * sizeof(uint32_t), mesh.indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(SS::POSITION);
    glVertexAttribPointer(SS::POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(SS::NORMAL);
    glVertexAttribPointer(SS::NORMAL, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(SS::UV);
    glVertexAttribPointer(SS::UV, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
    glEnableVertexAttribArray(SS::COLOR);
    glVertexAttribPointer(SS::COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, color)));
    glEnableVertexAttribArray(SS::BONE_INDICES);
    // Not normalised, so bone 7 reaches the shader as 7.0 and not 7/255. One byte per index limits
    // bone numbers to 255.
    glVertexAttribPointer(SS::BONE_INDICES, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, bones)));
    glEnableVertexAttribArray(SS::BONE_WEIGHTS);
    glVertexAttribPointer(SS::BONE_WEIGHTS, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, weights)));
    // Only switches the per-instance inputs on. Their addresses change with each batch, so
    // PointInstances must run with this vertex array bound before it is drawn.
    for (int a = SS::INSTANCE_MODEL; a <= SS::INSTANCE_EMISSION; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    // Set last, once the buffers hold the new data; until the mesh's version changes, later calls
    // return early.
    g->version = mesh.version();
}

// Points the instance attributes of the bound VAO at `offset` floats into the instance buffer.
void ForwardRenderer::Gpu::PointInstances(size_t offsetFloats)
{
    // glVertexAttribPointer records the buffer bound at that moment, so this has to come before
    // the pointer calls.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const GLsizei stride = INSTANCE_FLOATS * sizeof(float);
    // Moving the pointers stands in for a base instance argument, which neither GL 3.3 nor ES 3.0
    // offers. With 28 floats per instance, a batch starting at instance 3 has offset 84 floats, or
    // 336 bytes, and its emission starts at 336 + 96 = 432.
    const size_t base = offsetFloats * sizeof(float);
    for (int c = 0; c < 4; ++c) {
        // A matrix input takes four consecutive locations of one vec4 each, 16 bytes apart.
        glVertexAttribPointer(SS::INSTANCE_MODEL + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + c * 16));
    }
    glVertexAttribPointer(SS::INSTANCE_COLOR, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + 64));
    glVertexAttribPointer(SS::INSTANCE_PARAMS, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + 80));
    glVertexAttribPointer(SS::INSTANCE_EMISSION, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + 96));
}

// Replaces the whole buffer, so all instances must be appended before this runs, and it must run
// before the draws that read them. The buffer name stays the same, so pointers already set remain
// attached to it. Giving it new storage lets the driver avoid waiting for draws that still read
// the old contents.
void ForwardRenderer::Gpu::UploadInstances()
{
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, instanceData.size() * sizeof(float), instanceData.data(), GL_STREAM_DRAW);
}

} // namespace Engine
