/*
 * Keeps the cases in one function-local vector with unique names: Register overwrites a same-named
 * case in place or appends a new one.
 */
#include "core/currency/FloatingCloudCases.h"

#include <vector>

namespace Lumora {

namespace {
std::vector<FloatingCloudSettings>& Cases()
{
    static std::vector<FloatingCloudSettings> cases;
    return cases;
}
} // namespace

void FloatingCloudCases::Register(FloatingCloudSettings settings)
{
    for (FloatingCloudSettings& existing : Cases()) {
        if (existing.name == settings.name) {
            existing = std::move(settings);
            return;
        }
    }
    Cases().push_back(std::move(settings));
}

// The result points into the vector, so do not hold it across a later Register or Clear.
const FloatingCloudSettings* FloatingCloudCases::Find(std::string_view name)
{
    for (const FloatingCloudSettings& existing : Cases())
        if (existing.name == name) return &existing;
    return nullptr;
}

void FloatingCloudCases::Clear() { Cases().clear(); }

} // namespace Lumora
