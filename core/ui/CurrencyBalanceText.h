#pragma once

#include "core/currency/Currency.h"
#include "core/tween/TweenCase.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <cstdint>

namespace Engine {
class Image;
class Text;
} // namespace Engine

namespace Lumora {

/// A balance display that follows its currency: it writes the amount when enabled and after every
/// OnCurrencyChanged while enabled, and gives its icon the currency's icon. Before the currencies are
/// initialised (early in a scene load) it waits and subscribes as soon as they are.
class CurrencyBalanceText : public Engine::Behaviour
{
public:
    static constexpr float BUMP_SCALE = 1.1f; // peak of the bump when the balance grows
    static constexpr float BUMP_TIME = 0.1f;  // seconds each way

    Currency::Type currencyType = Currency::Type::Money;
    Engine::Ref<Engine::Text> amountText; // the amount; by default the text on this object
    Engine::Ref<Engine::Image> iconImage; // gets the currency's icon, or none
    bool formatted = true;                // thousands as "1.5K" (CurrenciesHelper::Format), else plain digits
    bool bumpOnIncrease = true;           // a short scale bump when the balance grows

    void Fields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// Writes the current balance.
    void Redraw();
    bool IsFollowing() const { return subscribed; }

private:
    bool TrySubscribe();
    void Unsubscribe();
    void OnChanged(int difference);

    bool subscribed = false;
    uint64_t token = 0;
    TweenCaseRef<> bumpCase;
};

} // namespace Lumora
