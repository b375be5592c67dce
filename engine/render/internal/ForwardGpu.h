#pragma once

// What the forward renderer's passes share: its GPU state, the per-instance layout and the helpers that
// group and describe draw items. Only the renderer's own .cpp files include this.
#include "engine/render/Camera.h"
#include "engine/render/CameraMath.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/internal/GpuResources.h"

#include <epoxy/gl.h>

#include <chrono>
#include <cmath>

namespace Engine::Internal {

constexpr int INSTANCE_FLOATS = 28; // model (16), colour (4), params (4), emission (4)
constexpr int PARTICLE_FLOATS = 12; // centre and size (4), rotation (4), colour (4)
constexpr int MAX_SAMPLES = 4;

struct GpuVertex
{
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
    uint8_t bones[4];
    float weights[4];
};

struct SpriteVertex
{
    float position[3];
    float uv[2];
    uint8_t color[4];
};

inline uint8_t Byte(float v)
{
    return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f));
}

inline double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct BatchKey
{
    const Material* material;
    const Mesh* mesh;
    int subMesh;
    bool operator==(const BatchKey&) const = default;
};

inline BatchKey KeyOf(const DrawItem& item)
{
    return {item.material, item.mesh, item.subMesh};
}

/// By creation, not by address: the same scene draws in the same order in every run.
bool KeyLess(const BatchKey& a, const BatchKey& b);
/// Groups consecutive items (in `order`, from `begin`) with equal keys into batches.
void Group(const std::vector<DrawItem>& items, std::vector<int>& order, size_t begin, bool instancing,
           std::vector<DrawBatch>& out);

/// The main light as the lit passes use it (a default key light when the scene has none).
struct LightState
{
    Vector3 direction;
    Color color;
    bool shadows;
    float strength;
};
LightState CurrentLight();

/// Appends one item's instance record (INSTANCE_FLOATS floats).
void AppendInstance(std::vector<float>& data, const DrawItem& item);
/// Sets a skinned draw's bone matrices (three rows each) from the frame's palette.
void SetBones(GLint location, const std::vector<Matrix4x4>& palette, int offset, int count);

/// The GPU state the canvas draws with: the renderer that drew last.
ForwardRenderer::Gpu*& ActiveGpu();

} // namespace Engine::Internal

namespace Engine {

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
    int targetWidth = 0, targetHeight = 0;
    int samples = 0;            // of the targets made (0: drawn straight into the resolve target)
    int maxSamples = 0;         // what the GL offers, up to MAX_SAMPLES
    bool samplesFailed = false; // a multisampled target was refused once: none is asked again
    bool frameDrawn = false;

    std::vector<float> instanceData;

    ~Gpu() { Release(); }

    void Release();
    void ReleaseShadow();
    void ReleaseTargets();
    static void LitLocationsOf(GLuint p, LitLocations& l);
    /// Compiles the programs and makes the shared buffers; false (logged) when the GL cannot.
    bool Init();
    /// A depth texture of `size` squared for the light's view; false (logged) when it cannot be made.
    bool EnsureShadow(int size);
    /// The frame targets for a `w` x `h` screen with `wantSamples` per pixel (fewer when the GL offers
    /// fewer; below 2 none); remade when the size or the samples change.
    bool EnsureTargets(int w, int h, int wantSamples);
    GLuint screenFbo() const { return msaaFbo ? msaaFbo : resolveFbo; }
    /// Uploads the mesh when its GPU copy is missing or older than the mesh.
    void Upload(const Mesh& mesh);
    // Points the instance attributes of the bound VAO at `offset` floats into the instance buffer.
    void PointInstances(size_t offsetFloats);
    void UploadInstances();
};

/// What the passes of one camera share.
struct ForwardRenderer::CameraPass
{
    explicit CameraPass(const Camera& c) : camera(c) {}
    const Camera& camera;
    DrawList list;
    CameraView view;
    Internal::LightState light;
    Matrix4x4 viewProj;
    bool shadows = false;
    Matrix4x4 lightViewProj; // identity without shadows
};

} // namespace Engine
