/*
 * Runs the store screen: tabs, product preview, grid, coin balance and the slide in and out.
 * Initialise must come first, as it makes the cell pool and records the resting height both
 * animations use. Opening the page and changing the tab both redraw through InitStoreUI, which
 * returns the cells to the pool, rebuilds the preview, fills the grid and then looks for new
 * unlocks. The page listens to the reward currency from PlayShowAnimation until PlayHideAnimation.
 * Tween and video callbacks can outlive the page, so they hold a Ref to it and test it first.
 */
#include "store/UIStorePage.h"

#include "core/ads/AdsManager.h"
#include "core/currency/CurrenciesController.h"
#include "core/currency/CurrenciesHelper.h"
#include "core/pool/PoolManager.h"
#include "core/tween/TransformTweens.h"
#include "core/tween/Tween.h"
#include "core/tween/UITweens.h"
#include "core/ui/FloatingCloud.h"
#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "store/StoreController.h"
#include "store/StorePreview3D.h"
#include "store/UIStoreItem.h"
#include "store/UIStoreItemsGrid.h"
#include "ui/framework/UIController.h"
#include "ui/pages/UIMainMenu.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Lumora::Store {

using namespace Engine;

REGISTER_COMPONENT(UIStorePage);
REGISTER_ACTION(UIStorePage, GetCoinsForAdsButton);
REGISTER_ACTION(UIStorePage, GetCoinsForAdsButtonX);
REGISTER_ACTION(UIStorePage, CloseButton);

namespace {
constexpr float PREVIEW_FADE_TIME = 0.3f;
// The panel passes its resting height by this much, both before it settles on opening and before
// it drops on closing.
constexpr float PANEL_OVERSHOOT_Y = 100.0f;
constexpr float PANEL_LONG_TIME = 0.4f;
constexpr float PANEL_SHORT_TIME = 0.2f;
constexpr float WIDGET_SCALE_TIME = 0.3f;

// Accepts null, so references that are not set can be passed without a test at each call.
void SetActive(Component* c, bool active)
{
    if (c) c->gameObject()->SetActive(active);
}
} // namespace

void UIStorePage::Fields(FieldVisitor& v)
{
    v("tabs", tabs);
    v("storeAnimatedPanelRect", storeAnimatedPanelRect);
    v("storePanelBackground", storePanelBackground);
    v("productsScroll", productsScroll);
    v("scrollbarVertical", scrollbarVertical);
    v("scrollFadeImage", scrollFadeImage);
    v("storeItemTemplate", storeItemTemplate);
    v("previewCanvasGroup", previewCanvasGroup);
    v("backgroundImage", backgroundImage);
    v("previewImage", previewImage);
    v("previewRawImage", previewRawImage);
    v("closeButton", closeButton);
    v("coinsPanel", coinsPanel);
    v("coinsText", coinsText);
    v("coinsPanelCurrencyImage", coinsPanelCurrencyImage);
    v("coinsForAdsText", coinsForAdsText);
    v("coinsForAdsCurrencyImage", coinsForAdsCurrencyImage);
    v("updateAdsButton", updateAdsButton);
    v("updateCoinAdsButton", updateCoinAdsButton);
    v("storeGrid", storeGrid);
    v("scrollView", scrollView);
    v("celebration", celebration);
    v("coinsCountDownTime", coinsCountDownTime, FieldMeta::Range(0));
}

// The currency and the tweens could otherwise still call into a page that is going away. The pool
// pointer is cleared only when it points at the page's own pool, which dies with the page, and
// live only when no later page has taken it over in Initialise.
void UIStorePage::OnDestroy()
{
    UnsubscribeCurrency();
    for (TweenCaseRef<>& c : animationCases)
        KillActive(c);
    KillActive(coinsCountCase);
    if (storeItemPool == ownPool.get()) storeItemPool = nullptr;
    if (live.raw() == this) live.Reset();
}

// Keeps the 3D picture at the size it is shown in. Texture sizes are whole pixels and the
// rectangle's need not be, so differences under 1.5 are let pass: a 512 texture stays for a width
// of 513 and is remade for 514. Without that margin a fractional size could rebuild the rig every
// frame.
void UIStorePage::LateUpdate()
{
    StorePreview3D* preview = storePreview3D.Get();
    if (!preview || !preview->Texture() || !previewRawImage) return;
    const Rect shown = previewRawImage->rectTransform()->worldRect();
    if (std::fabs(shown.width - static_cast<float>(preview->Texture()->width())) < 1.5f &&
        std::fabs(shown.height - static_cast<float>(preview->Texture()->height())) < 1.5f)
        return;
    preview->FitToScreenRect(shown);
    preview->Init();
    // The new picture's shape frames the product anew.
    if (selectedProductData) preview->SpawnProduct(*selectedProductData);
    previewRawImage->texture = preview->Texture();
}

void UIStorePage::Initialise()
{
    live = this;
    // Must be read while the panel stands at its resting place, before an animation moves it:
    // opening settles at this height and closing starts from an overshoot above it.
    if (storeAnimatedPanelRect) startedStorePanelRectPositionY = storeAnimatedPanelRect->anchoredPosition().y;
    PoolSettings settings(STORE_ITEM_POOL_NAME, storeItemTemplate, 10, true);
    storeItemPool = PoolManager::AddPool<UIStoreItem>(settings);
    if (!storeItemPool) {
        // No pool registry in this scene: the page keeps its cells' pool itself.
        ownPool = std::make_unique<PoolGeneric<UIStoreItem>>(settings);
        ownPool->Initialize();
        storeItemPool = ownPool.get();
    }
    if (coinsForAdsText)
        coinsForAdsText->text = "GET\n" + std::to_string(StoreController::CoinsForAdsAmount());
    rewardForAdsCurrency = CurrenciesController::GetCurrency(StoreController::CoinsForAdsCurrency());
}

// Null for a tab that InitTabs gave no button. The key is the tab's address, so an equal copy of
// the tab is not found.
UIStoreTab* UIStorePage::TabButton(const TabData& tab) const
{
    auto it = tabsDictionary.find(&tab);
    return it == tabsDictionary.end() ? nullptr : it->second.Get();
}

// Pairs tabs and buttons by index. With 3 tabs and 5 buttons the last two are hidden; with more
// tabs than buttons the surplus tabs get none and an error is logged. An empty button slot leaves
// the tab of that index without a button.
void UIStorePage::InitTabs(UIStoreTab::SimpleTabDelegate onTabClicked)
{
    tabsDictionary.clear();
    int count = StoreController::TabsCount();
    int buttons = static_cast<int>(tabs.size());
    if (buttons < count) Log::Error("[Store Module] Not enough tabs in store page ui");
    int shown = std::min(count, buttons);
    for (int i = 0; i < buttons; ++i) {
        UIStoreTab* button = tabs[i].Get();
        if (!button) continue;
        button->gameObject()->SetActive(i < shown);
        if (i >= shown) continue;
        TabData* tab = StoreController::GetTab(i);
        button->Init(*tab, onTabClicked);
        tabsDictionary[tab] = button;
    }
}

// InitStoreUI draws the tab that StoreController holds as selected, not the argument, so the
// controller must have switched to this tab before the call.
void UIStorePage::SetSelectedTab(TabData& tabData)
{
    for (auto& [tab, button] : tabsDictionary)
        if (button) button->SetSelectedStatus(tab == &tabData);
    InitStoreUI(true);
}

void UIStorePage::DestroyPreview()
{
    if (storePreview3D) {
        // Destroying waits for the end of the frame: hidden now, the old rig does not show in the new one's
        // picture (both stand at the same spot).
        storePreview3D->gameObject()->SetActive(false);
        Object::Destroy(storePreview3D->gameObject());
    }
    storePreview3D.Reset();
    // The image must not go on showing the picture of a rig that is being destroyed.
    if (previewRawImage) previewRawImage->texture.reset();
}

// The order matters: cells return to the pool before InitPage takes them out again, the selected
// product is known before the preview and grid use it, and the grid is filled before the search
// for new unlocks.
void UIStorePage::InitStoreUI(bool resetScroll)
{
    TabData* tab = StoreController::SelectedTabData();
    if (!tab) return;
    if (storeItemPool) storeItemPool->ReturnToPoolEverything(true);
    selectedProductData = StoreController::GetSelectedProductData(*tab);

    if (tab->previewType == PreviewType::Preview_3D) {
        SetActive(previewRawImage.Get(), true);
        SetActive(backgroundImage.Get(), false);
        SetActive(previewImage.Get(), false);
        DestroyPreview();
        if (tab->previewTemplate) {
            GameObject* rig = Object::Instantiate(tab->previewTemplate);
            StorePreview3D* preview = rig->GetComponent<StorePreview3D>();
            if (preview) {
                storePreview3D = preview;
                // Size first, then Init, then the product, and the texture is read last;
                // LateUpdate repeats this order when the size changes.
                if (previewRawImage) preview->FitToScreenRect(previewRawImage->rectTransform()->worldRect());
                preview->Init();
                if (selectedProductData) preview->SpawnProduct(*selectedProductData);
                if (previewRawImage) previewRawImage->texture = preview->Texture();
            } else {
                Log::Error("[Store Module] The preview rig of tab \"" + tab->name +
                           "\" has no StorePreview3D");
                Object::Destroy(rig);
            }
        }
    } else {
        SetActive(previewRawImage.Get(), false);
        SetActive(backgroundImage.Get(), true);
        SetActive(previewImage.Get(), true);
        // A rig left over from a 3D tab has to go here too, or it would stay in the scene behind a
        // flat preview.
        DestroyPreview();
    }
    if (previewImage && selectedProductData) previewImage->sprite = selectedProductData->Preview2DSprite();
    if (backgroundImage) backgroundImage->color = tab->backgroundColor;

    InitPage(resetScroll);
    UpdateCurrentPage(true);
    for (auto& [t, button] : tabsDictionary)
        if (button) button->SetSelectedStatus(t == tab);
    CelebrateNewUnlocks();
}

// Takes the baseline for celebrations from all tabs, not just the selected one; otherwise the
// first visit to another tab would celebrate products owned long before.
void UIStorePage::RememberUnlocked()
{
    unlockedSeen.clear();
    for (int i = 0; i < StoreController::TabsCount(); ++i)
        if (TabData* tab = StoreController::GetTab(i))
            for (ProductData* p : StoreController::GetProducts(*tab))
                if (p && p->IsUnlocked()) unlockedSeen.insert(p->uniqueId);
}

void UIStorePage::CelebrateNewUnlocks()
{
    // Every redraw comes through here, so coins, videos and free unlocks all find it the same way.
    TabData* tab = StoreController::SelectedTabData();
    if (!tab || !storeGrid) return;
    UIStoreItem* unlockedCell = nullptr;
    for (const Ref<UIStoreItem>& cell : storeGrid->StoreItemsList()) {
        ProductData* p = cell ? cell->Data() : nullptr;
        // The insert both tests and records. If one redraw finds two new unlocks, both are
        // recorded but only the later cell in the grid celebrates. A product unlocked in a tab
        // that is not drawn stays unrecorded, and is celebrated when its tab is drawn while the
        // page remains open.
        if (!p || p->isDummy || !p->IsUnlocked() || !unlockedSeen.insert(p->uniqueId).second) continue;
        unlockedCell = cell.Get();
    }
    // Tested after the loop, so unlocks count as seen even when there is no celebration to play.
    if (!unlockedCell || !celebration) return;
    RectTransform* icon = unlockedCell->productImage ? unlockedCell->productImage->rectTransform() : nullptr;
    celebration->Play(icon ? icon : AsRectTransform(unlockedCell->transform()));
}

void UIStorePage::InitPage(bool resetScroll)
{
    TabData* tab = StoreController::SelectedTabData();
    if (!tab || !storeGrid) return;
    storeGrid->Init(StoreController::GetProducts(*tab),
                    selectedProductData ? selectedProductData->uniqueId : "", storeItemPool);
    if (resetScroll && scrollView) scrollView->SetNormalizedPosition({0.0f, 1.0f});
}

// Refreshes the page around the existing cells without taking new ones from the pool; InitPage
// does that. The flag covers only the cells, while colours and scrolling are set on every call.
void UIStorePage::UpdateCurrentPage(bool redrawStorePage)
{
    TabData* tab = StoreController::SelectedTabData();
    if (!tab) return;
    currentPageProducts = StoreController::GetProducts(*tab);
    if (redrawStorePage && storeGrid)
        storeGrid->UpdateItems(selectedProductData ? selectedProductData->uniqueId : "");
    if (storePanelBackground) storePanelBackground->color = tab->backgroundColor;
    if (scrollFadeImage) scrollFadeImage->color = tab->backgroundColor;
    // Scrolling, the scrollbar and the fade go together: all three are off while the products fit
    // without scrolling.
    bool scrolls = static_cast<int>(currentPageProducts.size()) > PRODUCTS_WITHOUT_SCROLL;
    if (productsScroll) productsScroll->SetEnabled(scrolls);
    if (scrollbarVertical) scrollbarVertical->SetActive(scrolls);
    if (scrollFadeImage) scrollFadeImage->gameObject()->SetActive(scrolls);
}

// Tweens of a close that is still running are killed first, since they move the same panel,
// widgets and preview that opening is about to animate.
void UIStorePage::PlayShowAnimation()
{
    for (TweenCaseRef<>& c : animationCases)
        KillActive(c);
    animationCases.clear();
    if (previewCanvasGroup) {
        previewCanvasGroup->alpha = 0.0f;
        animationCases.push_back(DOFade(previewCanvasGroup.Get(), 1.0f, PREVIEW_FADE_TIME));
    }
    // Must precede the redraw, which would otherwise celebrate everything already owned. What was
    // unlocked while the page was closed joins the baseline and gets no burst.
    RememberUnlocked();
    InitStoreUI(true);

    Ref<UIStorePage> self(this);
    if (storeAnimatedPanelRect) {
        Vector2 at = storeAnimatedPanelRect->anchoredPosition();
        // The panel jumps below and then rises in two legs. With a resting height of 0 it goes up
        // to 100 in 0.4 seconds and back to 0 in another 0.2, and only then is the page reported
        // open.
        storeAnimatedPanelRect->SetAnchoredPosition({at.x, PANEL_BOTTOM_OFFSET_Y});
        auto up =
            DOAnchoredPosition(storeAnimatedPanelRect.Get(),
                               {at.x, startedStorePanelRectPositionY + PANEL_OVERSHOOT_Y}, PANEL_LONG_TIME);
        up->SetEasing(Ease::Type::SineInOut);
        up->OnComplete([self, x = at.x] {
            if (!self || !self->storeAnimatedPanelRect) return;
            auto settle = DOAnchoredPosition(self->storeAnimatedPanelRect.Get(),
                                             {x, startedStorePanelRectPositionY}, PANEL_SHORT_TIME);
            settle->SetEasing(Ease::Type::SineInOut);
            settle->OnComplete([self] {
                if (self) UIController::OnPageOpened(self.Get());
            });
            // The second leg starts inside a callback, so it is added here for a later show, hide
            // or destroy to be able to kill it.
            self->animationCases.push_back(settle);
        });
        animationCases.push_back(up);
    } else {
        // Without a panel the page must still be reported open; waiting a frame lets this method
        // finish first.
        animationCases.push_back(Tween::NextFrame([self] {
            if (self) UIController::OnPageOpened(self.Get());
        }));
    }
    for (Component* widget :
         {static_cast<Component*>(closeButton.Get()), static_cast<Component*>(coinsPanel.Get())}) {
        if (!widget) continue;
        widget->transform()->SetLocalScale(Vector3::zero());
        auto grow = DOScale(widget, 1.0f, WIDGET_SCALE_TIME);
        grow->SetEasing(Ease::Type::SineOut);
        animationCases.push_back(grow);
    }
    SubscribeCurrency();
}

// Mirrors the opening: a short rise, then the long drop, after which the page is reported closed.
// The preview rig is destroyed at the start, so its image fades without a picture.
void UIStorePage::PlayHideAnimation()
{
    // This also kills the balance count, which writes the coin panel's scale and would fight the
    // shrinking started below.
    UnsubscribeCurrency();
    for (TweenCaseRef<>& c : animationCases)
        KillActive(c);
    animationCases.clear();
    for (Component* widget :
         {static_cast<Component*>(closeButton.Get()), static_cast<Component*>(coinsPanel.Get())}) {
        if (!widget) continue;
        auto shrink = DOScale(widget, 0.0f, WIDGET_SCALE_TIME);
        shrink->SetEasing(Ease::Type::SineIn);
        animationCases.push_back(shrink);
    }
    DestroyPreview();
    if (previewCanvasGroup)
        animationCases.push_back(DOFade(previewCanvasGroup.Get(), 0.0f, PREVIEW_FADE_TIME));

    Ref<UIStorePage> self(this);
    if (storeAnimatedPanelRect) {
        float x = storeAnimatedPanelRect->anchoredPosition().x;
        auto up =
            DOAnchoredPosition(storeAnimatedPanelRect.Get(),
                               {x, startedStorePanelRectPositionY + PANEL_OVERSHOOT_Y}, PANEL_SHORT_TIME);
        up->SetEasing(Ease::Type::SineInOut);
        up->OnComplete([self, x] {
            if (!self || !self->storeAnimatedPanelRect) return;
            auto down = DOAnchoredPosition(self->storeAnimatedPanelRect.Get(), {x, PANEL_BOTTOM_OFFSET_Y},
                                           PANEL_LONG_TIME);
            down->SetEasing(Ease::Type::SineInOut);
            down->OnComplete([self] {
                if (self) UIController::OnPageClosed(self.Get());
            });
            self->animationCases.push_back(down);
        });
        animationCases.push_back(up);
    } else {
        animationCases.push_back(Tween::NextFrame([self] {
            if (self) UIController::OnPageClosed(self.Get());
        }));
    }
}

// Drops an existing subscription first, so opening twice in a row does not leave two handlers.
void UIStorePage::SubscribeCurrency()
{
    UnsubscribeCurrency();
    if (!rewardForAdsCurrency) return;
    Ref<UIStorePage> self(this);
    currencySubscription = rewardForAdsCurrency->OnCurrencyChanged.Add([self](Currency&, int) {
        if (self) self->UpdateCoinsText();
    });
    currencySubscribed = true;
    // Opening shows the balance as it is; only changes while the page shows are animated.
    KillActive(coinsCountCase);
    knownBalance = rewardForAdsCurrency->Amount();
    // With a balance of 500 and 50 coins still flying from a video, the page opens showing 450 and
    // reaches 500 when they land.
    ShowCoins(knownBalance - coinsInFlight);
    if (coinsPanelCurrencyImage) coinsPanelCurrencyImage->sprite = rewardForAdsCurrency->Icon();
    if (coinsForAdsCurrencyImage) coinsForAdsCurrencyImage->sprite = rewardForAdsCurrency->Icon();
}

// May be called when nothing is subscribed: the flag keeps the handler from being removed twice.
void UIStorePage::UnsubscribeCurrency()
{
    KillActive(coinsCountCase);
    if (currencySubscribed && rewardForAdsCurrency)
        rewardForAdsCurrency->OnCurrencyChanged.Remove(currencySubscription);
    currencySubscribed = false;
}

// Shows a gain at once and lets a spending count down. Paying 120 out of 300 leaves 180, less than
// knownBalance, so the number runs from 300 to 180. The comparison must be made before
// knownBalance takes the new amount.
void UIStorePage::UpdateCoinsText()
{
    if (!coinsText || !rewardForAdsCurrency) return;
    // Coins still flying are not on the balance shown yet.
    const int target = rewardForAdsCurrency->Amount() - coinsInFlight;
    // Only coins spent count down: coins that start flying lower the target without leaving the balance.
    const bool spent = rewardForAdsCurrency->Amount() < knownBalance;
    knownBalance = rewardForAdsCurrency->Amount();
    KillActive(coinsCountCase);
    if (!spent || target >= shownCoins || coinsCountDownTime <= 0) {
        ShowCoins(target);
        return;
    }
    // Spent: the balance counts down to what is left, the panel pulsing meanwhile.
    Ref<UIStorePage> self(this);
    // Starts from the number on screen, so a second purchase during a count carries on from there
    // without a jump.
    const float from = static_cast<float>(shownCoins);
    coinsCountCase = Tween::DoFloat(from, static_cast<float>(target), coinsCountDownTime, [self](float v) {
        if (!self) return;
        self->ShowCoins(static_cast<int>(std::lround(v)));
        if (self->coinsPanel) {
            float left = self->rewardForAdsCurrency ? std::fabs(v - self->rewardForAdsCurrency->Amount()) : 0;
            // The panel stays 8 percent larger while the number is more than half a coin from the
            // balance.
            self->coinsPanel->SetLocalScale(Vector3::one() * (left > 0.5f ? 1.08f : 1.0f));
        }
    });
    if (coinsCountCase) {
        coinsCountCase->SetEasing(Ease::Type::QuadOut);
        // Sets the exact target and the normal scale, whatever the last step left behind.
        coinsCountCase->OnComplete([self, target] {
            if (!self) return;
            self->ShowCoins(target);
            if (self->coinsPanel) self->coinsPanel->SetLocalScale(Vector3::one());
        });
    } else {
        ShowCoins(target);
    }
}

// Records the number even when there is no text to write, since the next countdown starts from it.
void UIStorePage::ShowCoins(int amount)
{
    shownCoins = amount;
    if (coinsText) coinsText->text = CurrenciesHelper::Format(amount);
}

// With no video ready, the two buttons swap places instead; CloseButton swaps them back for the
// next visit.
void UIStorePage::GetCoinsForAdsButton()
{
    if (AdsManager::IsRewardBasedVideoLoaded()) {
        ShowCoinsForVideo();
        return;
    }
    SetActive(updateAdsButton.Get(), true);
    SetActive(updateCoinAdsButton.Get(), false);
}

void UIStorePage::GetCoinsForAdsButtonX()
{
    ShowCoinsForVideo();
}

void UIStorePage::ShowCoinsForVideo()
{
    Ref<UIStorePage> self(this);
    // The offer as it stood when the video was asked for: the store may be rebuilt before it ends.
    const int amount = StoreController::CoinsForAdsAmount();
    const Currency::Type currency = StoreController::CoinsForAdsCurrency();
    StoreController::ShowRewardedVideo([self, amount, currency](bool hasReward) {
        if (!hasReward) return;
        // Credited when the video earns it, page or no page (a reload while the video played): the flying
        // coins only show it.
        CurrenciesController::Add(currency, amount);
        if (self) self->OnCoinsForVideo(amount);
    });
}

// The coins are already in the balance here. From 200 coins, a video worth 50 makes the balance
// 250 with 50 in flight, so 200 stays on show until they land. The same amount is added and later
// subtracted, so several flights can overlap.
void UIStorePage::OnCoinsForVideo(int amount)
{
    coinsInFlight += amount;
    UpdateCoinsText();
    Ref<UIStorePage> self(this);
    FlyCoins([self, amount] {
        if (!self) return;
        self->coinsInFlight -= amount;
        self->UpdateCoinsText();
        // The currency handler changes only the number, so this refresh is what makes cells the
        // new coins can pay for clickable.
        self->UpdateCurrentPage(true);
    });
}

// Coins fly from the offer's text to the balance text; an end whose text is not set is passed as
// null. The callback is handed over to the effect, which must run it, or the coins would stay
// counted as in flight.
void UIStorePage::FlyCoins(SimpleCallback onArrived)
{
    std::string cloud = rewardForAdsCurrency ? Currency::TypeName(rewardForAdsCurrency->CurrencyType()) : "";
    RectTransform* from = coinsForAdsText ? coinsForAdsText->rectTransform() : nullptr;
    RectTransform* to = coinsText ? coinsText->rectTransform() : nullptr;
    // Without the effect the coins still arrive, at once.
    FloatingCloud::SpawnCurrency(cloud, from, to, FLYING_COINS_COUNT, "", std::move(onArrived));
}

void UIStorePage::CloseButton()
{
    SetActive(updateAdsButton.Get(), false);
    SetActive(updateCoinAdsButton.Get(), true);
    // The main menu is requested from the hide callback, not right after the call, so hiding the
    // store comes first.
    UIController::HidePage<UIStorePage>([] { UIController::ShowPage<Sudsfire::UIMainMenu>(); });
}

// Reaches the page through live, so callers need no reference to it; with no live page this does
// nothing. Only the image component is switched, and the rig and its texture stay as they are.
void UIStorePage::EnablePreviewRawImage()
{
    if (live && live->previewRawImage) live->previewRawImage->SetEnabled(true);
}

void UIStorePage::DisablePreviewRawImage()
{
    if (live && live->previewRawImage) live->previewRawImage->SetEnabled(false);
}

} // namespace Lumora::Store
