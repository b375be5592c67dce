#include "core/tween/internal/TweenMemory.h"

#include <new>
#include <vector>

namespace Lumora::Internal {

namespace {

constexpr std::size_t GRANULE = 16;
constexpr std::size_t MAX_POOLED = 512;
constexpr std::size_t CLASSES = MAX_POOLED / GRANULE;
constexpr std::size_t BLOCK_BYTES = 64 * 1024;
constexpr std::size_t BLOCK_ALIGNMENT = 64;

struct FreeNode
{
    FreeNode* next;
};

struct Pools
{
    FreeNode* freeLists[CLASSES] = {};
    // Blocks stay reachable for the whole run.
    std::vector<void*> blocks;
};

Pools& GetPools()
{
    // Never destroyed: handles held in static storage may give cases back during exit.
    static Pools* pools = new Pools();
    return *pools;
}

std::size_t ClassOf(std::size_t size)
{
    return (size + GRANULE - 1) / GRANULE - 1;
}

void Refill(Pools& pools, std::size_t sizeClass)
{
    std::size_t objectSize = (sizeClass + 1) * GRANULE;
    std::size_t count = BLOCK_BYTES / objectSize;
    // Line-aligned, so that cases whose size is a multiple of a cache line start on one.
    char* block = static_cast<char*>(::operator new(objectSize* count, std::align_val_t(BLOCK_ALIGNMENT)));
    pools.blocks.push_back(block);
    // Threaded so that the first object handed out is the lowest address.
    FreeNode* head = pools.freeLists[sizeClass];
    for (std::size_t i = count; i-- > 0;) {
        auto* node = reinterpret_cast<FreeNode*>(block + i * objectSize);
        node->next = head;
        head = node;
    }
    pools.freeLists[sizeClass] = head;
}

} // namespace

void* TweenMemory::Allocate(std::size_t size)
{
    if (size == 0) size = 1;
    if (size > MAX_POOLED) return ::operator new(size, std::align_val_t(GRANULE));
    Pools& pools = GetPools();
    std::size_t sizeClass = ClassOf(size);
    if (!pools.freeLists[sizeClass]) Refill(pools, sizeClass);
    FreeNode* node = pools.freeLists[sizeClass];
    pools.freeLists[sizeClass] = node->next;
    return node;
}

void TweenMemory::Free(void* p, std::size_t size)
{
    if (!p) return;
    if (size == 0) size = 1;
    if (size > MAX_POOLED) {
        ::operator delete(p, std::align_val_t(GRANULE));
        return;
    }
    Pools& pools = GetPools();
    std::size_t sizeClass = ClassOf(size);
    auto* node = static_cast<FreeNode*>(p);
    node->next = pools.freeLists[sizeClass];
    pools.freeLists[sizeClass] = node;
}

} // namespace Lumora::Internal
