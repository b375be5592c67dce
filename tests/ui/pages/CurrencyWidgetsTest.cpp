// The flying-currency cloud and the balance display, on the authored main canvas with the game's currencies.
#include "tests/ui/pages/PagesFixture.h"

#include "core/audio/AudioController.h"
#include "core/audio/AudioSettings.h"
#include "core/currency/CurrenciesHelper.h"
#include "core/currency/FloatingCloudCases.h"
#include "core/ui/CurrencyBalanceText.h"
#include "core/ui/FloatingCloud.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Time.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"
#include "ui/pages/UIComplete.h"

#include <vector>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

// Works on the pages' real node paths, so renaming or moving a node in the authored canvas breaks
// these tests.
class CurrencyWidgetsTest : public PagesFixture
{
protected:
    void SetUp() override
    {
        PagesFixture::SetUp();
        // Fixed here so that amounts such as 1.5K read the same whatever separator was set before.
        CurrenciesHelper::SetDecimalSeparator(".");
    }
    // The cast is unchecked, so the path has to name a UI node; a missing node stays null.
    RectTransform* RectAt(const char* path) const { return static_cast<RectTransform*>(Find(path)); }
    /// The flying icons now on the page at path.
    std::vector<Transform*> Icons(const char* page) const
    {
        std::vector<Transform*> icons;
        Transform* p = Find(page);
        // Looks at direct children only, since the icons are put straight under the page and not
        // under the node they start from.
        for (int i = 0; i < p->childCount(); ++i)
            if (p->GetChild(i)->gameObject()->name == "Flying Money") icons.push_back(p->GetChild(i));
        return icons;
    }
};

TEST_F(CurrencyWidgetsTest, IconsBurstAroundTheStartAndTheCallbackRunsOnceTheLastHasLanded)
{
    Build();
    const FloatingCloudSettings* cloud = FloatingCloudCases::Find("Money");
    ASSERT_NE(cloud, nullptr) << "the Money currency registers its cloud";
    RectTransform* from = RectAt("Complete/Safe Area/Card/Reward/Amount");
    RectTransform* to = RectAt("Complete/Safe Area/Money");
    int arrived = 0;
    ASSERT_TRUE(FloatingCloud::SpawnCurrency("Money", from, to, 15, "+50", [&] { ++arrived; }));

    std::vector<Transform*> icons = Icons("Complete");
    // All icons appear at once; the stagger only delays their flights, so the full 15 can be
    // counted before any frame runs.
    ASSERT_EQ(icons.size(), 15u);
    Vector2 start = from->worldRect().center();
    float scale = Find("Complete")->gameObject()->GetComponentInParent<Canvas>()->scaleFactor();
    for (Transform* icon : icons) {
        Vector3 p = icon->position();
        // The radius is in canvas units and the positions are in screen pixels, hence the scale
        // factor; half a pixel is left for rounding.
        EXPECT_LE((Vector2(p.x, p.y) - start).magnitude(), cloud->radius * scale + 0.5f);
    }
    EXPECT_NE(Find("Complete/Floating Text"), nullptr);
    EXPECT_EQ(Get<Text>("Complete/Floating Text")->text, "+50");

    // The last icon starts 14 staggers late and flies for the flight time.
    const float last = 14 * FloatingCloud::STAGGER + FloatingCloud::FLIGHT_TIME;
    // Stops 0.06 s before the last landing; the 0.1 s run further down ends 0.04 s after it.
    Run(last - 0.06f);
    EXPECT_EQ(arrived, 0) << "not before the last icon lands";
    EXPECT_FALSE(Icons("Complete").empty());
    Run(0.1f);
    EXPECT_EQ(arrived, 1);
    // The callback may come before the landed icons are removed, so they get one more frame.
    StepFrames(1, UI_FRAME);
    EXPECT_TRUE(Icons("Complete").empty()) << "landed icons go away";
    Run(1.0f);
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(Find("Complete/Floating Text"), nullptr) << "the text fades and goes";
}

TEST_F(CurrencyWidgetsTest, TheAppearSoundPlaysAsTheIconsShowAndTheCollectSoundOnceTheyLand)
{
    Build();
    AudioSettings settings;
    GameObject* audio = GameObject::Create("Audio");
    audio->AddComponent<AudioController>()->Init(&settings, audio);
    // 48000 samples at 48000 Hz last one second, longer than the 0.7 s run below, so a sound that
    // has started still counts as playing at each check.
    AudioClip appear{"appear", 48000, 1, std::vector<float>(48000, 0.1f)};
    AudioClip collect{"collect", 48000, 1, std::vector<float>(48000, 0.1f)};
    Sprite gem;
    FloatingCloudSettings cloud;
    cloud.name = "Gems";
    cloud.icon = &gem;
    cloud.radius = 0.0f;
    cloud.appearAudioClip = &appear;
    cloud.collectAudioClip = &collect;
    FloatingCloudCases::Register(cloud);
    auto played = [&](const AudioClip* clip) {
        int n = 0;
        // Adds one per source playing the clip, so a sound started twice would give 2. Empty slots
        // are skipped.
        for (const auto& source : AudioController::instance()->audioSources())
            n += source && source->clip() == clip && source->isPlaying();
        return n;
    };

    int arrived = 0;
    ASSERT_TRUE(FloatingCloud::SpawnCurrency("Gems", RectAt("Complete/Safe Area/Card/Reward/Amount"),
                                             RectAt("Complete/Safe Area/Money"), 4, "", [&] { ++arrived; }));
    EXPECT_EQ(played(&appear), 1);
    EXPECT_EQ(played(&collect), 0);
    Run(0.3f);
    EXPECT_EQ(played(&collect), 0) << "not while they fly";
    Run(0.4f);
    EXPECT_EQ(arrived, 1);
    // Four icons land, yet only one source may play the sound.
    EXPECT_EQ(played(&collect), 1) << "once for the whole cloud";
}

TEST_F(CurrencyWidgetsTest, TheFlightWaitsWhileTheGameIsPaused)
{
    Build();
    int arrived = 0;
    FloatingCloud::SpawnCurrency("Money", RectAt("Complete/Safe Area/Card/Reward/Amount"),
                                 RectAt("Complete/Safe Area/Money"), 3, "", [&] { ++arrived; });
    // Paused after the spawn, so the icons already exist and have to hold their flight for 2 s of
    // real time.
    Time::timeScale = 0.0f;
    Run(2.0f);
    EXPECT_EQ(arrived, 0);
    EXPECT_EQ(Icons("Complete").size(), 3u);
    Time::timeScale = 1.0f;
    Run(1.0f);
    EXPECT_EQ(arrived, 1);
}

TEST_F(CurrencyWidgetsTest, WhatCannotFlyStillCallsBackAtOnce)
{
    Build();
    RectTransform* from = RectAt("Complete/Safe Area/Card/Reward/Amount");
    RectTransform* to = RectAt("Complete/Safe Area/Money");
    struct Case
    {
        const char* cloud;
        RectTransform* from;
        RectTransform* to;
        int count;
        const char* what;
    };
    // Each case spoils one argument. The call returns false but still runs the callback before it
    // returns, so whoever waits for the landing is never left hanging. The first case needs Gems
    // to be unregistered, so the cloud of the sound test must not outlast that test.
    const Case CASES[] = {
        {"Gems", from, to, 15, "unknown cloud"},
        {"Money", nullptr, to, 15, "no start"},
        {"Money", from, nullptr, 15, "no target"},
        {"Money", from, to, 0, "nothing to fly"},
    };
    for (const Case& c : CASES) {
        int arrived = 0;
        EXPECT_FALSE(FloatingCloud::SpawnCurrency(c.cloud, c.from, c.to, c.count, "", [&] { ++arrived; }))
            << c.what;
        EXPECT_EQ(arrived, 1) << c.what;
        EXPECT_TRUE(Icons("Complete").empty()) << c.what;
    }
}

TEST_F(CurrencyWidgetsTest, TheBalanceDisplayFollowsTheCurrencyWhileEnabled)
{
    // Made before the currencies are initialised, as a canvas early in a scene load.
    GameObject* label = GameObject::Create("Balance");
    label->AddComponent<RectTransform>();
    Text* text = label->AddComponent<Text>();
    // A marker that shows whether the display has written anything yet.
    text->text = "?";
    auto* balance = label->AddComponent<CurrencyBalanceText>();
    StepFrames(1, UI_FRAME);
    EXPECT_FALSE(balance->IsFollowing());
    EXPECT_EQ(text->text, "?");

    // Brings up the currencies with 1500 money, which the label made earlier has to pick up by
    // itself.
    Build(0, 1500);
    StepFrames(1, UI_FRAME);
    ASSERT_TRUE(balance->IsFollowing());
    EXPECT_EQ(text->text, "1.5K");

    struct Step
    {
        int add;
        const char* shown;
    };
    // From 1500 the balance goes to 2000, 10 and 18. The last step is a rise because the bump is
    // checked right after the loop.
    const Step STEPS[] = {{500, "2K"}, {-1990, "10"}, {8, "18"}};
    for (const Step& step : STEPS) {
        // A negative step is turned into a positive amount to subtract.
        if (step.add >= 0)
            CurrenciesController::Add(Currency::Type::Money, step.add);
        else
            CurrenciesController::Substract(Currency::Type::Money, -step.add);
        EXPECT_EQ(text->text, step.shown) << "after " << step.add;
    }
    // 0.1 s after the last rise the text is still enlarged; at 0.3 s it must be back at exactly 1.
    Run(0.1f);
    EXPECT_GT(text->transform()->localScale().x, 1.0f) << "a rise bumps the amount";
    Run(0.2f);
    EXPECT_FLOAT_EQ(text->transform()->localScale().x, 1.0f);

    label->SetActive(false);
    CurrenciesController::Set(Currency::Type::Money, 7);
    EXPECT_EQ(text->text, "18") << "a disabled display does not listen";
    label->SetActive(true);
    EXPECT_EQ(text->text, "7") << "and catches up when enabled";
    Object::DestroyImmediate(label);
    // The balance was 7, so 8 below shows that the change went through with the display destroyed.
    CurrenciesController::Add(Currency::Type::Money, 1); // no listener left behind
    EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money), 8);
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
