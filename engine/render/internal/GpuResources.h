#pragma once

// GPU copies of meshes and textures. Only .cpp files of engine/render include this.
#include "engine/render/internal/GLDevice.h"

#include <cstdint>

namespace Engine::Internal {

struct GpuMesh
{
    uint32_t generation = 0; // GLDevice generation the names belong to
    uint32_t version = 0;    // Mesh::version uploaded
    uint32_t vao = 0;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    ~GpuMesh();
};

struct GpuTexture
{
    uint32_t generation = 0;
    uint32_t version = 0;
    uint32_t texture = 0;
    ~GpuTexture();
};

} // namespace Engine::Internal
