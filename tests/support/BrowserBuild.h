#pragma once

#include <gtest/gtest.h>

/// Skips a test that needs what the browser build does not have (threads, other processes, the desktop's own
/// services), saying what; nothing on the desktop.
#if defined(__EMSCRIPTEN__)
#define SKIP_IN_BROWSER_BUILD(why) GTEST_SKIP() << "not in the browser build: " << (why)
#else
#define SKIP_IN_BROWSER_BUILD(why) static_cast<void>(0)
#endif
