/*
 * Converts frame rates to and from JSON through one table, so a rate added to the enum must be
 * added to RATES too before content can use it.
 */
#include "core/startup/ScreenSettings.h"

#include <string>

namespace {
struct RateName
{
    Lumora::AllowedFrameRates rate;
    const char* name;
};
constexpr RateName RATES[] = {{Lumora::AllowedFrameRates::Rate30, "Rate30"},
                              {Lumora::AllowedFrameRates::Rate60, "Rate60"},
                              {Lumora::AllowedFrameRates::Rate90, "Rate90"},
                              {Lumora::AllowedFrameRates::Rate120, "Rate120"}};
} // namespace

void Engine::FieldTraits<Lumora::AllowedFrameRates>::Read(const nlohmann::json& j,
                                                          Lumora::AllowedFrameRates& v, ReadContext& ctx)
{
    for (const RateName& r : RATES) {
        // The JSON type is tested first because get throws on a mismatch. The integer 60 and the
        // string "Rate60" both match, while 60.0 is a floating-point number and does not.
        bool byNumber = j.is_number_integer() && j.get<int>() == static_cast<int>(r.rate);
        bool byName = j.is_string() && j.get<std::string>() == r.name;
        if (byNumber || byName) {
            v = r.rate;
            return;
        }
    }
    ctx.Fail("expected a " + Name() + " or 30, 60, 90, 120, got " +
             (j.is_string() || j.is_number() ? j.dump() : Internal::JsonTypeName(j)));
}

nlohmann::json Engine::FieldTraits<Lumora::AllowedFrameRates>::Write(Lumora::AllowedFrameRates v,
                                                                     WriteContext&)
{
    for (const RateName& r : RATES)
        if (r.rate == v) return r.name;
    // A value outside the table has no name, so its number is written instead.
    return static_cast<int>(v);
}
