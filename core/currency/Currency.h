#pragma once

#include "core/save/ISaveObject.h"
#include "engine/content/FieldVisitor.h"
#include "engine/scene/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Engine {
class AudioClip;
class GameObject;
class Sprite;
} // namespace Engine

namespace Lumora {

class Pool;
class Currency;

/// Called after every change of a currency's amount: the currency and the signed change.
using CurrencyChangeDelegate = std::function<void(Currency& currency, int difference)>;

/// One in-game currency: its authored look (icon, 3D model, floating-coin effect), its balance kept in a
/// save object, and the event raised when the balance changes. Entries of CurrenciesDatabase.
class Currency
{
public:
    enum class Type
    {
        Money = 0,
    };

    /// The persistent balance: save object with one stored field, JSON {"amount":0}.
    class Save : public ISaveObject
    {
    public:
        int32_t amount = 0;

        int32_t Amount() const { return amount; }
        void SetAmount(int32_t value) { amount = value; }

        void Flush() override {}
        void Fields(SaveFields& fields) override { fields("amount", amount); }
    };

    /// Authored settings of the floating-coin effect for this currency.
    struct FloatingCloudCase
    {
        bool addToCloud = false;                          // register a floating-coin effect for the currency
        float radius = 200;                               // spread of the flying icons, canvas units (read by the effect)
        Engine::GameObject* specialTemplate = nullptr;    // a custom effect object, or none for the icon
        const Engine::AudioClip* appearAudioClip = nullptr;  // played when the icons appear
        const Engine::AudioClip* collectAudioClip = nullptr; // played when they arrive

        bool AddToCloud() const { return addToCloud; }
        float Radius() const { return radius; }
        Engine::GameObject* SpecialTemplate() const { return specialTemplate; }
        const Engine::AudioClip* AppearAudioClip() const { return appearAudioClip; }
        const Engine::AudioClip* CollectAudioClip() const { return collectAudioClip; }

        void Fields(Engine::FieldVisitor& v);
    };

    Type currencyType = Type::Money;
    Engine::Sprite* icon = nullptr;      // shown next to prices and balances
    Engine::GameObject* model = nullptr; // 3D model of the currency; the template of its pool
    bool displayAlways = false;          // authored display flag
    FloatingCloudCase floatingCloud;

    /// Raised after every change of the amount through CurrenciesController, with the signed difference.
    Engine::Event<Currency&, int> OnCurrencyChanged;

    void Fields(Engine::FieldVisitor& v);

    Type CurrencyType() const { return currencyType; }
    Engine::Sprite* Icon() const { return icon; }
    Engine::GameObject* Model() const { return model; }
    bool DisplayAlways() const { return displayAlways; }
    /// The pool of the model, made by Initialise (none before).
    Lumora::Pool* Pool() const { return pool.get(); }

    /// The balance; setting it raises no event and marks no save (CurrenciesController does both).
    int32_t Amount() const { return save->amount; }
    void SetAmount(int32_t value) { save->amount = value; }
    /// The balance for display: CurrenciesHelper::Format(Amount()).
    std::string AmountFormatted() const;

    /// Attaches the persistent balance (CurrenciesController does, from the save system).
    void SetSave(std::shared_ptr<Save> newSave);
    const std::shared_ptr<Save>& GetSave() const { return save; }
    /// Raises OnCurrencyChanged with (this, difference).
    void InvokeChangeEvent(int difference);

    /// Makes the model's pool ("Money": size 1, growing, no container) and registers the floating-coin case.
    void Initialise();

    /// The type's name: "Money".
    static const char* TypeName(Type type);

private:
    std::shared_ptr<Lumora::Pool> pool;
    // A detached balance until the controller attaches the saved one.
    std::shared_ptr<Save> save = std::make_shared<Save>();
};

} // namespace Lumora

REGISTER_ENUM_NAMES(Lumora::Currency::Type, "Money")
