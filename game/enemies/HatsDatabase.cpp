/*
 * Holds the hats that enemies can wear and hands them out by type or at random. Init copies one
 * database's list into static storage, a list for random picks and a map for lookups, and GetHat
 * reads those, so Init has to come first. The pointers GetHat returns lead into that storage and
 * go stale at the next Init or Reset.
 */
#include "game/enemies/HatsDatabase.h"

#include "core/ResetOrder.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/content/Registry.h"
#include "engine/scene/Application.h"

#include <set>

namespace Lumora::Sudsfire {

REGISTER_DATA_ASSET(HatsDatabase);

namespace {
// The active hats point at templates that a reset unloads.
const bool RESET_REGISTERED =
    (Engine::Application::AddResetHook("HatsDatabase", RESET_ORDER_ENEMIES, [] { HatsDatabase::Reset(); }),
     true);

// A value without a registered name is shown as its number, so 50 gives "50".
std::string NameOf(HatType type)
{
    const char* name = Engine::EnumName(type);
    return name ? name : std::to_string(static_cast<int>(type));
}
} // namespace

void HatsDatabase::Validate(Engine::ReadContext& ctx) const
{
    std::set<HatType> seen;
    for (size_t i = 0; i < hats.size(); ++i) {
        const std::string at = "hats[" + std::to_string(i) + "]";
        // GetHat handles None and Random before it consults the map, so an entry under either
        // could not be found by its type.
        if (hats[i].hatType == HatType::None)
            ctx.Fail(at + ".hatType: None is no hat; list only hats that exist");
        if (hats[i].hatType == HatType::Random)
            ctx.Fail(at + ".hatType: Random picks one of the listed hats; it is no hat of its own");
        if (!seen.insert(hats[i].hatType).second)
            ctx.Fail(at + ".hatType: the hat type " + NameOf(hats[i].hatType) + " is listed twice");
        if (!hats[i].hatTemplate) ctx.Fail(at + ".template: a hat needs its model");
    }
}

void HatsDatabase::Init() const
{
    hatsLink.clear();
    activeHats = hats;
    for (const HatCase& hat : activeHats)
        hatsLink.emplace(hat.hatType, hat); // a type listed twice keeps its first hat
}

const HatCase* HatsDatabase::GetHat(HatType hatType)
{
    if (hatType == HatType::None) return nullptr;
    if (hatType == HatType::Random) {
        if (activeHats.empty()) {
            Engine::Log::Warning("[HatsDatabase]: no hats to pick a random one from");
            return nullptr;
        }
        // The draw is over list entries, not types. The upper bound is the size itself and has to
        // be exclusive: three hats give index 0, 1 or 2.
        return &activeHats[Engine::Random::Range(0, static_cast<int>(activeHats.size()))];
    }
    auto it = hatsLink.find(hatType);
    if (it == hatsLink.end()) {
        Engine::Log::Warning("[HatsDatabase]: there is no hat of type " + NameOf(hatType));
        return nullptr;
    }
    return &it->second;
}

void HatsDatabase::Reset()
{
    activeHats.clear();
    hatsLink.clear();
}

} // namespace Lumora::Sudsfire
