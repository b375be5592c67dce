#pragma once

#include <cstdint>

namespace Engine {

/// A number that grows with every object made (copies count as made), for orders that must not depend on
/// where memory happens to be. Main thread only.
class CreationOrder
{
public:
    CreationOrder() : value_(Next()) {}
    CreationOrder(const CreationOrder&) : value_(Next()) {}
    CreationOrder& operator=(const CreationOrder&) { return *this; }

    uint64_t value() const { return value_; }

private:
    static uint64_t Next()
    {
        static uint64_t next = 0;
        return ++next;
    }
    uint64_t value_;
};

} // namespace Engine
