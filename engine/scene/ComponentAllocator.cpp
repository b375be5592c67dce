#include "engine/scene/Component.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace Engine {

namespace {
// Size classes of 16 bytes up to 1 KiB; larger components use the general heap.
constexpr size_t GRANULE = 16;
constexpr size_t MAX_POOLED = 1024;
constexpr size_t CLASSES = MAX_POOLED / GRANULE;
constexpr size_t SLAB_BYTES = 64 * 1024;

struct FreeNode
{
    // The link is stored inside the freed block itself, so the free list needs no memory of its
    // own.
    FreeNode* next;
};

struct SizeClass
{
    FreeNode* free = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;
};

struct Slabs
{
    SizeClass classes[CLASSES];
    std::vector<void*> owned;
    ~Slabs()
    {
        for (void* p : owned) std::free(p);
    }
};

Slabs& S()
{
    static Slabs slabs;
    return slabs;
}
} // namespace

// Under AddressSanitizer every component gets its own heap block, so a use after destroy is reported.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool POOLED = false;
#else
constexpr bool POOLED = true;
#endif

void* Component::operator new(size_t size)
{
    if (!POOLED || size > MAX_POOLED) return ::operator new(size);
    SizeClass& c = S().classes[(size + GRANULE - 1) / GRANULE - 1];
    const size_t bytes = ((size + GRANULE - 1) / GRANULE) * GRANULE;
    if (c.free) {
        FreeNode* n = c.free;
        c.free = n->next;
        return n;
    }
    // No arithmetic on the null cursor of a class that has no slab yet.
    if (!c.cursor || bytes > static_cast<size_t>(c.end - c.cursor)) {
        void* slab = std::aligned_alloc(64, SLAB_BYTES);
        if (!slab) throw std::bad_alloc();
        S().owned.push_back(slab);
        c.cursor = static_cast<char*>(slab);
        c.end = c.cursor + SLAB_BYTES;
    }
    void* p = c.cursor;
    c.cursor += bytes;
    return p;
}

void Component::operator delete(void* p, size_t size)
{
    if (!p) return;
    if (!POOLED || size > MAX_POOLED) {
        ::operator delete(p);
        return;
    }
    // The size must match the one allocated, or the block joins the wrong list; the virtual
    // destructor makes delete pass the size of the real type.
    SizeClass& c = S().classes[(size + GRANULE - 1) / GRANULE - 1];
    auto* n = static_cast<FreeNode*>(p);
    n->next = c.free;
    c.free = n;
}

} // namespace Engine
