#pragma once

#include "core/currency/Currency.h"

#include <vector>

namespace Lumora {

/// The game's currencies, in authored order (data asset "databases/currencies").
struct CurrenciesDatabase
{
    std::vector<Currency> currencies;

    std::vector<Currency>& Currencies() { return currencies; }
    /// Initialises every currency in order.
    void Initialise();

    void Fields(Engine::FieldVisitor& v) { v("currencies", currencies); }
};

} // namespace Lumora
