// The bot takes in the screen only when it could tap: never in the quarter second after a tap, nor while the
// view moves on to the next stage. Its eyes are rays, counted by the physics queries its look makes.
#include "app/BuildList.h"
#include "core/save/SaveController.h"
#include "engine/content/Assets.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/bot/Bot.h"
#include "tests/integration/FreshGameFixture.h"
#include "ui/framework/UIController.h"
#include "ui/pages/UIGame.h"

#include <filesystem>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

class BotPaceTest : public FreshGameFixture
{
protected:

    struct Pace
    {
        int playingLooks = 0;  // frames on the game page on which the bot cast rays
        int looksTooSoon = 0;  // of those, within the tap interval after a tap on the game page
        int framesTooSoon = 0; // frames within that interval
        bool cleared = false;
    };

    /// Plays the first level with the bot, counting the rays it casts before each frame.
    Pace PlayFirstLevel(bool lookWhileWaiting)
    {
        Bot::Settings settings;
        settings.firstLevel = settings.lastLevel = 1;
        settings.seed = 3;
        settings.lookWhileWaiting = lookWhileWaiting;
        Bot bot(settings, [](const std::string&) {});
        Pace pace;
        double lastTap = -1;
        for (int frame = 0; frame < 60 * 90 && !bot.Finished(); ++frame) {
            const bool playing =
                UIController::GetPage<UIGame>() && UIController::GetPage<UIGame>()->IsPageDisplayed();
            const uint64_t queries = Physics::QueryCount();
            const int taps = bot.TapCount();
            const double now = Time::unscaledTime;
            bot.BeforeFrame();
            const bool looked = Physics::QueryCount() > queries;
            const bool tooSoon = lastTap >= 0 && now < lastTap + settings.minTapInterval;
            if (playing && looked) ++pace.playingLooks;
            if (playing && tooSoon) {
                ++pace.framesTooSoon;
                pace.looksTooSoon += looked;
            }
            if (bot.TapCount() > taps) lastTap = playing ? now : -1;
            StepFrames(1);
        }
        pace.cleared = bot.Finished() && bot.ExitCode() == 0;
        return pace;
    }
};

TEST_F(BotPaceTest, TheBotLooksOnlyWhenItCouldTap)
{
    const Pace pace = PlayFirstLevel(false);
    EXPECT_TRUE(pace.cleared);
    EXPECT_GT(pace.playingLooks, 0);
    EXPECT_GT(pace.framesTooSoon, 0) << "the bot tapped in the level";
    EXPECT_EQ(pace.looksTooSoon, 0) << "of " << pace.framesTooSoon << " frames right after a tap";
}

TEST_F(BotPaceTest, TheEarlierPaceLooksRightAfterATapToo)
{
    // The benchmark's baseline: it looks every few frames, whatever it could do about what it sees.
    const Pace pace = PlayFirstLevel(true);
    EXPECT_TRUE(pace.cleared);
    EXPECT_GT(pace.looksTooSoon, 0);
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
