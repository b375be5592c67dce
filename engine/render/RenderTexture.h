#pragma once

#include "engine/render/Texture.h"

namespace Engine {

/// An off-screen target: an RGBA8 colour texture and a depth buffer. A camera draws into it when it is the
/// camera's `targetTexture`; a UI raw image shows it like any texture.
class RenderTexture : public Texture
{
public:
    /// depthBits: 0 (no depth buffer), 16 or 24.
    RenderTexture(int width, int height, int depthBits = 16);
    ~RenderTexture() override;
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int depth() const { return depthBits_; }
    /// Samples per pixel while a camera draws into it (1: none; 2, 4 or 8 smooth the edges and are
    /// resolved into the texture after each camera). Takes effect on the next Create.
    int antiAliasing = 1;
    /// Creates the GPU objects now (otherwise done on first use); false headless.
    bool Create();
    /// Frees the GPU objects; the texture is recreated on next use.
    void Release();
    bool IsCreated() const;

    uint32_t GetNativeTexture() const override;
    /// The framebuffer object to draw into (the multisampled one when anti-aliased); 0 headless.
    uint32_t framebuffer() const;
    /// Copies a multisampled drawing into the texture; nothing to do without anti-aliasing.
    void Resolve() const;
    /// Reads the colour texture back, rows bottom to top, RGBA8. Empty headless.
    std::vector<uint8_t> ReadPixels() const;

private:
    bool EnsureCreated() const;
    int depthBits_;
    mutable uint32_t generation_ = 0;
    mutable uint32_t texture_ = 0;
    mutable uint32_t depthBuffer_ = 0;
    mutable uint32_t framebuffer_ = 0;
    mutable uint32_t msaaFramebuffer_ = 0;
    mutable uint32_t msaaColor_ = 0;
    mutable uint32_t msaaDepth_ = 0;
};

} // namespace Engine
