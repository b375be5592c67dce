#pragma once

// The GL device: context liveness, GLSL preamble, program compilation. Only .cpp files include this.
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::Internal {

class GLDevice
{
public:
    /// True while a GL context made by the window is current.
    static bool available();
    /// Grows with every context; GPU objects made under an older generation are dropped without GL calls.
    static uint32_t generation();
    static void OnContextCreated();
    static void OnContextDestroyed();

    /// Compiles and links a program from GLSL bodies written in the subset shared by GLSL 330 core and
    /// GLSL ES 300; the version line and precision statements are prepended here. 0 and a logged error on
    /// failure.
    static uint32_t CompileProgram(std::string_view name, std::string_view vertexBody,
                                   std::string_view fragmentBody);
    /// Logs any pending GL error with the step that caused it (debug aid; returns true when there was one).
    static bool CheckError(std::string_view step);
};

} // namespace Engine::Internal
