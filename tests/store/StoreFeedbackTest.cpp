// What the store page answers to the player's taps: a shake and a buzz for what the balance does not cover, a
// celebration for what was just bought, and tabs that do not borrow the warning colour when not selected.
#include "core/audio/AudioController.h"
#include "core/currency/CurrenciesHelper.h"
#include "core/save/SaveController.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "store/UIStoreCelebration.h"
#include "store/UIStoreTab.h"
#include "tests/store/StorePageFixture.h"

#include <algorithm>

namespace Lumora::Store {
namespace {

using namespace Engine;

// Adds sound and simulated taps to the store page fixture, so that the cases go through input
// handling as a player would, instead of calling the store directly.
class StoreFeedbackTest : public Testing::StorePageFixture
{
protected:
    // The audio controller is created before the page opens, so that it is there for any sound the
    // page asks for.
    void OpenWithSound(int money)
    {
        GameObject* audio = GameObject::Create("Audio");
        audio->AddComponent<AudioController>()->Init(&settings, audio);
        Open(money);
        // Let the grid lay out and fix its positions before tapping.
        Run(0.2f);
    }
    /// The cell's clip is playing on one of the controller's sources.
    static bool Playing(const AudioClip* clip)
    {
        // A missing clip counts as not playing; otherwise a cell without a sound would match a
        // source that has no clip either.
        if (!clip || !AudioController::instance()) return false;
        for (const auto& source : AudioController::instance()->audioSources())
            if (source && source->clip() == clip && source->isPlaying()) return true;
        return false;
    }
    // Taps the centre of the cell's current rectangle and runs one frame so that the input is
    // handled. The cell must not be null, and its layout must have settled, or the tap lands
    // elsewhere.
    void TapCell(UIStoreItem* cell)
    {
        Input::InjectTap(AsRectTransform(cell->transform())->worldRect().center());
        StepFrames(1, UI_FRAME);
    }
    // Passed to the audio controller by address, so it is a member that lives as long as the case.
    AudioSettings settings;
};

TEST_F(StoreFeedbackTest, ATapOnWhatTheBalanceDoesNotCoverShakesFlashesAndBuysNothing)
{
    OpenWithSound(100);
    ProductData& beanie = Product("hat_cap_green"); // 150 coins
    UIStoreItem* cell = Cell("hat_cap_green");
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->CannotAfford());
    // The disabled button cannot be what answers the tap, so the shake has to come from the cell's
    // own handling.
    ASSERT_FALSE(cell->button->IsInteractable()) << "its button stays disabled";
    ASSERT_NE(cell->notEnoughMoneySound, nullptr) << "the cell is authored with a sound";
    // Position and selection are recorded before the tap; the checks at the end compare against
    // them rather than against fixed values.
    const Vector2 rest = AsRectTransform(cell->transform())->anchoredPosition();
    const std::string selected = StoreController::GetSelectedProductData(TabType::HatSkin)->uniqueId;
    const std::optional<std::string> savedSelection =
        StoreController::instance->database->GetSelected(TabType::HatSkin);

    TapCell(cell);
    EXPECT_TRUE(cell->IsShowingNotEnoughMoney());
    EXPECT_TRUE(Playing(cell->notEnoughMoneySound)) << "the buzz";
    Run(0.1f);
    // The absolute value accepts a swing to either side, as the direction at this moment does not
    // matter.
    EXPECT_GT(std::fabs(AsRectTransform(cell->transform())->anchoredPosition().x - rest.x), 3.0f)
        << "mid-shake";
    EXPECT_EQ(AsRectTransform(cell->transform())->anchoredPosition().y, rest.y) << "sideways only";
    EXPECT_NE(cell->costText->color, cell->notAvailableCostColor) << "the price flashes";

    // A second tap mid-shake starts again from where the cell rests.
    TapCell(cell);
    // Long enough for the restarted shake to end. Had the second tap taken the shifted position as
    // its resting place, the cell would stay displaced and the comparison with rest would fail.
    Run(1.0f);
    EXPECT_FALSE(cell->IsShowingNotEnoughMoney());
    EXPECT_EQ(AsRectTransform(cell->transform())->anchoredPosition(), rest) << "back in place";
    EXPECT_EQ(cell->costText->color, cell->notAvailableCostColor);
    EXPECT_EQ(cell->costOutline->transform()->localScale(), Vector3::one());

    // Nothing bought, nothing selected, nothing to save.
    EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money), 100);
    EXPECT_FALSE(beanie.IsUnlocked());
    EXPECT_EQ(beanie.RewardedVideoWatchedAmount(), 0);
    EXPECT_EQ(StoreController::GetSelectedProductData(TabType::HatSkin)->uniqueId, selected);
    // The selection is checked both in memory and in the save, since a default selection exists
    // without being written.
    EXPECT_EQ(StoreController::instance->database->GetSelected(TabType::HatSkin), savedSelection);
    EXPECT_FALSE(page->celebration->IsPlaying());
}

TEST_F(StoreFeedbackTest, TapsThatAreNotAboutCoinsGetNoShake)
{
    OpenWithSound(1000);
    struct Case
    {
        const char* id;
        const char* why;
    };
    // The crown comes last because buying it changes the selection and the balance; before that,
    // the yellow cap is still the selected item.
    const Case CASES[] = {
        {"hat_cap_yellow", "the selected item"},
        {"hat_soon", "a placeholder"},
        {"hat_crown", "an affordable item (it is bought)"},
    };
    for (const Case& c : CASES) {
        UIStoreItem* cell = Cell(c.id);
        ASSERT_NE(cell, nullptr) << c.id;
        TapCell(cell);
        // Looked up again because a purchase may rebuild the grid. A cell that is gone shows no
        // shake, so null passes.
        UIStoreItem* after = Cell(c.id);
        EXPECT_FALSE(after && after->IsShowingNotEnoughMoney()) << c.why;
        Run(0.2f);
    }
}

// The balance and the number on the page are separate: the crown's 900 coins leave the balance at
// 100 at once, while the shown figure runs down from 1000 to 100.
TEST_F(StoreFeedbackTest, ABuyCelebratesAndTheBalanceCountsDown)
{
    OpenWithSound(1000);
    UIStoreCelebration* celebration = page->celebration.Get();
    ASSERT_NE(celebration, nullptr);
    ASSERT_FALSE(celebration->IsPlaying()) << "opening the store celebrates nothing";
    ASSERT_EQ(page->ShownCoins(), 1000);

    TapCell(Cell("hat_crown")); // 900 coins
    EXPECT_TRUE(Product("hat_crown").IsUnlocked());
    EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money), 100) << "paid at once";
    EXPECT_TRUE(celebration->IsPlaying());
    EXPECT_TRUE(Playing(celebration->purchaseSound));
    // Counts only pieces that exist and are active, as the list may hold empty references.
    const int shown =
        static_cast<int>(std::count_if(celebration->Pieces().begin(), celebration->Pieces().end(),
                                       [](const Ref<Image>& p) { return p && p->isActiveAndEnabled(); }));
    EXPECT_EQ(shown, celebration->pieceCount + 1) << "the pieces and the ring";

    Run(0.2f);
    // Strictly between 1000 and 100 proves a count in progress: a jump would already show 100, and
    // a count not yet begun would show 1000.
    EXPECT_LT(page->ShownCoins(), 1000) << "counting down";
    EXPECT_GT(page->ShownCoins(), 100);
    EXPECT_EQ(page->coinsText->text, CurrenciesHelper::Format(page->ShownCoins()));
    // The page stays usable meanwhile: another cell can be tapped.
    UIStoreItem* cap = Cell("hat_cap_yellow");
    ASSERT_NE(cap, nullptr);
    EXPECT_TRUE(cap->button->IsInteractable());

    Run(1.0f);
    EXPECT_FALSE(celebration->IsPlaying());
    EXPECT_EQ(page->coinsText->text, "100");
    // Pieces are switched off rather than left invisible, so active objects do not remain over the
    // page.
    for (const Ref<Image>& piece : celebration->Pieces())
        EXPECT_FALSE(piece && piece->gameObject()->activeSelf()) << "the pieces go away";
    UIStoreItem* crown = Cell("hat_crown");
    ASSERT_NE(crown, nullptr);
    // The bought product's picture must end at its normal size, whatever the celebration did to
    // it.
    EXPECT_EQ(crown->productImage->transform()->localScale(), Vector3::one());

    // Selecting something already owned is no purchase.
    TapCell(Cell("hat_cap_yellow"));
    EXPECT_FALSE(celebration->IsPlaying());
}

TEST_F(StoreFeedbackTest, AnUnlockByVideosCelebratesToo)
{
    OpenWithSound(0);
    // With no coins at all, only the two videos can unlock the cap. The first brings it to one of
    // two, which is progress but no purchase and so no celebration.
    VideosEnd({true, true});
    TapCell(Cell("hat_cap_blue")); // two videos
    EXPECT_FALSE(page->celebration->IsPlaying()) << "one of two";
    Run(0.3f);
    // The cell is fetched again instead of being kept from the first tap, as the page may have
    // refreshed its grid in between.
    TapCell(Cell("hat_cap_blue"));
    EXPECT_TRUE(Product("hat_cap_blue").IsUnlocked());
    EXPECT_TRUE(page->celebration->IsPlaying());
}

TEST_F(StoreFeedbackTest, TheTabNotShownIsNeutralNotTheWarningColour)
{
    Open();
    auto colourOf = [this](int tab) {
        return page->TabButton(*StoreController::GetTab(tab))->backImage->color;
    };
    // Neutral means that the strongest and weakest channels lie less than 0.2 apart: a grey of
    // 0.5, 0.5, 0.5 gives 0, while an orange of 1.0, 0.6, 0.2 gives 0.8 and fails.
    auto neutral = [](Color c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 0.2f; };
    // Shows each tab in turn, so that both are checked as the selected one and as the other; with
    // two tabs, 1 - shown is the other index.
    for (int shown : {0, 1}) {
        ShowTab(shown);
        const int other = 1 - shown;
        EXPECT_EQ(colourOf(shown), StoreController::GetTab(shown)->backgroundColor) << "tab " << shown;
        Color c = colourOf(other);
        EXPECT_TRUE(neutral(c)) << "tab " << other << " while " << shown << " shows: " << c.r << " " << c.g
                                << " " << c.b;
    }
}

} // namespace
} // namespace Lumora::Store
