/*
 * Provides two kinds of easing function: built-in types computed by equation, and named curves
 * taken from the easing settings. The built-in ones sit in a table indexed by type and need no
 * set-up. The curves sit in a registry searched by the hash of their name, which stays empty until
 * Initialise fills it. Pointers to built-in functions hold for the whole run, but those to custom
 * ones only until the next Initialise replaces the list.
 */
#include "core/tween/Ease.h"

#include "core/tween/internal/EaseEquations.h"

#include "engine/base/Hash.h"
#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/Registry.h"

#include <array>
#include <cmath>
#include <memory>

namespace Lumora {

REGISTER_DATA_ASSET(EasingSettings);

namespace {

// Each type gets its own class so that the tween step calls straight into its equation.
template <Ease::Type TYPE> class StandardEasingFunction final : public Ease::IEasingFunction
{
public:
    StandardEasingFunction() : IEasingFunction(TYPE) {}
    float Interpolate(float p) const override { return Internal::EvaluateEase(TYPE, p); }
};

using FunctionTable = std::array<const Ease::IEasingFunction*, Ease::TYPES_COUNT>;

// Expands to one object per number from 0 to TYPES_COUNT - 1, so slot i holds the type with value
// i. GetFunction indexes by that, so the enum values must stay consecutive from 0.
template <int... I> FunctionTable MakeTable(std::integer_sequence<int, I...>)
{
    // Created once and kept for the whole run.
    return {{new StandardEasingFunction<static_cast<Ease::Type>(I)>()...}};
}

const FunctionTable& EasingFunctions()
{
    static const FunctionTable table = MakeTable(std::make_integer_sequence<int, Ease::TYPES_COUNT>());
    return table;
}

struct CustomRegistry
{
    std::vector<CustomEasingFunction> customEasingFunctions;
    std::unordered_map<int, int> customEasingFunctionsLink; // hash of the name -> index
};

CustomRegistry& Custom()
{
    static CustomRegistry registry;
    return registry;
}

} // namespace

float Ease::Interpolate(float p, Type type)
{
    return Internal::EvaluateEase(type, p);
}

const Ease::IEasingFunction* Ease::GetFunction(Type type)
{
    int index = static_cast<int>(type);
    // An out-of-range type, such as -1, falls back to the function in slot 0, so the result is
    // never null.
    if (index < 0 || index >= TYPES_COUNT) index = 0;
    return EasingFunctions()[index];
}

void Ease::Initialise(const EasingSettings& settings)
{
    CustomRegistry& registry = Custom();
    // Works on a copy, so sorting the keys and setting the times below leaves the settings asset
    // unchanged.
    registry.customEasingFunctions = settings.customEasingFunctions;
    registry.customEasingFunctionsLink.clear();
    for (int i = 0; i < static_cast<int>(registry.customEasingFunctions.size()); i++) {
        CustomEasingFunction& function = registry.customEasingFunctions[i];
        function.easingCurve.SortKeys();
        function.totalEasingTime = function.easingCurve.LastTime();
        // emplace keeps the first entry for a hash: if two functions share a name, the earlier one
        // is found and the later one cannot be looked up.
        registry.customEasingFunctionsLink.emplace(Engine::HashId(function.name), i);
    }
}

const Ease::IEasingFunction* Ease::GetCustomEasingFunction(std::string_view name)
{
    const IEasingFunction* function = GetCustomEasingFunction(Engine::HashId(name));
    if (!function) {
        Engine::Log::Error("[Ease]: Custom easing function \"" + std::string(name) +
                           "\" is not registered. Add it to the easing settings.");
    }
    return function;
}

// Returns null for an unknown hash without logging; the overload that takes a name adds the error.
const Ease::IEasingFunction* Ease::GetCustomEasingFunction(int hash)
{
    CustomRegistry& registry = Custom();
    auto it = registry.customEasingFunctionsLink.find(hash);
    if (it == registry.customEasingFunctionsLink.end()) return nullptr;
    return &registry.customEasingFunctions[it->second];
}

// The end time is read from the member, since the parameter has been moved from by then.
AnimationCurveEasingFunction::AnimationCurveEasingFunction(Engine::AnimationCurve curve)
    : easingCurve(std::move(curve)), totalEasingTime(easingCurve.LastTime())
{}

} // namespace Lumora
