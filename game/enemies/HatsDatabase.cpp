/*
 * Checks the authored hat list and copies it into static tables that serve lookups by type. GetHat
 * reads only those tables, so it finds nothing before Init has run, and a pointer from it must not
 * be kept across another Init, which rebuilds them.
 */
#include "game/enemies/HatsDatabase.h"

#include "engine/base/Random.h"
#include "engine/content/Registry.h"

#include <set>

namespace Lumora::Sudsfire {

REGISTER_DATA_ASSET(HatsDatabase);

void HatsDatabase::Validate(Engine::ReadContext& ctx) const
{
    std::set<HatType> seen;
    for (size_t i = 0; i < hats.size(); ++i) {
        const std::string at = "hats[" + std::to_string(i) + "].hatType";
        if (hats[i].hatType == HatType::None) ctx.Fail(at + ": None is no hat; list only hats that exist");
        // The later entry is reported: CapGreen at 0 and 2 names hats[2].
        if (!seen.insert(hats[i].hatType).second) ctx.Fail(at + ": this hat type is listed twice");
    }
}

void HatsDatabase::Init() const
{
    hatsLink.clear();
    activeHats = hats;
    for (const HatCase& hat : activeHats)
        hatsLink[hat.hatType] = hat;
}

const HatCase* HatsDatabase::GetHat(HatType hatType)
{
    if (hatType == HatType::None) return nullptr;
    if (hatType == HatType::Random) {
        if (activeHats.empty()) return nullptr;
        return &activeHats[Engine::Random::Range(0, static_cast<int>(activeHats.size()))];
    }
    auto it = hatsLink.find(hatType);
    return it == hatsLink.end() ? nullptr : &it->second;
}

} // namespace Lumora::Sudsfire
