/*
 * Keeps a text in step with a currency through an event subscription held while the component is
 * enabled. OnEnable tries to subscribe, and Update retries each frame until the currency can be
 * found. Success sets the icon and draws the balance at once, since the event reports only later
 * changes; those reach OnChanged, which redraws and may start a bump. The subscribed flag keeps
 * repeated calls from adding a second handler or removing one twice.
 */
#include "core/ui/CurrencyBalanceText.h"

#include "core/currency/CurrenciesController.h"
#include "core/currency/CurrenciesHelper.h"
#include "core/tween/TransformTweens.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

namespace Lumora {

using namespace Engine;

REGISTER_COMPONENT(CurrencyBalanceText);

namespace {
/// The currency of that type among the initialised ones, or none (quietly: early in a load there are none).
Currency* Find(Currency::Type type)
{
    for (Currency& currency : CurrenciesController::Currencies())
        if (currency.CurrencyType() == type) return &currency;
    return nullptr;
}
} // namespace

void CurrencyBalanceText::Fields(FieldVisitor& v)
{
    v("currencyType", currencyType);
    v("amountText", amountText);
    v("iconImage", iconImage);
    v("formatted", formatted);
    v("bumpOnIncrease", bumpOnIncrease);
}

void CurrencyBalanceText::Awake()
{
    if (!amountText) amountText.Reset(gameObject()->GetComponent<Text>());
}

void CurrencyBalanceText::OnEnable()
{
    TrySubscribe();
}

void CurrencyBalanceText::OnDisable()
{
    Unsubscribe();
    KillActive(bumpCase);
}

void CurrencyBalanceText::Update()
{
    if (!subscribed) TrySubscribe();
}

bool CurrencyBalanceText::TrySubscribe()
{
    if (subscribed) return true;
    Currency* currency = Find(currencyType);
    if (!currency) return false;
    // The handler tests this reference before use, so a change raised after the component is gone
    // does nothing.
    Ref<CurrencyBalanceText> self(this);
    token = currency->OnCurrencyChanged.Add([self](Currency&, int difference) {
        if (self) self->OnChanged(difference);
    });
    subscribed = true;
    if (iconImage && currency->Icon()) iconImage->sprite = currency->Icon();
    Redraw();
    return true;
}

void CurrencyBalanceText::Unsubscribe()
{
    if (!subscribed) return;
    subscribed = false;
    if (Currency* currency = Find(currencyType)) currency->OnCurrencyChanged.Remove(token);
}

void CurrencyBalanceText::Redraw()
{
    if (!amountText) return;
    Currency* currency = Find(currencyType);
    if (!currency) return;
    amountText->text = formatted ? currency->AmountFormatted() : std::to_string(currency->Amount());
}

void CurrencyBalanceText::OnChanged(int difference)
{
    Redraw();
    if (!bumpOnIncrease || difference <= 0 || !amountText) return;
    KillActive(bumpCase);
    // A bump killed part way can leave the text larger than normal, so the scale returns to one
    // before the next bump starts.
    amountText->transform()->SetLocalScale(Vector3::one());
    bumpCase = DOPushScale(amountText->transform(), BUMP_SCALE, 1.0f, BUMP_TIME, BUMP_TIME);
}

} // namespace Lumora
