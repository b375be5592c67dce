/*
 * Gives class-wide access to a database's currencies. Initialise points the static list at the
 * asset's own vector and maps each type to its index; the static getters and setters then look
 * currencies up through Find. Balance changes all meet in Change, which stores the amount, marks
 * the save and raises the event, in that order. The list is borrowed, so the database has to stay
 * alive until another Initialise or ResetClassState replaces the pointer.
 */
#include "core/currency/CurrenciesController.h"

#include "core/ResetOrder.h"
#include "core/currency/FloatingCloudCases.h"
#include "core/save/SaveController.h"
#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/scene/Application.h"

namespace Lumora {

using Engine::Log;

REGISTER_COMPONENT(CurrenciesController);

namespace {

// The currency object for the type, or none with an error.
Currency* Find(std::vector<Currency>* currencies, const std::map<Currency::Type, int>& link, Currency::Type type)
{
    if (!currencies) {
        Log::Error("[Currency Syste]: currencies are used before CurrenciesController.Initialise");
        return nullptr;
    }
    auto it = link.find(type);
    // The size check covers an index recorded before the vector became shorter.
    if (it == link.end() || it->second >= static_cast<int>(currencies->size())) {
        Log::Error(std::string("[Currency Syste]: currency type ") + std::to_string(static_cast<int>(type)) +
                   " is not in the database");
        return nullptr;
    }
    // Points into the vector, so adding or removing currencies can invalidate it.
    return &(*currencies)[static_cast<size_t>(it->second)];
}

// Exists for its initialiser, which registers the hook; the comma operator then yields true as the
// value.
const bool RESET_REGISTERED =
    (Engine::Application::AddResetHook("CurrenciesController", RESET_ORDER_CURRENCIES,
                                       [] {
                                           CurrenciesController::ResetClassState();
                                           FloatingCloudCases::Clear();
                                       }),
     true);

} // namespace

std::string CurrenciesController::SaveKey(Currency::Type currencyType)
{
    return "currency:" + std::to_string(static_cast<int>(currencyType));
}

void CurrenciesController::Initialise()
{
    // Published before the database check: without a database the controller is still set, while
    // the list and links keep their previous state.
    currenciesController = this;
    if (!currenciesDatabase) {
        Log::Error("[Currency Syste]: CurrenciesController has no currencies database; assign databases/currencies.");
        return;
    }
    currenciesDatabase->Initialise();
    currencies = &currenciesDatabase->currencies;
    currenciesLink.clear();
    for (size_t i = 0; i < currencies->size(); ++i) {
        Currency& currency = (*currencies)[i];
        // The first entry of a type keeps the link, so lookups and change events reach that one
        // and not the duplicate.
        if (currenciesLink.count(currency.currencyType))
            Log::Error(std::string("[Currency Syste]: Currency with type ") + Currency::TypeName(currency.currencyType) +
                       " added to database twice!");
        else
            currenciesLink[currency.currencyType] = static_cast<int>(i);
        // Runs for duplicates too; the shared key is what makes them share a balance.
        currency.SetSave(SaveController::GetSaveObject<Currency::Save>(SaveKey(currency.currencyType)));
    }
}

void CurrenciesController::ResetClassState()
{
    currenciesController = nullptr;
    currencies = nullptr;
    currenciesLink.clear();
    globalCallbacks.clear();
    lastCallbackToken = 0;
}

void CurrenciesController::OnDestroy()
{
    // Another controller may have published itself since, so the pointer is cleared only when it
    // is still this one.
    if (currenciesController == this) currenciesController = nullptr;
}

std::vector<Currency>& CurrenciesController::Currencies()
{
    // Static lifetime lets a reference be returned before Initialise; anything pushed into it
    // would show up for later callers.
    static std::vector<Currency> none;
    return currencies ? *currencies : none;
}

int32_t CurrenciesController::Get(Currency::Type currencyType)
{
    Currency* currency = Find(currencies, currenciesLink, currencyType);
    return currency ? currency->Amount() : 0;
}

bool CurrenciesController::HasAmount(Currency::Type currencyType, int32_t amount) { return Get(currencyType) >= amount; }

Currency* CurrenciesController::GetCurrency(Currency::Type currencyType)
{
    return Find(currencies, currenciesLink, currencyType);
}

// Handlers run last and therefore read the new balance. An unknown type changes nothing, as Find
// has already logged the error.
void CurrenciesController::Change(Currency::Type currencyType, int32_t newAmount, int difference)
{
    Currency* currency = Find(currencies, currenciesLink, currencyType);
    if (!currency) return;
    currency->SetAmount(newAmount);
    SaveController::MarkAsSaveIsRequired();
    currency->InvokeChangeEvent(difference);
}

// 32-bit arithmetic that wraps, as the balance's integer type does.
static int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

void CurrenciesController::Set(Currency::Type currencyType, int32_t amount) { Change(currencyType, amount, 0); }

void CurrenciesController::Add(Currency::Type currencyType, int32_t amount)
{
    // The sum is made in 64 bits and then cut to 32: 2147483647 plus 1 becomes -2147483648.
    Change(currencyType, Wrap(int64_t(Get(currencyType)) + amount), amount);
}

void CurrenciesController::Substract(Currency::Type currencyType, int32_t amount)
{
    // The negation is widened as well, because -(-2147483648) does not fit in 32 bits.
    Change(currencyType, Wrap(int64_t(Get(currencyType)) - amount), Wrap(-int64_t(amount)));
}

CurrenciesController::CallbackToken CurrenciesController::SubscribeGlobalCallback(CurrencyChangeDelegate currencyChange)
{
    // Numbering restarts at 1 after ResetClassState, so a token must not be kept across a reset.
    CallbackToken token = ++lastCallbackToken;
    std::vector<std::pair<int, uint64_t>>& entries = globalCallbacks[token];
    std::vector<Currency>& list = Currencies();
    // Covers the currencies listed at this moment; before Initialise the token is recorded with no
    // entries.
    for (size_t i = 0; i < list.size(); ++i)
        entries.emplace_back(static_cast<int>(i), list[i].OnCurrencyChanged.Add(currencyChange));
    return token;
}

void CurrenciesController::UnsubscribeGlobalCallback(CallbackToken token)
{
    auto it = globalCallbacks.find(token);
    if (it == globalCallbacks.end()) return;
    std::vector<Currency>& list = Currencies();
    // The list may have changed since subscribing, so indices past its end are skipped.
    for (const auto& [index, eventToken] : it->second)
        if (index < static_cast<int>(list.size())) list[static_cast<size_t>(index)].OnCurrencyChanged.Remove(eventToken);
    globalCallbacks.erase(it);
}

} // namespace Lumora
