#pragma once

// The tween cases of rendering targets (per-renderer overrides, materials, cameras, particle waits) are
// part of the engine tweens; this header stays for the code that includes it by this name.
#include "core/tween/EngineTweens.h"
