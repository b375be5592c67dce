/*
 * Tracks whether a GL context exists and which one it is, and builds shader programs for it. The
 * window reports creation and destruction; CompileProgram and CheckError do nothing without a live
 * context, so headless callers get 0 or false instead of a GL call.
 */
#include "engine/render/internal/GLDevice.h"

#include "engine/base/Log.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <string>

namespace Engine::Internal {

namespace {
bool contextAlive = false;
// Only grows and is not reset when a context dies, so names from an old context can't be mistaken
// for current ones. It is 0 until the first context, 1 during it and 2 after a reopen.
uint32_t contextGeneration = 0;

const char* DESKTOP_PREAMBLE = "#version 330 core\n";
// Used when the context is OpenGL ES 3.0 (phones); the bodies compile unchanged under both.
const char* ES_PREAMBLE = "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                          "precision highp sampler2DShadow;\n";

// Puts the preamble first because GLSL wants the version line before any other code. A failed
// shader object is deleted here, so the caller has nothing to free when it gets 0.
uint32_t CompileStage(GLenum stage, std::string_view name, std::string_view body)
{
    std::string source = epoxy_is_desktop_gl() ? DESKTOP_PREAMBLE : ES_PREAMBLE;
    source.append(body);
    const char* text = source.c_str();
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        Log::Error("[Render]: shader '" + std::string(name) + "' (" +
                   (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + ") does not compile: " + info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

bool GLDevice::available()
{
    return contextAlive;
}
uint32_t GLDevice::generation()
{
    return contextGeneration;
}

void GLDevice::OnContextCreated()
{
    contextAlive = true;
    ++contextGeneration;
}

void GLDevice::OnContextDestroyed()
{
    contextAlive = false;
}

uint32_t GLDevice::CompileProgram(std::string_view name, std::string_view vertexBody,
                                  std::string_view fragmentBody)
{
    if (!contextAlive) return 0;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, name, vertexBody);
    // The fragment stage is skipped when the vertex stage failed, so one broken program logs a
    // single compile error.
    GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, name, fragmentBody) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only flagged for deletion and live as long as the program, so deleting
    // them here covers both the success and the failure path.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        Log::Error("[Render]: shader '" + std::string(name) + "' does not link: " + info);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

bool GLDevice::CheckError(std::string_view step)
{
    if (!contextAlive) return false;
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return false;
    Log::Error("[Render]: GL error 0x" +
               [&] {
                   char buf[16];
                   std::snprintf(buf, sizeof buf, "%04x", error);
                   return std::string(buf);
               }() +
               " after " + std::string(step));
    // GL can hold several error flags at once. Draining them keeps leftovers from being blamed on
    // the next step; only the first is logged.
    while (glGetError() != GL_NO_ERROR) {
    }
    return true;
}

} // namespace Engine::Internal
