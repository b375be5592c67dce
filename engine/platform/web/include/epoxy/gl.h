// The web build draws with WebGL2, which is OpenGL ES 3.0: emscripten's GLES3 header stands in for
// libepoxy, with the two queries the window's version check asks.
#pragma once

#include <GLES3/gl3.h>

#include <cstdio>

inline bool epoxy_is_desktop_gl()
{
    return false;
}

/// The context's version as major * 10 + minor, read from "OpenGL ES 3.0 (WebGL 2.0 ...)".
inline int epoxy_gl_version()
{
    const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (!text || std::sscanf(text, "OpenGL ES %d.%d", &major, &minor) != 2) return 0;
    return major * 10 + minor;
}
