/*
 * Turns type information into a readable name for log messages, or the raw name if demangling
 * fails.
 */
#include "core/pool/PoolGeneric.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace Lumora::Internal {

std::string FullTypeName(const std::type_info& info)
{
    int status = 0;
    // The demangler allocates with malloc, so the deleter must be std::free.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(info.name());
}

} // namespace Lumora::Internal
