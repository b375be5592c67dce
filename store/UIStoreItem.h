#pragma once

#include "core/tween/TweenCase.h"
#include "engine/base/AnimationCurve.h"
#include "engine/base/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"

#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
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

/// One cell of the store grid: a product's image and its price or video count.
class UIStoreItem : public Engine::Behaviour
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

    void Fields(Engine::FieldVisitor& v) override;

    void Init(ProductData& data, bool selected);
    void UpdatePriceText();
    void SetSelectedStatus(bool selected);
    /// The cell's click: selects an unlocked product, otherwise tries to unlock it.
    void OnButtonClicked();

    ProductData* Data() const { return data; }
    bool IsSelected() const { return isSelected; }

private:
    ProductData* data = nullptr;
    bool isSelected = false;
};

} // namespace Lumora::Store
