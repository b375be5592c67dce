/*
 * Fills a store cell from a product, sends its clicks to StoreController and answers a tap the
 * balance cannot cover with a shake. Init keeps the product, draws it and ends in
 * SetSelectedStatus, which decides whether the button takes clicks. A click the button takes goes
 * through OnButtonClicked to selecting or buying; one it refuses is left to OnPointerClick, which
 * may start the shake. Cells are pooled, so tween callbacks hold a Ref and test it before use, and
 * a cell that is disabled while shaking is first put back at rest.
 */
#include "store/UIStoreItem.h"

#include "core/audio/AudioController.h"
#include "core/audio/Vibration.h"
#include "core/currency/CurrenciesController.h"
#include "core/tween/Tween.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "store/StoreController.h"

#include <cmath>
#include <string>

namespace Lumora::Store {

using namespace Engine;

REGISTER_COMPONENT(UIStoreItem);
REGISTER_ACTION(UIStoreItem, OnButtonClicked);

namespace {
// Sine periods over the whole shake. The extra half still ends on zero, sin(7 pi), so the cell
// arrives at its resting place without a jump.
constexpr float SHAKE_SWINGS = 3.5f;  // to and fro within the shake
// The absolute sine gives three humps, with their peaks at progress 1/6, 1/2 and 5/6.
constexpr float PRICE_FLASHES = 3.0f; // flashes of the price within the shake
constexpr float BADGE_PULSE = 0.18f;  // the price badge grows by this share at each flash
} // namespace

// Lists the authored values only: bounceCase and transform are run-time state, set by Bounce and
// Init.
void SimpleBounce::Fields(FieldVisitor& v)
{
    v("bounceDuration", bounceDuration);
    v("bounceScaleX", bounceScaleX);
    v("bounceScaleY", bounceScaleY);
    v("bounceScaleZ", bounceScaleZ);
}

Vector3 SimpleBounce::ScaleAt(float progress) const
{
    // An unauthored curve leaves that axis at rest.
    auto at = [progress](const AnimationCurve& c) { return c.length() > 0 ? c.Evaluate(progress) : 1.0f; };
    return {at(bounceScaleX), at(bounceScaleY), at(bounceScaleZ)};
}

// Kills the running bounce first, so two tweens never write the same scale. Without a target there
// is nothing to animate and onComplete runs at once, so a caller waiting for the end is not left
// hanging.
void SimpleBounce::Bounce(SimpleCallback onComplete)
{
    KillActive(bounceCase);
    if (!transform) {
        if (onComplete) onComplete();
        return;
    }
    Ref<Transform> target = transform;
    // A copy of the curves: the cell may be destroyed while its bounce still runs.
    SimpleBounce curves;
    curves.bounceScaleX = bounceScaleX;
    curves.bounceScaleY = bounceScaleY;
    curves.bounceScaleZ = bounceScaleZ;
    bounceCase = Tween::DoFloat(0.0f, 1.0f, bounceDuration, [target, curves](float progress) {
        if (target) target->SetLocalScale(curves.ScaleAt(progress));
    });
    if (bounceCase && onComplete) bounceCase->OnComplete(std::move(onComplete));
}

void UIStoreItem::Fields(FieldVisitor& v)
{
    v("button", button);
    v("productImage", productImage);
    v("productMaskImage", productMaskImage);
    v("costOutline", costOutline);
    v("costBackground", costBackground);
    v("currencyImage", currencyImage);
    v("costText", costText);
    v("adsIcon", adsIcon);
    v("inGamePurchaseTypeBackColor", inGamePurchaseTypeBackColor);
    v("rewardedPurchaseTypeBackColor", rewardedPurchaseTypeBackColor);
    v("availableCostColor", availableCostColor);
    v("notAvailableCostColor", notAvailableCostColor);
    v("selectionOutlineImage", selectionOutlineImage);
    v("bounce", bounce);
    v("notEnoughMoneySound", notEnoughMoneySound);
    v("shakeDistance", shakeDistance, FieldMeta::Range(0));
    v("shakeDuration", shakeDuration, FieldMeta::Range(0));
    v("priceFlashColor", priceFlashColor);
}

// Cells are reused, so each branch sets both the picture and the badge whatever the cell showed
// before. The product is kept by address and must outlive its stay in this cell.
void UIStoreItem::Init(ProductData& product, bool selected)
{
    data = &product;
    bounce.Init(transform());
    auto showBadge = [this](bool shown) {
        if (costOutline) costOutline->SetActive(shown);
    };
    // Tested before the unlock state, so a dummy shows the locked picture and no price either way.
    if (product.isDummy) {
        if (productImage) productImage->sprite = product.lockedSprite;
        showBadge(false);
    } else if (product.IsUnlocked()) {
        if (productImage) productImage->sprite = product.openedSprite;
        showBadge(false);
        if (button) button->SetInteractable(true);
    } else {
        if (productImage) productImage->sprite = product.lockedSprite;
        showBadge(true);
        // For a video product the cost counts videos, not coins: one watched out of a cost of 3
        // reads "1/3".
        if (product.purchaseType == ProductData::PurchaseType::RewardedVideo) {
            if (costBackground) costBackground->color = rewardedPurchaseTypeBackColor;
            if (currencyImage) currencyImage->sprite = adsIcon;
            if (costText)
                costText->text =
                    std::to_string(product.RewardedVideoWatchedAmount()) + "/" + std::to_string(product.cost);
            if (button) button->SetInteractable(true);
        } else {
            if (costBackground) costBackground->color = inGamePurchaseTypeBackColor;
            Currency* currency = CurrenciesController::GetCurrency(product.currency);
            if (currencyImage) currencyImage->sprite = currency ? currency->Icon() : nullptr;
            if (costText) costText->text = std::to_string(product.cost);
        }
        UpdatePriceText();
    }
    TabData* shown = StoreController::SelectedTabData();
    if (productMaskImage && shown) productMaskImage->color = shown->productBackgroundColor;
    // Has to come last: it reads the product stored above and overrides the button state set in
    // the branches.
    SetSelectedStatus(selected);
}

// Runs again on each grid refresh and at the end of a shake, where it takes the flash colour off
// the price. A coin product needs only its colour here, as Init wrote the number; a video product
// also gets its watched count again.
void UIStoreItem::UpdatePriceText()
{
    if (!data || !costText) return;
    if (data->purchaseType == ProductData::PurchaseType::RewardedVideo) {
        costText->color = availableCostColor;
        costText->text =
            std::to_string(data->RewardedVideoWatchedAmount()) + "/" + std::to_string(data->cost);
    } else {
        costText->color = CurrenciesController::HasAmount(data->currency, data->cost) ? availableCostColor
                                                                                      : notAvailableCostColor;
    }
}

// The selected cell and dummies take no clicks. With a balance of 300, a locked coin product
// costing 500 disables the button, and that is what lets OnPointerClick answer the tap instead.
void UIStoreItem::SetSelectedStatus(bool selected)
{
    isSelected = selected;
    bool clickable = false;
    if (data && !data->isDummy && !selected) {
        clickable = data->IsUnlocked() || data->purchaseType == ProductData::PurchaseType::RewardedVideo ||
                    CurrenciesController::HasAmount(data->currency, data->cost);
    }
    if (button) button->SetInteractable(clickable);
    if (selectionOutlineImage) selectionOutlineImage->gameObject()->SetActive(selected);
}

void UIStoreItem::OnButtonClicked()
{
    if (!data) return;
    // Noted before the store is called, because OnPointerClick compares it later in the same frame
    // to see that this click was already handled.
    buttonClickFrame = Time::frameCount;
    AudioController::PlaySound(AudioController::Sounds().buttonSound, 1.0f, 1.0f);
    bounce.Bounce();
    // The click may redraw the grid and hand this cell back to the pool: keep the product, not the cell.
    ProductData& product = *data;
    if (product.IsUnlocked())
        StoreController::SelectProduct(product);
    else
        StoreController::BuyProduct(product, true, false);
}

} // namespace Lumora::Store

namespace Lumora::Store {

bool UIStoreItem::CannotAfford() const
{
    return data && !data->isDummy && !data->IsUnlocked() &&
           data->purchaseType == ProductData::PurchaseType::InGameCurrency &&
           !CurrenciesController::HasAmount(data->currency, data->cost);
}

void UIStoreItem::OnPointerClick(PointerEventData&)
{
    // The button's own click has run first and may have redrawn the grid, handing this cell another product.
    if (buttonClickFrame == Time::frameCount) return;
    // A button also refuses clicks on selected and dummy cells; CannotAfford then keeps those
    // silent.
    if (!isActiveAndEnabled() || (button && button->IsInteractable())) return;
    if (CannotAfford()) ShowNotEnoughMoney();
}

// Sound and vibration come first, so they still answer the tap when the cell has no RectTransform
// to shake.
void UIStoreItem::ShowNotEnoughMoney()
{
    if (notEnoughMoneySound) AudioController::PlaySound(notEnoughMoneySound, 1.0f, 1.0f);
    Vibration::Vibrate(AudioController::Vibrations().shortVibration);
    RectTransform* rect = AsRectTransform(transform());
    if (!rect) return;
    // A second tap restarts the shake from where the cell rests, not from where it swung to.
    if (!shaking) restPosition = rect->anchoredPosition();
    KillActive(shakeCase);
    // Both ShakeStep and StopShake return at once unless this is set, so it must be up before the
    // tween starts or the fallback below runs.
    shaking = true;
    Ref<UIStoreItem> self(this);
    shakeCase = Tween::DoFloat(0.0f, 1.0f, shakeDuration, [self](float progress) {
        if (self) self->ShakeStep(progress);
    });
    if (shakeCase)
        shakeCase->OnComplete([self] {
            if (self) self->StopShake();
        });
    else
        StopShake();
}

// A sideways sine that fades linearly with progress. With a distance of 24, the first peak at
// progress 1/14 is about 22.3 to the positive side, halfway the cell is at -12, and at the end it
// is at 0.
void UIStoreItem::ShakeStep(float progress)
{
    if (!shaking) return;
    if (RectTransform* rect = AsRectTransform(transform())) {
        float swing =
            std::sin(progress * Mathf::PI * 2.0f * SHAKE_SWINGS) * (1.0f - progress) * shakeDistance;
        rect->SetAnchoredPosition(restPosition + Vector2(swing, 0.0f));
    }
    // At progress 0.5 the flash is 1: the price has the full flash colour and the badge a scale of
    // 1.18.
    float flash = std::fabs(std::sin(progress * Mathf::PI * PRICE_FLASHES));
    if (costText) costText->color = Color::Lerp(notAvailableCostColor, priceFlashColor, flash);
    if (costOutline) costOutline->transform()->SetLocalScale(Vector3::one() * (1.0f + BADGE_PULSE * flash));
}

// Reached from the tween's end, from a tween that did not start and from OnDisable. The guard
// matters for the last: a cell that is not shaking may have no valid restPosition and must not be
// moved to it.
void UIStoreItem::StopShake()
{
    if (!shaking) return;
    shaking = false;
    KillActive(shakeCase);
    if (RectTransform* rect = AsRectTransform(transform())) rect->SetAnchoredPosition(restPosition);
    if (costOutline) costOutline->transform()->SetLocalScale(Vector3::one());
    UpdatePriceText();
}

void UIStoreItem::OnDisable()
{
    // Back in the pool mid-shake: the next product must find the cell at rest.
    StopShake();
}

} // namespace Lumora::Store
