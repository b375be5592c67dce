/*
 * Holds one process-wide list of (base, subtype) registrations and answers lookups on it by linear
 * scan. Constructing a SubtypeRegistrar adds an entry; the header's templates then search by name
 * when reading content and by dynamic type when writing or copying. FindSubtype returns a pointer
 * into the vector, so a later registration can leave it dangling.
 */
#include "engine/content/Subtypes.h"

#include <algorithm>

namespace Engine::Internal {

namespace {
std::vector<SubtypeEntry>& Entries()
{
    // Filled from static initialisers of other files, so created on first use.
    static std::vector<SubtypeEntry> entries;
    return entries;
}
} // namespace

SubtypeRegistrar::SubtypeRegistrar(std::type_index base, std::type_index type, const char* baseName,
                                   const char* typeName, void* (*create)())
{
    auto& entries = Entries();
    // A repeated base and name replaces the older entry; the same name under a different base
    // stays.
    std::erase_if(entries, [&](const SubtypeEntry& e) { return e.base == base && e.typeName == typeName; });
    entries.push_back({base, type, baseName, typeName, create});
}

const SubtypeEntry* FindSubtype(std::type_index base, std::string_view typeName)
{
    for (const SubtypeEntry& e : Entries())
        if (e.base == base && e.typeName == typeName) return &e;
    return nullptr;
}

const SubtypeEntry* FindSubtype(std::type_index base, std::type_index type)
{
    for (const SubtypeEntry& e : Entries())
        if (e.base == base && e.type == type) return &e;
    return nullptr;
}

bool IsKnownSubtypeName(std::string_view typeName)
{
    const auto& entries = Entries();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const SubtypeEntry& e) { return e.typeName == typeName; });
}

std::string BaseTypeName(std::type_index base)
{
    for (const SubtypeEntry& e : Entries())
        if (e.base == base) return e.baseName;
    return {};
}

} // namespace Engine::Internal
