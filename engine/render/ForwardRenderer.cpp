#include "engine/render/ForwardRenderer.h"

#include "engine/base/Log.h"
#include "engine/content/LazyContent.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraMath.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Window.h"
#include "engine/render/internal/CanvasGpu.h"
#include "engine/render/internal/GpuResources.h"
#include "engine/render/internal/ShaderSources.h"
#include "engine/scene/GameObject.h"

#include <epoxy/gl.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_easy_font.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace Engine {

namespace SS = Internal::ShaderSources;

namespace {
ForwardRenderer* installed = nullptr;
ForwardRenderer::Gpu* activeGpu = nullptr; // the GPU state the canvas draws with

constexpr int INSTANCE_FLOATS = 28; // model (16), colour (4), params (4), emission (4)
constexpr int PARTICLE_FLOATS = 12; // centre and size (4), rotation (4), colour (4)
constexpr int MAX_SAMPLES = 4;

const Vector3 DEFAULT_LIGHT_DIRECTION = Vector3(0.35f, -0.8f, 0.5f);

struct GpuVertex
{
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
    uint8_t bones[4];
    float weights[4];
};

uint8_t Byte(float v)
{
    return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f));
}

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct SpriteVertex
{
    float position[3];
    float uv[2];
    uint8_t color[4];
};

struct BatchKey
{
    const Material* material;
    const Mesh* mesh;
    int subMesh;
    bool operator==(const BatchKey&) const = default;
};

BatchKey KeyOf(const DrawItem& item)
{
    return {item.material, item.mesh, item.subMesh};
}

// By creation, not by address: the same scene draws in the same order in every run.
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
    size_t i = begin;
    while (i < order.size()) {
        const DrawItem& first = items[order[i]];
        DrawBatch b;
        b.mesh = first.mesh;
        b.subMesh = first.subMesh;
        b.material = first.material;
        b.first = static_cast<int>(i);
        b.skinned = first.skinOffset >= 0;
        size_t j = i + 1;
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
} // namespace

// ---------------------------------------------------------------------------------------------------------
// GPU state

struct ForwardRenderer::Gpu
{
    uint32_t generation = 0;
    bool ok = false;

    GLuint lit = 0, depth = 0, particle = 0, canvas = 0, sprite = 0;
    struct LitLocations
    {
        GLint viewProj, lightViewProj, skinned, bones, mainTex, shadowMap, lit, shadowEnabled, shadowTexel,
            shadowStrength, lightDir, lightColor, ambientSky, ambientGround, cameraPos, fogEnabled, fogColor,
            fogRange;
    } litLoc{}, depthLoc{};
    struct ParticleLocations
    {
        GLint viewProj, cameraRight, cameraUp, mainTex, tint, cameraPos, fogEnabled, fogColor, fogRange,
            additive;
    } particleLoc{};
    GLint canvasScreenSize = -1, canvasMainTex = -1;
    GLint spriteViewProj = -1, spriteMainTex = -1;

    GLuint instanceBuffer = 0;
    GLuint quadVao = 0, quadVertices = 0, quadIndices = 0;
    GLuint canvasVao = 0, canvasVertices = 0;
    GLuint spriteVao = 0, spriteVertices = 0;

    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 0;

    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    GLuint resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
    int targetWidth = 0, targetHeight = 0, samples = 0;
    bool frameDrawn = false;

    std::vector<float> instanceData;

    ~Gpu() { Release(); }

    void Release()
    {
        if (!ok) return;
        ok = false;
        if (!Internal::GLDevice::available() || generation != Internal::GLDevice::generation()) return;
        for (GLuint p : {lit, depth, particle, canvas, sprite})
            if (p) glDeleteProgram(p);
        GLuint buffers[] = {instanceBuffer, quadVertices, quadIndices, canvasVertices, spriteVertices};
        glDeleteBuffers(5, buffers);
        GLuint vaos[] = {quadVao, canvasVao, spriteVao};
        glDeleteVertexArrays(3, vaos);
        ReleaseShadow();
        ReleaseTargets();
    }

    void ReleaseShadow()
    {
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTexture) glDeleteTextures(1, &shadowTexture);
        shadowFbo = shadowTexture = 0;
        shadowSize = 0;
    }

    void ReleaseTargets()
    {
        GLuint fbos[] = {msaaFbo, resolveFbo};
        glDeleteFramebuffers(2, fbos);
        GLuint rbs[] = {msaaColor, msaaDepth, resolveDepth};
        glDeleteRenderbuffers(3, rbs);
        if (resolveColor) glDeleteTextures(1, &resolveColor);
        msaaFbo = msaaColor = msaaDepth = resolveFbo = resolveColor = resolveDepth = 0;
        targetWidth = targetHeight = 0;
    }

    static void LitLocationsOf(GLuint p, LitLocations& l)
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

    bool Init()
    {
        generation = Internal::GLDevice::generation();
        lit = Internal::GLDevice::CompileProgram("Lit", SS::LIT_VERTEX, SS::LIT_FRAGMENT);
        depth = Internal::GLDevice::CompileProgram("ShadowDepth", SS::LIT_VERTEX, SS::DEPTH_FRAGMENT);
        particle =
            Internal::GLDevice::CompileProgram("Particles", SS::PARTICLE_VERTEX, SS::PARTICLE_FRAGMENT);
        canvas = Internal::GLDevice::CompileProgram("Canvas", SS::CANVAS_VERTEX, SS::CANVAS_FRAGMENT);
        sprite = Internal::GLDevice::CompileProgram("Sprite", SS::SPRITE_VERTEX, SS::SPRITE_FRAGMENT);
        ok = true; // so that Release frees what was made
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
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quadIdx, quadIdx, GL_STATIC_DRAW);
        for (int a : {6, 7, 10}) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }

        glGenVertexArrays(1, &canvasVao);
        glBindVertexArray(canvasVao);
        glGenBuffers(1, &canvasVertices);
        glBindBuffer(GL_ARRAY_BUFFER, canvasVertices);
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
        glVertexAttribPointer(SS::COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, spriteStride,
                              reinterpret_cast<void*>(20));
        glBindVertexArray(0);

        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples = std::min(maxSamples, MAX_SAMPLES);
        if (samples < 2) samples = 0;
        return !Internal::GLDevice::CheckError("renderer set-up");
    }

    bool EnsureShadow(int size)
    {
        if (shadowSize == size && shadowFbo) return true;
        ReleaseShadow();
        glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            Log::Error("[Render]: shadow map is not usable; drawing without shadows");
            ReleaseShadow();
            return false;
        }
        shadowSize = size;
        return true;
    }

    bool EnsureTargets(int w, int h)
    {
        if (w == targetWidth && h == targetHeight && resolveFbo) return true;
        ReleaseTargets();
        glGenTextures(1, &resolveColor);
        glBindTexture(GL_TEXTURE_2D, resolveColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenFramebuffers(1, &resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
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

    GLuint screenFbo() const { return msaaFbo ? msaaFbo : resolveFbo; }

    void Upload(const Mesh& mesh)
    {
        Internal::GpuMesh* g = mesh.gpu();
        if (g && g->generation == Internal::GLDevice::generation() && g->version == mesh.version()) return;
        if (!g || g->generation != Internal::GLDevice::generation()) {
            auto fresh = std::make_unique<Internal::GpuMesh>();
            fresh->generation = Internal::GLDevice::generation();
            glGenVertexArrays(1, &fresh->vao);
            glGenBuffers(1, &fresh->vertexBuffer);
            glGenBuffers(1, &fresh->indexBuffer);
            g = fresh.get();
            mesh.SetGpu(std::move(fresh));
        }
        std::vector<GpuVertex> vertices(mesh.vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            GpuVertex& v = vertices[i];
            const Vector3& p = mesh.vertices[i];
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
        glVertexAttribPointer(SS::BONE_INDICES, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(GpuVertex, bones)));
        glEnableVertexAttribArray(SS::BONE_WEIGHTS);
        glVertexAttribPointer(SS::BONE_WEIGHTS, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(GpuVertex, weights)));
        for (int a = SS::INSTANCE_MODEL; a <= SS::INSTANCE_EMISSION; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        g->version = mesh.version();
    }

    // Points the instance attributes of the bound VAO at `offset` floats into the instance buffer.
    void PointInstances(size_t offsetFloats)
    {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const GLsizei stride = INSTANCE_FLOATS * sizeof(float);
        const size_t base = offsetFloats * sizeof(float);
        for (int c = 0; c < 4; ++c) {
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

    void UploadInstances()
    {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, instanceData.size() * sizeof(float), instanceData.data(),
                     GL_STREAM_DRAW);
    }
};

// ---------------------------------------------------------------------------------------------------------
// Installation

ForwardRenderer* ForwardRenderer::Install()
{
    if (installed) return installed;
    installed = new ForwardRenderer();
    Application::AddSystem(installed, SYSTEM_ORDER);
    if (Window::current()) Application::headless = false;
    return installed;
}

void ForwardRenderer::Uninstall()
{
    if (!installed) return;
    Application::RemoveSystem(installed);
    delete installed;
    installed = nullptr;
}

ForwardRenderer* ForwardRenderer::instance()
{
    return installed;
}

namespace {
ForwardRenderer::CanvasDraw& CanvasHook()
{
    static ForwardRenderer::CanvasDraw hook;
    return hook;
}
} // namespace

void ForwardRenderer::SetCanvasDraw(CanvasDraw draw)
{
    CanvasHook() = std::move(draw);
}
const ForwardRenderer::CanvasDraw& ForwardRenderer::canvasDraw()
{
    return CanvasHook();
}

namespace {
// SUDSFIRE_GL_CHECKS=1 (or 0) overrides the build's choice, to hunt a GL error in a release build.
bool FrameChecksByDefault()
{
    if (const char* v = std::getenv("SUDSFIRE_GL_CHECKS"); v && *v) return std::string_view(v) != "0";
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}
} // namespace

bool ForwardRenderer::checkErrorsEveryFrame = FrameChecksByDefault();

ForwardRenderer::ForwardRenderer() : gpu_(std::make_unique<Gpu>()) {}

ForwardRenderer::~ForwardRenderer()
{
    if (activeGpu == gpu_.get()) activeGpu = nullptr;
}

void ForwardRenderer::OnRender()
{
    RenderFrame(true);
    // After the frame is shown: start-up's put-off pictures and sounds get made behind the loading screen,
    // so the store's first page and the first shot find them ready.
    LazyContent::MakeSome(WARM_UP_SECONDS);
}

// ---------------------------------------------------------------------------------------------------------
// Gathering, culling, grouping (no GPU)

void ForwardRenderer::CollectItems()
{
    items_.clear();
    skinPalette_.clear();
    std::vector<Matrix4x4> skin;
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
                skinOffset = static_cast<int>(skinPalette_.size());
                skinCount = static_cast<int>(skin.size());
                skinPalette_.insert(skinPalette_.end(), skin.begin(), skin.end());
                model = Matrix4x4::identity();
            }
        }
        if (!mesh || mesh->vertices.empty() || r->sharedMaterials.empty()) continue;
        Bounds bounds = r->bounds();
        const MaterialPropertyBlock& block = r->propertyBlock();
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            const Material* m = r->sharedMaterials[std::min<size_t>(s, r->sharedMaterials.size() - 1)].get();
            if (!m) continue;
            DrawItem item;
            item.mesh = mesh;
            item.subMesh = s;
            item.material = m;
            item.renderer = r;
            item.model = model;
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
            item.worldBounds = bounds;
            item.layer = r->gameObject()->layer();
            item.castShadows = r->castShadows && !m->isTransparent();
            item.skinOffset = skinOffset;
            item.skinCount = skinCount;
            items_.push_back(item);
        }
    }
}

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

    std::vector<int> transparent;
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const DrawItem& item = items_[i];
        if (!(camera.cullingMask & (1 << item.layer)) || !frustum.Intersects(item.worldBounds)) {
            ++out.culled;
            continue;
        }
        item.renderer->isVisible_ = true;
        (item.material->isTransparent() ? transparent : out.order).push_back(i);
    }
    // Opaque: sorted by material and mesh so equal pairs sit together and draw instanced.
    std::stable_sort(out.order.begin(), out.order.end(), [&](int a, int b) {
        bool sa = items_[a].skinOffset >= 0, sb = items_[b].skinOffset >= 0;
        if (sa != sb) return sb; // skinned bodies last
        return KeyLess(KeyOf(items_[a]), KeyOf(items_[b]));
    });
    Group(items_, out.order, 0, RenderSettings::instancing, out.opaque);
    // Transparent: back to front; neighbours with the same mesh and material still share a call.
    std::stable_sort(transparent.begin(), transparent.end(), [&](int a, int b) {
        return (items_[a].worldBounds.center - eye).sqrMagnitude() >
               (items_[b].worldBounds.center - eye).sqrMagnitude();
    });
    size_t begin = out.order.size();
    out.order.insert(out.order.end(), transparent.begin(), transparent.end());
    Group(items_, out.order, begin, RenderSettings::instancing, out.transparent);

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
                         if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
                         return (a->transform()->position() - eye).sqrMagnitude() >
                                (b->transform()->position() - eye).sqrMagnitude();
                     });
}

// ---------------------------------------------------------------------------------------------------------
// Drawing

namespace {
struct LightState
{
    Vector3 direction;
    Color color;
    bool shadows;
    float strength;
};

LightState CurrentLight()
{
    LightState s{DEFAULT_LIGHT_DIRECTION.normalized(), Color(1.0f, 0.96f, 0.88f) * 0.85f, true, 0.75f};
    if (Light* l = Light::main()) {
        s.direction = l->transform()->forward().normalized();
        s.color = l->color * l->intensity;
        s.shadows = l->shadows;
        s.strength = Mathf::Clamp01(l->shadowStrength);
    }
    return s;
}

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

void SetBones(GLint location, const std::vector<Matrix4x4>& palette, int offset, int count)
{
    float rows[Mesh::MAX_BONES * 12];
    count = std::min(count, Mesh::MAX_BONES);
    for (int i = 0; i < count; ++i) {
        const Matrix4x4& m = palette[offset + i];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                rows[i * 12 + r * 4 + c] = m(r, c);
    }
    if (count > 0) glUniform4fv(location, count * 3, rows);
}
} // namespace

/// What the passes of one camera share.
struct ForwardRenderer::CameraPass
{
    explicit CameraPass(const Camera& c) : camera(c) {}
    const Camera& camera;
    DrawList list;
    CameraView view;
    LightState light;
    Matrix4x4 viewProj;
    bool shadows = false;
    Matrix4x4 lightViewProj; // identity without shadows
};

void ForwardRenderer::DrawCamera(const Camera& camera, bool toScreen)
{
    Gpu& g = *gpu_;
    CameraPass pass(camera);
    BuildDrawList(camera, pass.list);
    stats_.culled += pass.list.culled;
    pass.view = camera.view();
    pass.light = CurrentLight();

    GLuint target = toScreen ? g.screenFbo() : camera.targetTexture->framebuffer();
    if (!toScreen && !target) return;

    DrawShadowPass(pass);
    ClearCameraTarget(pass, target);
    BeginLitPasses(pass);
    DrawOpaquePass(pass);
    DrawTransparentPass(pass);
    DrawParticlePass(pass);
    DrawSpritePass(pass);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (!toScreen) camera.targetTexture->Resolve();
}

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

void ForwardRenderer::ClearCameraTarget(const CameraPass& pass, uint32_t target)
{
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    Rect pr = pass.view.pixelRect;
    glViewport(static_cast<GLint>(pr.x), static_cast<GLint>(pr.y), static_cast<GLsizei>(pr.width),
               static_cast<GLsizei>(pr.height));
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(pr.x), static_cast<GLint>(pr.y), static_cast<GLsizei>(pr.width),
              static_cast<GLsizei>(pr.height));
    glDepthMask(GL_TRUE);
    if (pass.camera.clearFlags == CameraClearFlags::SolidColor) {
        Color c = pass.camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (pass.camera.clearFlags == CameraClearFlags::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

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
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(L.shadowEnabled, pass.shadows ? 1 : 0);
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
    for (int i : pass.list.order)
        AppendInstance(g.instanceData, items_[i]);
    g.UploadInstances();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
}

void ForwardRenderer::DrawOpaquePass(const CameraPass& pass)
{
    DrawLitBatches(pass, pass.list.opaque);
}

void ForwardRenderer::DrawTransparentPass(const CameraPass& pass)
{
    DrawLitBatches(pass, pass.list.transparent);
}

void ForwardRenderer::DrawLitBatches(const CameraPass& pass, const std::vector<DrawBatch>& batches)
{
    Gpu& g = *gpu_;
    const Gpu::LitLocations& L = g.litLoc;
    for (const DrawBatch& b : batches) {
        SubMesh sm = b.mesh->GetSubMesh(b.subMesh);
        if (sm.indexCount == 0) continue;
        const Material& m = *b.material;
        if (m.blendMode == BlendMode::Opaque) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, m.blendMode == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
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
        g.PointInstances(static_cast<size_t>(b.first) * INSTANCE_FLOATS);
        const DrawItem& first = items_[pass.list.order[b.first]];
        glUniform1i(L.skinned, b.skinned ? 1 : 0);
        if (b.skinned) {
            SetBones(L.bones, skinPalette_, first.skinOffset, first.skinCount);
            ++stats_.skinnedDraws;
        }
        glDrawElementsInstanced(GL_TRIANGLES, sm.indexCount, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(sm.indexStart * sizeof(uint32_t)), b.count);
        ++stats_.drawCalls;
        stats_.instances += b.count;
        if (b.count > 1) ++stats_.instancedBatches;
        stats_.triangles += static_cast<int>(sm.indexCount / 3) * b.count;
    }
}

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
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(g.quadVao);
    static const std::shared_ptr<Texture2D> defaultDot = TextureGenerator::SoftCircle();
    for (const ParticleSystem* ps : pass.list.particleSystems) {
        const ParticleSystemSettings& s = ps->settings();
        const Material* m = s.material.get();
        bool additive = m && m->blendMode == BlendMode::Additive;
        glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        glUniform1i(P.additive, additive ? 1 : 0);
        Color tint = m ? m->color : Color::white();
        glUniform4f(P.tint, tint.r, tint.g, tint.b, tint.a);
        const Texture* tex = m && m->mainTexture ? m->mainTexture.get() : defaultDot.get();
        glBindTexture(GL_TEXTURE_2D, tex->GetNativeTexture());

        const Matrix4x4& world = ps->transform()->localToWorldMatrix();
        bool local = s.simulationSpace == ParticleSimulationSpace::Local;
        Vector3 sc = world.lossyScale();
        float scale = local ? std::max({sc.x, sc.y, sc.z}) : 1.0f;
        const auto& particles = ps->simulation().particles();
        std::vector<int> idx(particles.size());
        std::vector<float> depthKey(particles.size());
        g.instanceData.clear();
        for (size_t i = 0; i < particles.size(); ++i) {
            idx[i] = static_cast<int>(i);
            Vector3 p = local ? world.MultiplyPoint3x4(particles[i].position) : particles[i].position;
            depthKey[i] = (p - eye).sqrMagnitude();
        }
        if (!additive) {
            std::sort(idx.begin(), idx.end(), [&](int a, int b) { return depthKey[a] > depthKey[b]; });
        }
        for (int i : idx) {
            const Particle& p = particles[i];
            Vector3 pos = local ? world.MultiplyPoint3x4(p.position) : p.position;
            const float inst[PARTICLE_FLOATS] = {
                pos.x,     pos.y,     pos.z,     p.size * scale, p.rotation * Mathf::Deg2Rad, 0, 0, 0,
                p.color.r, p.color.g, p.color.b, p.color.a};
            g.instanceData.insert(g.instanceData.end(), inst, inst + PARTICLE_FLOATS);
        }
        g.UploadInstances();
        const GLsizei stride = PARTICLE_FLOATS * sizeof(float);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(32));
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
    glBindBuffer(GL_ARRAY_BUFFER, g.spriteVertices);

    std::vector<SpriteVertex> vertices;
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
        uint32_t texture = tex ? tex->GetNativeTexture() : Internal::WhiteTexture();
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
        for (int k : {0, 1, 2, 0, 2, 3}) {
            SpriteVertex v{{corners[k].x, corners[k].y, corners[k].z},
                           {uvs[k].x, uvs[k].y},
                           {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}};
            vertices.push_back(v);
        }
        ++stats_.sprites;
    }
    flush(runTexture, runDepth);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

void ForwardRenderer::DrawCanvasPass()
{
    Gpu& g = *gpu_;
    int w = g.targetWidth, h = g.targetHeight;
    glBindFramebuffer(GL_FRAMEBUFFER, g.screenFbo());
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    canvas_.Begin(w, h, true);
    if (const CanvasDraw& draw = CanvasHook()) draw(canvas_);
    canvas_.ClearClipRect();
    if (showFps) {
        char text[64];
        std::snprintf(text, sizeof text, "%.0f fps  %.2f ms  %d draws", fpsSmoothed_,
                      previousStats_.cpuMilliseconds, previousStats_.drawCalls);
        static char buffer[64 * 270];
        int quads = stb_easy_font_print(0, 0, text, nullptr, buffer, sizeof buffer);
        float scale = std::max(2.0f, h / 480.0f);
        float left = 8, top = static_cast<float>(h) - 8;
        float width = stb_easy_font_width(text) * scale;
        canvas_.DrawQuad(nullptr, Rect(left - 4, top - 14 * scale, width + 8, 14 * scale + 4),
                         Color(0, 0, 0, 0.55f));
        for (int q = 0; q < quads; ++q) {
            const float* v = reinterpret_cast<const float*>(buffer + q * 64);
            Vector2 corners[4];
            // stb_easy_font gives four corners per quad, y down; each vertex is 16 bytes.
            const int order[4] = {3, 2, 1, 0};
            for (int k = 0; k < 4; ++k) {
                const float* p = v + order[k] * 4;
                corners[k] = Vector2(left + p[0] * scale, top - 2 * scale - p[1] * scale);
            }
            const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            canvas_.DrawQuad(nullptr, corners, uvs, Color(1, 1, 0.6f, 1));
        }
    }
    canvas_.End();
    stats_.canvasQuads = canvas_.quadCount();
    stats_.drawCalls += canvas_.drawCalls();
    glDisable(GL_BLEND);
}

void ForwardRenderer::RenderFrame(bool present)
{
    double start = Now();
    previousStats_ = stats_;
    stats_ = FrameStats();
    for (const Renderer* r : Renderer::all())
        r->isVisible_ = false;
    CollectItems();

    if (!Internal::GLDevice::available()) {
        // Headless: the canvas still sees its frame so layouts can be counted.
        canvas_.Begin(Screen::width(), Screen::height(), false);
        if (const CanvasDraw& draw = CanvasHook()) draw(canvas_);
        canvas_.End();
        stats_.canvasQuads = canvas_.quadCount();
        stats_.cpuMilliseconds = (Now() - start) * 1000.0;
        return;
    }
    if (gpu_->ok && gpu_->generation != Internal::GLDevice::generation()) {
        if (activeGpu == gpu_.get()) activeGpu = nullptr;
        gpu_ = std::make_unique<Gpu>();
    }
    Gpu& g = *gpu_;
    if (!g.ok && !g.Init()) return;
    activeGpu = &g;
    if (!g.EnsureTargets(Screen::width(), Screen::height())) return;

    std::vector<Camera*> cameras = Camera::allCameras();
    for (Camera* c : cameras) {
        if (c->targetTexture && c->pixelWidth() > 0 && c->pixelHeight() > 0) DrawCamera(*c, false);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, g.screenFbo());
    glViewport(0, 0, g.targetWidth, g.targetHeight);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Camera* c : cameras) {
        if (!c->targetTexture && c->pixelWidth() > 0 && c->pixelHeight() > 0) DrawCamera(*c, true);
    }
    DrawCanvasPass();

    if (g.msaaFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolveFbo);
        glBlitFramebuffer(0, 0, g.targetWidth, g.targetHeight, 0, 0, g.targetWidth, g.targetHeight,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    g.frameDrawn = true;
    Window* window = Window::current();
    if (present && window) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, g.targetWidth, g.targetHeight, 0, 0, window->drawableWidth(),
                          window->drawableHeight(), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (checkErrorsEveryFrame) Internal::GLDevice::CheckError("frame");
    stats_.cpuMilliseconds = (Now() - start) * 1000.0;
    if (present && window) window->SwapBuffers();

    double now = Now();
    if (lastFrameTime_ > 0) {
        double fps = 1.0 / std::max(now - lastFrameTime_, 1e-6);
        fpsSmoothed_ = fpsSmoothed_ <= 0 ? fps : fpsSmoothed_ * 0.9 + fps * 0.1;
    }
    lastFrameTime_ = now;
}

std::vector<uint8_t> ForwardRenderer::ReadFramePixels(int& width, int& height) const
{
    width = height = 0;
    const Gpu& g = *gpu_;
    if (!Internal::GLDevice::available() || !g.ok || !g.frameDrawn || !g.resolveFbo) return {};
    width = g.targetWidth;
    height = g.targetHeight;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom to top; images run top to bottom.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = pixels.data() + y * row;
        uint8_t* b = pixels.data() + (height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255; // screenshots are opaque
    return pixels;
}

bool ForwardRenderer::CaptureScreenshot(const std::string& path) const
{
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = ReadFramePixels(w, h);
    if (pixels.empty()) {
        Log::Error("[Render]: no frame to write to '" + path + "' (headless, or nothing drawn yet)");
        return false;
    }
    if (!stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4)) {
        Log::Error("[Render]: cannot write screenshot '" + path + "'");
        return false;
    }
    Log::Info("[Render]: screenshot written to " + path);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Canvas GL side

namespace Internal {
uint32_t WhiteTexture()
{
    return Texture2D::white()->GetNativeTexture();
}

void DrawCanvasVertices(const std::vector<CanvasBatch::Vertex>& vertices, uint32_t texture, bool clip,
                        Rect clipRect, int width, int height)
{
    if (!activeGpu || !GLDevice::available()) return;
    auto& g = *activeGpu;
    glUseProgram(g.canvas);
    glUniform2f(g.canvasScreenSize, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(g.canvasMainTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (clip) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(std::floor(clipRect.x)), static_cast<GLint>(std::floor(clipRect.y)),
                  static_cast<GLsizei>(std::ceil(clipRect.width)),
                  static_cast<GLsizei>(std::ceil(clipRect.height)));
    }
    glBindVertexArray(g.canvasVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.canvasVertices);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(CanvasBatch::Vertex), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glBindVertexArray(0);
    if (clip) glDisable(GL_SCISSOR_TEST);
}
} // namespace Internal

} // namespace Engine
