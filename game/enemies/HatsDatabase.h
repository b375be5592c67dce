#pragma once

#include "engine/content/FieldVisitor.h"

#include <map>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Lumora::Sudsfire {

/// The hats an enemy can wear. `Random` is no hat of its own: it asks for any of the authored ones.
enum class HatType
{
    None = 0,
    CapYellow = 1,
    CapGreen = 2,
    CapBlue = 3,
    CapOrange = 4,
    CapPurple = 5,
    TopHat = 6,
    CowboyHat = 7,
    Crown = 8,
    Random = 999,
};

/// One authored hat: its type and the hat object's template.
struct HatCase
{
    HatType hatType = HatType::None;
    Engine::GameObject* hatTemplate = nullptr; // authored as "template"

    HatType Type() const { return hatType; }
    Engine::GameObject* Template() const { return hatTemplate; }
    void Fields(Engine::FieldVisitor& v)
    {
        v("hatType", hatType);
        v("template", hatTemplate);
    }
};

/// The hats the enemies can wear (content/databases/hats.json); each type at most once.
struct HatsDatabase
{
    static constexpr const char* ASSET_NAME = "databases/hats";

    std::vector<HatCase> hats;

    /// The hats of the initialised database, and their lookup by type.
    static inline std::vector<HatCase> activeHats;
    static inline std::map<HatType, HatCase> hatsLink;

    void Fields(Engine::FieldVisitor& v) { v("hats", hats); }
    /// Refuses a type listed twice, None or Random as an authored hat, and a hat without a template.
    void Validate(Engine::ReadContext& ctx) const;
    /// Makes this database's hats the active ones.
    void Init() const;
    /// None gives none, Random a uniformly drawn active hat, any other type its hat. A type that is not
    /// authored, or Random with no hats, gives none with a warning.
    static const HatCase* GetHat(HatType hatType);
    /// Forgets the active hats (engine reset).
    static void Reset();
};

} // namespace Lumora::Sudsfire

REGISTER_ENUM_NAMES(Lumora::Sudsfire::HatType, "None", "CapYellow", "CapGreen", "CapBlue", "CapOrange",
                    "CapPurple", "TopHat", "CowboyHat", "Crown", "Random")
REGISTER_ENUM_VALUES(Lumora::Sudsfire::HatType, 0, 1, 2, 3, 4, 5, 6, 7, 8, 999)
