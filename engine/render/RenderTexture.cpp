/*
 * Manages the OpenGL objects behind an off-screen target: a colour texture in a framebuffer, an
 * optional depth buffer, and a second, multisampled framebuffer when anti-aliasing is on. The
 * objects are made on first use by EnsureCreated, which the accessors call, so a const call can
 * create them. With anti-aliasing, drawing goes to the multisampled framebuffer and reaches the
 * texture only through Resolve, which must run before the texture is shown or read.
 */
#include "engine/render/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/render/internal/GLDevice.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace Engine {

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : depthBits_(depthBits == 0 ? 0 : (depthBits <= 16 ? 16 : 24))
{
    // A framebuffer attachment of zero size is incomplete in OpenGL, so each side is at least 1.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

RenderTexture::~RenderTexture()
{
    Release();
}

bool RenderTexture::Create()
{
    return EnsureCreated();
}

bool RenderTexture::IsCreated() const
{
    // Object names count only under the device generation they were made in. Names from another
    // generation are neither used nor deleted.
    return framebuffer_ != 0 && Internal::GLDevice::available() &&
           generation_ == Internal::GLDevice::generation();
}

void RenderTexture::Release()
{
    // Without a current set of objects the names are only forgotten, since deleting them could hit
    // unrelated objects or run with no device.
    if (IsCreated()) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
        if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
        if (msaaFramebuffer_) glDeleteFramebuffers(1, &msaaFramebuffer_);
        // Either may be 0 here; OpenGL ignores 0 in a delete call.
        GLuint rbs[] = {msaaColor_, msaaDepth_};
        glDeleteRenderbuffers(2, rbs);
    }
    framebuffer_ = texture_ = depthBuffer_ = msaaFramebuffer_ = msaaColor_ = msaaDepth_ = 0;
}

bool RenderTexture::EnsureCreated() const
{
    if (!Internal::GLDevice::available()) return false;
    if (IsCreated()) return true;
    framebuffer_ = texture_ = depthBuffer_ = 0;
    generation_ = Internal::GLDevice::generation();

    GLint previous = 0;
    // Remembered so that creation in the middle of a frame does not redirect the caller's drawing.
    // The texture and renderbuffer bindings are not restored.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Null data allocates storage with undefined contents, so the target has to be cleared or
    // fully drawn before use.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint filter = filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    // Needed even for linear filtering: OpenGL's default minifying filter expects mipmaps, and
    // this texture has only its base level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    if (depthBits_ > 0) {
        glGenRenderbuffers(1, &depthBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, depthBits_ == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24,
                              width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    }
    // Taken while the plain framebuffer is still bound; the multisampled one below has its own
    // check.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Lowered to what the driver offers: a wish for 8 on a device with a maximum of 4 gives 4.
    int samples = std::min(antiAliasing, static_cast<int>(maxSamples));
    if (status == GL_FRAMEBUFFER_COMPLETE && samples > 1) {
        glGenFramebuffers(1, &msaaFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer_);
        glGenRenderbuffers(1, &msaaColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
        if (depthBits_ > 0) {
            glGenRenderbuffers(1, &msaaDepth_);
            glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
            // Uses the same sample count as the colour buffer, because a framebuffer with
            // differing counts is incomplete.
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples,
                                             depthBits_ == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24,
                                             width_, height_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Drawn without anti-aliasing then.
            glDeleteFramebuffers(1, &msaaFramebuffer_);
            GLuint rbs[] = {msaaColor_, msaaDepth_};
            glDeleteRenderbuffers(2, rbs);
            msaaFramebuffer_ = msaaColor_ = msaaDepth_ = 0;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("[Render]: render texture " + std::to_string(width_) + "x" + std::to_string(height_) +
                   " is not usable (framebuffer status " + std::to_string(status) + ")");
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
        if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
        // With the names at 0 the target counts as not created, so the next use tries again.
        framebuffer_ = texture_ = depthBuffer_ = 0;
        return false;
    }
    return true;
}

uint32_t RenderTexture::GetNativeTexture() const
{
    // The plain texture even when anti-aliased; it shows a multisampled drawing only after
    // Resolve.
    return EnsureCreated() ? texture_ : 0;
}
uint32_t RenderTexture::framebuffer() const
{
    if (!EnsureCreated()) return 0;
    return msaaFramebuffer_ ? msaaFramebuffer_ : framebuffer_;
}

void RenderTexture::Resolve() const
{
    if (!IsCreated() || !msaaFramebuffer_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    // Equal rectangles, as a multisample resolve requires. Only colour is copied; depth stays in
    // the multisampled buffer.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Leaves the default framebuffer bound, not the previous one, so a caller that goes on drawing
    // elsewhere must bind its target again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<uint8_t> RenderTexture::ReadPixels() const
{
    if (!EnsureCreated()) return {};
    // Four bytes per pixel, so 64 by 32 takes 8192 bytes. The cast comes first so that the product
    // is not computed in int.
    std::vector<uint8_t> pixels(static_cast<size_t>(width_) * height_ * 4);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    // Reads the plain framebuffer, since glReadPixels cannot read a multisampled one.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // Rows must be packed tightly to fit the vector: under an alignment of 8, a row 3 pixels wide
    // would take 16 bytes instead of 12. The setting stays at 1 afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return pixels;
}

} // namespace Engine
