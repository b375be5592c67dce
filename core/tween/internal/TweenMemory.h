#pragma once

#include <cstddef>

namespace Lumora::Internal {

/// The memory of tween cases and their callback nodes: free lists per 16-byte size class, refilled in
/// blocks and never given back, so that starting a case allocates nothing once the game has reached its
/// peak, and cases started together sit together in memory (the list step walks them in that order).
class TweenMemory
{
public:
    static void* Allocate(std::size_t size);
    static void Free(void* p, std::size_t size);
};

} // namespace Lumora::Internal
