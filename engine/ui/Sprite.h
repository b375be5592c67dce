#pragma once

// Sprites are drawn by world-space sprite renderers as well as by canvases, so they live with the renderer;
// this header stays for the code that includes it by this name.
#include "engine/render/Sprite.h"
