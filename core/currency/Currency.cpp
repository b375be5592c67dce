/*
 * Connects a currency's authored data to its runtime parts: the balance object, the change event,
 * the model pool and the floating-coin case. Initialise builds the pool and registers the case
 * under the same type name, while SetSave later swaps the detached balance for the persistent one.
 */
#include "core/currency/Currency.h"

#include "core/currency/CurrenciesHelper.h"
#include "core/currency/FloatingCloudCases.h"
#include "core/pool/Pool.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/GameObject.h"
#include "engine/render/Sprite.h"

namespace Lumora {

void Currency::FloatingCloudCase::Fields(Engine::FieldVisitor& v)
{
    v("addToCloud", addToCloud);
    v("radius", radius);
    v("specialTemplate", specialTemplate);
    v("appearAudioClip", appearAudioClip);
    v("collectAudioClip", collectAudioClip);
}

void Currency::Fields(Engine::FieldVisitor& v)
{
    v("currencyType", currencyType);
    v("icon", icon);
    v("model", model);
    v("displayAlways", displayAlways);
    v("floatingCloud", floatingCloud);
}

const char* Currency::TypeName(Type type)
{
    const char* name = Engine::EnumName(type);
    return name ? name : "?";
}

std::string Currency::AmountFormatted() const { return CurrenciesHelper::Format(Amount()); }

void Currency::SetSave(std::shared_ptr<Save> newSave)
{
    // A null save is ignored, so the current balance object stays; Amount and SetAmount
    // dereference it without a check.
    if (newSave) save = std::move(newSave);
}

void Currency::InvokeChangeEvent(int difference)
{
    if (!OnCurrencyChanged.empty()) OnCurrencyChanged.Invoke(*this, difference);
}

void Currency::Initialise()
{
    pool = std::make_shared<Lumora::Pool>(PoolSettings(TypeName(currencyType), model, 1, true));

    // The pool above is made either way; this flag only decides whether a floating-coin case is
    // registered.
    if (!floatingCloud.addToCloud) return;
    FloatingCloudSettings settings;
    settings.name = TypeName(currencyType);
    settings.specialTemplate = floatingCloud.specialTemplate;
    // A custom template takes precedence: the icon stays null when one is set.
    if (!settings.specialTemplate) settings.icon = icon;
    settings.radius = floatingCloud.radius;
    settings.appearAudioClip = floatingCloud.appearAudioClip;
    settings.collectAudioClip = floatingCloud.collectAudioClip;
    FloatingCloudCases::Register(std::move(settings));
}

} // namespace Lumora
