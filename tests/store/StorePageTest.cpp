// The authored store page over the authored catalogue, in a headless game scene with the page framework.
#include "core/pool/PoolManager.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "store/StoreController.h"
#include "store/StorePreview3D.h"
#include "store/UIStoreItem.h"
#include "store/UIStoreItemsGrid.h"
#include "store/UIStorePage.h"
#include "tests/store/StorePageFixture.h"
#include "ui/pages/UIMainMenu.h"

#include <functional>
#include <set>

namespace Lumora::Store {
namespace {

using namespace Engine;
using Sudsfire::UIMainMenu;

// Drives the opened store page by calling the handlers its buttons use, then compares three
// things: what the page and its cells show, what the static controllers hold, and what the save
// file contains. Each test begins by opening the page, with a starting balance, a catalogue edit
// or a first frame length where it matters, and advances time with Run so that slides, flying
// coins and delayed layout work can finish. Videos are scripted, so their outcome and timing are
// chosen by the test. Because the controllers are static, a test that loops over cases tears the
// fixture down and sets it up again between them.
class StorePageTest : public Testing::StorePageFixture
{
};

TEST_F(StorePageTest, OpensOnTheHatTabAndClosingReturnsToTheMenu)
{
    std::vector<std::string> opened, closed;
    auto openToken = UIController::OnPageOpenedEvent().Add(
        [&](UIPage*, std::type_index t) { opened.push_back(t.name()); });
    auto closeToken = UIController::OnPageClosedEvent().Add(
        [&](UIPage*, std::type_index t) { closed.push_back(t.name()); });
    // The page events are static and outlive the test, while both handlers capture local vectors
    // by reference. Removing them in a destructor also covers an ASSERT that returns early, and
    // since this object is declared after the vectors, it is destroyed before them.
    struct Unsubscribe
    {
        uint64_t open, close;
        ~Unsubscribe()
        {
            UIController::OnPageOpenedEvent().Remove(open);
            UIController::OnPageClosedEvent().Remove(close);
        }
    } unsubscribe{openToken, closeToken};
    Open();
    EXPECT_TRUE(page->IsPageDisplayed());
    // ASSERT rather than EXPECT, because the next line indexes the vector.
    ASSERT_EQ(opened.size(), 1u) << "the show animation reports its end";
    EXPECT_EQ(opened[0], typeid(UIStorePage).name());
    EXPECT_EQ(StoreController::SelectedTabData()->type, TabType::HatSkin);
    EXPECT_EQ(page->storeAnimatedPanelRect->anchoredPosition().y, 0.0f) << "the panel is back at rest";
    EXPECT_EQ(page->storeGrid->StoreItemsList().size(),
              StoreController::GetProducts(*StoreController::GetTab(0)).size());

    page->CloseButton();
    // Samples the closing twice: after 0.3 s the panel is still moving and the page counts as
    // displayed, and by 0.9 s in total it has gone. The closed event must have come exactly once
    // by then.
    Run(0.3f);
    EXPECT_TRUE(page->IsPageDisplayed()) << "still sliding out";
    Run(0.6f);
    EXPECT_FALSE(page->IsPageDisplayed());
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_TRUE(UIController::GetPage<UIMainMenu>()->IsPageDisplayed()) << "the menu follows the closing";
    EXPECT_EQ(page->Preview3D(), nullptr) << "the rig goes with the page";
}

TEST_F(StorePageTest, TheMenusStoreButtonOpensTheStore)
{
    // Opening and closing the store first leaves the menu on screen, so its button is pressed from
    // the state a player would press it in.
    Open();
    page->CloseButton();
    Run(1.0f);
    ASSERT_FALSE(page->IsPageDisplayed());
    UIMainMenu* menu = UIController::GetPage<UIMainMenu>();
    // The menu reaches the store through a registered opener. Checking for it first separates a
    // missing registration from a transition that fails later.
    ASSERT_TRUE(UIMainMenu::HasStoreOpener());
    menu->StoreButton();
    Run(1.5f);
    EXPECT_TRUE(page->IsPageDisplayed());
    EXPECT_FALSE(menu->IsPageDisplayed());
}

TEST_F(StorePageTest, FewerTabButtonsThanTabsShowsWhatFitsAndSaysSo)
{
    Open();
    Ref<UIStoreTab> second = page->tabs[1];
    // Leaves one button for two tabs. The log is then cleared so that only a message from the
    // InitTabs call below can satisfy the search, and the tab callback is empty because no tab is
    // pressed here.
    page->tabs.pop_back();
    log->Clear();
    page->InitTabs([](TabData&) {});
    bool said = false;
    for (auto& e : log->entries())
        said = said || e.message == "[Store Module] Not enough tabs in store page ui";
    EXPECT_TRUE(said);
    // Buttons are handed out in tab order, so the first tab keeps its button and the second gets
    // null. Callers of TabButton have to expect that null.
    EXPECT_NE(page->TabButton(*StoreController::GetTab(0)), nullptr);
    EXPECT_EQ(page->TabButton(*StoreController::GetTab(1)), nullptr);
}

TEST_F(StorePageTest, OnlyATabOfMoreThanSixProductsScrolls)
{
    // The gun tab cut down to its first six products, the hat tab as authored.
    Open(0, [](StoreDatabase& database) {
        // The count goes up only for products of tab 1, because && stops at the first false
        // operand; the seventh gun and later ones are erased. It is captured by reference so that
        // copies of the predicate made by the algorithm share one count.
        int guns = 0;
        std::erase_if(database.products, [&](const ProductData& p) { return p.tabId == 1 && ++guns > 6; });
    });
    // Guards the premise: the hat tab must lie above the limit, while the gun tab below lies
    // exactly on it. Six products still fit without scrolling, so a limit changed to "six or more"
    // would fail here.
    ASSERT_GT(StoreController::GetProducts(*StoreController::GetTab(0)).size(), 6u);
    EXPECT_TRUE(Active("Store/Panel/Scroll/Scrollbar"));
    EXPECT_TRUE(page->productsScroll->enabled());
    ShowTab(1);
    ASSERT_EQ(StoreController::GetProducts(*StoreController::GetTab(1)).size(), 6u);
    EXPECT_FALSE(Active("Store/Panel/Scroll/Scrollbar"));
    EXPECT_FALSE(page->productsScroll->enabled());
    EXPECT_EQ(page->storeGrid->StoreItemsList().size(), 6u) << "the hat cells went back to the pool";
}

TEST_F(StorePageTest, CellsShowTheirLockStatePriceAndClickability)
{
    // A balance of zero makes any coin price too dear, which separates the reasons for a cell not
    // being clickable: placeholder, already selected, or unaffordable.
    Open(0);
    UIStoreItem* soon = Cell("hat_soon");
    UIStoreItem* green = Cell("hat_cap_green");
    UIStoreItem* blue = Cell("hat_cap_blue");
    UIStoreItem* yellow = Cell("hat_cap_yellow");
    // All four are checked together before any is dereferenced, since one missing id would
    // otherwise crash the test.
    ASSERT_TRUE(soon && green && blue && yellow);
    EXPECT_FALSE(soon->button->IsInteractable()) << "a placeholder cannot be clicked";
    EXPECT_FALSE(soon->costOutline->activeSelf()) << "nor shows a price";
    EXPECT_EQ(soon->productImage->sprite, Product("hat_soon").lockedSprite);
    EXPECT_FALSE(yellow->button->IsInteractable()) << "the selected cell";
    EXPECT_TRUE(yellow->selectionOutlineImage->gameObject()->activeSelf());
    EXPECT_FALSE(green->button->IsInteractable()) << "too dear";
    EXPECT_EQ(green->costText->color, green->notAvailableCostColor);
    // Blue is priced in videos, so an empty purse does not disable it. Its text counts videos
    // watched against videos needed: none of two so far.
    EXPECT_TRUE(blue->button->IsInteractable()) << "videos can always be tried";
    EXPECT_EQ(blue->costText->text, "0/2");
}

TEST_F(StorePageTest, CoinsForAVideoMakeADearItemBuyable)
{
    Open(100);
    ASSERT_EQ(StoreController::CoinsForAdsAmount(), 100);
    UIStoreItem* green = Cell("hat_cap_green"); // 150 coins
    ASSERT_FALSE(green->button->IsInteractable());
    // The first video ends without a reward and the second with one, so the balance goes 100, 100,
    // 200. Each Run leaves time for the video's result and the flying coins to arrive before the
    // balance is read.
    VideosEnd({false, true});
    page->GetCoinsForAdsButtonX();
    Run(2.0f);
    EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money), 100) << "no reward, no coins";
    page->GetCoinsForAdsButtonX();
    Run(2.0f);
    EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money), 200);
    EXPECT_EQ(page->coinsText->text, Product("hat_cap_green").currency == Currency::Type::Money ? "200" : "");
    // The same cell object is read again without reopening the page, so the change of balance
    // itself must have refreshed its colour and clickability.
    EXPECT_TRUE(green->button->IsInteractable());
    EXPECT_EQ(green->costText->color, green->availableCostColor);

    // One click both buys and selects: 200 coins less the price of 150 leaves 50, and the cap
    // becomes the hat tab's selected product.
    green->OnButtonClicked();
    EXPECT_TRUE(Product("hat_cap_green").IsUnlocked());
    EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money), 50);
    EXPECT_EQ(StoreController::GetSelectedProductData(TabType::HatSkin), &Product("hat_cap_green"));
}

TEST_F(StorePageTest, CoinsForAVideoReachTheFileWhenTheSceneReloadsBeforeTheyLand)
{
    struct Case
    {
        const char* when;
        bool rewardAfterReload; // else the reload comes while the coins fly
    };
    for (const Case c : {Case{"while the coins fly", false}, Case{"during the video", true}}) {
        // The framework has already run SetUp once, so each case first takes that scene down and
        // then builds a new one. Without this the second case would start from the first one's
        // balance and save.
        TearDown();
        SetUp();
        Open(100);
        const int coins = StoreController::CoinsForAdsAmount();
        std::function<void(bool)> pending;
        // Keeps the callback instead of calling it, so the test decides whether the video ends
        // before or after the reload.
        StoreController::SetRewardedVideoShower([&](auto callback, bool) { pending = std::move(callback); });
        page->GetCoinsForAdsButtonX();
        ASSERT_TRUE(pending);
        if (!c.rewardAfterReload) {
            // The reward is granted but the coins are still in flight after 0.3 s, so the label
            // shows the old 100. A reload now must not lose coins that have been earned but not
            // yet shown.
            pending(true);
            Run(0.3f);
            EXPECT_EQ(page->coinsText->text, "100") << "the balance shown waits for the coins";
        }
        SceneManager::LoadScene("Game"); // a restart from the pause menu
        // One frame is stepped after the load request before a late reward is delivered, so in the
        // second case the callback runs when the page that asked for the video has been replaced.
        StepFrames(1, UI_FRAME);
        if (c.rewardAfterReload) pending(true);
        Run(2.0f);
        // Reads the balance back from the save rather than from memory. With 100 coins per video
        // both cases must end at 100 + 100 = 200.
        EXPECT_EQ(SaveAndReadBack().money, 100 + coins) << c.when;
    }
}

TEST_F(StorePageTest, ASelectionIsAnnouncedAfterThePageShowsIt)
{
    Open();
    std::vector<std::string> seenByPage;
    StoreController::OnProductSelected.Add([&](TabType, ProductData& p) {
        // Records what the page regards as selected at the moment the event fires. If the event
        // came before the redraw, this would still be the yellow cap.
        seenByPage.push_back(page->SelectedProductData() ? page->SelectedProductData()->uniqueId : "");
        EXPECT_EQ(p.uniqueId, "hat_cap_blue");
    });
    // Blue needs two videos. The first click only moves its count to 1/2 and must raise no
    // selection event; the second completes the price, unlocks the cap and selects it.
    VideosEnd({true, true});
    Cell("hat_cap_blue")->OnButtonClicked();
    EXPECT_EQ(Cell("hat_cap_blue")->costText->text, "1/2") << "the page shows the count";
    EXPECT_TRUE(seenByPage.empty());
    Cell("hat_cap_blue")->OnButtonClicked();
    ASSERT_EQ(seenByPage.size(), 1u);
    EXPECT_EQ(seenByPage[0], "hat_cap_blue") << "redrawn before the event";
    EXPECT_TRUE(Cell("hat_cap_blue")->selectionOutlineImage->gameObject()->activeSelf());
    EXPECT_FALSE(Cell("hat_cap_yellow")->selectionOutlineImage->gameObject()->activeSelf());
}

TEST_F(StorePageTest, ThePreviewRigShowsTheSelectionAndGivesBackItsTexture)
{
    Open();
    StorePreview3D* rig = page->Preview3D();
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(rig->PreviewObject(), nullptr);
    EXPECT_EQ(rig->PreviewObject()->name, "Cap Yellow");
    ASSERT_TRUE(rig->Texture());
    // The picture passes through one shared texture: the rig's camera draws into it and the page's
    // raw image shows it. Both ends must refer to the same object or the preview would stay blank
    // or stale.
    EXPECT_EQ(page->previewRawImage->texture, rig->Texture());
    EXPECT_EQ(rig->previewCamera->targetTexture, rig->Texture());
    EXPECT_TRUE(Active("Store/Panel/Preview/Raw"));
    EXPECT_FALSE(Active("Store/Panel/Preview/Image"));
    // A weak pointer does not keep the texture alive, so it expires only once the rig, the camera
    // and the raw image have all let go of it.
    std::weak_ptr<RenderTexture> first = rig->Texture();

    ShowTab(1);
    ASSERT_NE(page->Preview3D(), nullptr);
    // The old rig's pointer is only compared here, not dereferenced, because the tab change has
    // replaced that rig.
    EXPECT_NE(page->Preview3D(), rig);
    EXPECT_EQ(page->Preview3D()->PreviewObject()->name, "Foam Blaster");
    EXPECT_TRUE(first.expired()) << "the replaced rig's texture is released";
}

TEST_F(StorePageTest, AQuickRedrawIsLaidOutToo)
{
    Open();
    GridLayoutGroup* layout = page->storeGrid->gridLayourGroup.Get();
    EXPECT_FALSE(layout->enabled()) << "the layout is frozen after a redraw";
    // Two redraws 0.06 s apart. The check at 0.12 s after the first is only 0.06 s after the
    // second, whose cells still need the layout; a further 0.1 s brings the second to 0.16 s, when
    // its own freeze must have happened.
    page->InitStoreUI(false);
    Run(0.06f);
    page->InitStoreUI(false);
    Run(0.06f);
    EXPECT_TRUE(layout->enabled()) << "the first redraw's freeze must not cut the second short";
    Run(0.1f);
    EXPECT_FALSE(layout->enabled());
    EXPECT_FLOAT_EQ(UIStoreItemsGrid::GridHeight(9), 1240.0f);
    EXPECT_NEAR(UIStoreItemsGrid::GridHeight(10), 1253.33f, 0.01f);
}

TEST_F(StorePageTest, ASlowFirstFrameStillLaysTheGridOut)
{
    // The store opened, then one long frame (a slow phone, a big software-drawn window): the layout's freeze
    // comes due in that frame, before any layout pass has placed the new cells.
    Open(0, {}, 0.25f);
    const auto& cells = page->storeGrid->StoreItemsList();
    // With fewer cells the comparison of places would prove little.
    ASSERT_GE(cells.size(), 3u);
    // Cells that were never laid out share one position and collapse into one entry of the set, so
    // its size equals the cell count only if they all differ. Cutting to whole units keeps tiny
    // rounding differences from passing as separate places.
    std::set<std::pair<int, int>> places;
    for (const Ref<UIStoreItem>& cell : cells) {
        Vector2 p = AsRectTransform(cell->transform())->anchoredPosition();
        places.insert({static_cast<int>(p.x), static_cast<int>(p.y)});
    }
    EXPECT_EQ(places.size(), cells.size()) << "every cell in a place of its own";
}

TEST_F(StorePageTest, TheCoinsForVideoButtonAndTheGridStayAboveTheBanner)
{
    Open();
    GameObject* ads = Object::Instantiate(Assets::GetPrefab("prefabs/ads/dummy_canvas"));
    ASSERT_NE(ads, nullptr);
    ads->SetActive(true);
    Transform* banner = ads->transform()->Find("Banner");
    ASSERT_NE(banner, nullptr);
    // Both the canvas and the banner below it are switched on explicitly, since an inactive parent
    // would hide the banner; the short run then lets the layout settle before edges are measured.
    banner->gameObject()->SetActive(true);
    Run(0.1f);
    // Corner 0 is read as the bottom edge and corner 1 as the top, in world space, so rectangles
    // from two different canvases can be compared.
    auto bottomAndTop = [](Transform* t) {
        Vector3 corners[4];
        auto* rect = dynamic_cast<RectTransform*>(t);
        if (rect) rect->GetWorldCorners(corners);
        return std::pair(corners[0].y, corners[1].y);
    };
    const float bannerTop = bottomAndTop(banner).second;
    for (const char* path : {"Store/Panel/Coins For Video", "Store/Panel/No Video", "Store/Panel/Scroll"}) {
        ASSERT_NE(Find(path), nullptr) << path;
        // Touching the banner's top edge is allowed; only a bottom edge below it counts as hidden.
        EXPECT_GE(bottomAndTop(Find(path)).first, bannerTop) << path << " is hidden under the banner";
    }
}

} // namespace
} // namespace Lumora::Store
