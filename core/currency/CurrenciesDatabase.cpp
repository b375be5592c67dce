/*
 * Sets up currencies in list order, so a later floating-cloud case replaces a same-named one.
 */
#include "core/currency/CurrenciesDatabase.h"

#include "engine/content/Registry.h"

namespace Lumora {

REGISTER_DATA_ASSET(CurrenciesDatabase);

void CurrenciesDatabase::Initialise()
{
    for (Currency& currency : currencies)
        currency.Initialise();
}

} // namespace Lumora
