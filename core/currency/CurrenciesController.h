#pragma once

#include "core/currency/CurrenciesDatabase.h"
#include "core/currency/Currency.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Lumora {

/// The currencies of the game scene: initialised at every scene load by the session controller, then
/// reached class-wide by type. Balances live in save objects ("currency:" + the type's number), so they
/// survive scene loads; every change marks the save as required and raises the currency's event.
class CurrenciesController : public Engine::Behaviour
{
public:
    using CallbackToken = uint64_t;

    /// The authored database asset.
    Lumora::CurrenciesDatabase* currenciesDatabase = nullptr;

    void Fields(Engine::FieldVisitor& v) override { v("currenciesDatabase", currenciesDatabase); }

    /// Publishes this controller, initialises the database's currencies and attaches their balances.
    /// A type listed twice logs an error; both entries then share one balance.
    void Initialise();

    Lumora::CurrenciesDatabase* CurrenciesDatabase() const { return currenciesDatabase; }
    /// The database's currencies (empty before Initialise).
    static std::vector<Currency>& Currencies();

    /// The balance.
    static int32_t Get(Currency::Type currencyType);
    /// Sets the balance; event difference 0.
    static void Set(Currency::Type currencyType, int32_t amount);
    /// Adds to the balance; event difference +amount.
    static void Add(Currency::Type currencyType, int32_t amount);
    /// Takes from the balance (it may go negative: check HasAmount first); event difference -amount.
    static void Substract(Currency::Type currencyType, int32_t amount);
    /// Whether the balance is at least `amount`.
    static bool HasAmount(Currency::Type currencyType, int32_t amount);
    /// The currency object (icon, events, formatted amount), or none with an error log.
    static Currency* GetCurrency(Currency::Type currencyType);

    /// Adds the callback to OnCurrencyChanged of every currency; the token removes it again.
    static CallbackToken SubscribeGlobalCallback(CurrencyChangeDelegate currencyChange);
    static void UnsubscribeGlobalCallback(CallbackToken token);

    /// The key of a currency's save object: "currency:0" for Money.
    static std::string SaveKey(Currency::Type currencyType);

    /// Forgets the published controller, its currencies and the global callbacks, as at process start
    /// (Engine::Application::Reset calls it). The currencies themselves are not touched: their database
    /// may be gone already.
    static void ResetClassState();

    static inline CurrenciesController* currenciesController = nullptr;

    void OnDestroy() override;

private:
    static void Change(Currency::Type currencyType, int32_t newAmount, int difference);

    static inline std::vector<Currency>* currencies = nullptr;
    static inline std::map<Currency::Type, int> currenciesLink;
    // Per global callback: the token of its entry on each currency, by index.
    static inline std::map<CallbackToken, std::vector<std::pair<int, uint64_t>>> globalCallbacks;
    static inline CallbackToken lastCallbackToken = 0;
};

} // namespace Lumora
