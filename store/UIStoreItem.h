#pragma once

#include "core/tween/TweenCase.h"
#include "engine/base/AnimationCurve.h"
#include "engine/base/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"

#include "engine/audio/AudioClip.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Lumora::Store {

struct ProductData;

/// The click animation of a store cell: three authored curves of scale over the bounce's progress.
struct SimpleBounce
{
    float bounceDuration = 0.25f;
    Engine::AnimationCurve bounceScaleX;
    Engine::AnimationCurve bounceScaleY;
    Engine::AnimationCurve bounceScaleZ;
    TweenCaseRef<> bounceCase;
    Engine::Ref<Engine::Transform> transform;

    void Fields(Engine::FieldVisitor& v);
    void Init(Engine::Transform* target) { transform = target; }
    /// Restarts the bounce; onComplete runs at its end.
    void Bounce(Engine::SimpleCallback onComplete = {});
    Engine::Vector3 ScaleAt(float progress) const;
};

/// One cell of the store grid: a product's image and its price or video count. A tap on a coin product the
/// balance does not cover (its button is disabled) still answers: the cell shakes, the price flashes and a
/// sound plays; nothing is bought.
class UIStoreItem : public Engine::Behaviour, public Engine::IPointerClickHandler
{
public:
    Engine::Ref<Engine::Button> button;
    Engine::Ref<Engine::Image> productImage;
    Engine::Ref<Engine::Image> productMaskImage; // the cell's background
    Engine::Ref<Engine::GameObject> costOutline; // the price badge
    Engine::Ref<Engine::Image> costBackground;
    Engine::Ref<Engine::Image> currencyImage;
    Engine::Ref<Engine::Text> costText;
    Engine::Sprite* adsIcon = nullptr;
    Engine::Color inGamePurchaseTypeBackColor = Engine::Color::white();
    Engine::Color rewardedPurchaseTypeBackColor = Engine::Color::white();
    Engine::Color availableCostColor = Engine::Color::white();
    Engine::Color notAvailableCostColor = Engine::Color::white();
    Engine::Ref<Engine::Image> selectionOutlineImage;
    SimpleBounce bounce;
    const Engine::AudioClip* notEnoughMoneySound = nullptr; // a tap on what the balance does not cover
    float shakeDistance = 24.0f;                            // the first swing of that shake, reference pixels
    float shakeDuration = 0.45f;                            // seconds
    Engine::Color priceFlashColor = Engine::Color::white(); // the price flashes to it meanwhile

    void Fields(Engine::FieldVisitor& v) override;

    void Init(ProductData& data, bool selected);
    void UpdatePriceText();
    void SetSelectedStatus(bool selected);
    /// The cell's click: selects an unlocked product, otherwise tries to unlock it.
    void OnButtonClicked();
    /// A click that the disabled button let through: the not-enough-coins answer when that is why.
    void OnPointerClick(Engine::PointerEventData& eventData) override;
    /// Shakes the cell, flashes the price, plays notEnoughMoneySound and vibrates shortly.
    void ShowNotEnoughMoney();
    /// The not-enough-coins answer is playing.
    bool IsShowingNotEnoughMoney() const { return shaking; }
    /// A locked coin product the balance does not cover.
    bool CannotAfford() const;

    void OnDisable() override;

    ProductData* Data() const { return data; }
    bool IsSelected() const { return isSelected; }

private:
    void ShakeStep(float progress);
    void StopShake();

    ProductData* data = nullptr;
    bool isSelected = false;
    bool shaking = false;
    Engine::Vector2 restPosition; // where the cell sits when it does not shake
    TweenCaseRef<> shakeCase;
    int buttonClickFrame = -1; // the button took this frame's click
};

} // namespace Lumora::Store
