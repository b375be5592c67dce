/*
 * Covers how a quality tier is picked, lowered and remembered. TierForDevice maps the renderer
 * name and screen size to a tier; Choose lets a tier stored in a PreferenceStore win over that,
 * and ChooseAtStart lets an environment variable win over both. ReportFrame takes frame times,
 * lowers the current tier after enough long ones and writes it to the store for the next start.
 * The governor tests drive QualityGovernor directly through Feed, with made-up frame times, so
 * they need no real waiting.
 */
#include "engine/render/QualitySettings.h"

#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/support/HeadlessFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Gives each test an empty preference file. The seed in its name is the same for all tests of one
// pass, so they share the path; without the removals a tier stored by one test would be read by
// the next.
class QualitySettingsTest : public Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        path = DataFolder::Path() + "/quality-settings-test-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".json";
        std::filesystem::remove(path);
    }
    void TearDown() override
    {
        std::filesystem::remove(path);
        HeadlessFixture::TearDown();
    }
    std::string path;
};

DeviceDescription Device(const char* renderer, int w, int h, const char* vendor = "")
{
    return {renderer, vendor, w, h};
}

} // namespace

TEST(QualityTierChoice, DevicesStartOnTheirTier)
{
    struct Case
    {
        DeviceDescription device;
        QualityTier tier;
    };
    // A word such as LLVM cannot decide alone: the Radeon row has it too and must stay High. For
    // recent phone GPUs the change lies between 1080 x 2400 (2,592,000 pixels, High) and 1170 x
    // 2532 (2,962,440, Medium), while a desktop GPU keeps High at 2560 x 1440 (3,686,400).
    const Case CASES[] = {
        // Rasterised on the CPU, whatever the screen.
        {Device("llvmpipe (LLVM 15.0.6, 256 bits)", 540, 960, "Mesa"), QualityTier::Low},
        {Device("softpipe", 1080, 1920, "Mesa"), QualityTier::Low},
        {Device(
             "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)",
             1080, 1920),
         QualityTier::Low},
        {Device("Microsoft Basic Render Driver", 1920, 1080), QualityTier::Low},
        // Old phone GPUs.
        {Device("Mali-400 MP", 720, 1280, "ARM"), QualityTier::Low},
        {Device("Adreno (TM) 306", 720, 1280, "Qualcomm"), QualityTier::Low},
        {Device("PowerVR SGX 544MP", 720, 1280), QualityTier::Low},
        // Phone GPUs of the middle.
        {Device("Mali-G52 MC2", 1080, 2400, "ARM"), QualityTier::Medium},
        {Device("Adreno (TM) 618", 1080, 2340, "Qualcomm"), QualityTier::Medium},
        // Recent phone GPUs: full look on a phone screen, less on a very large one.
        {Device("Adreno (TM) 740", 1080, 2340, "Qualcomm"), QualityTier::High},
        {Device("Adreno (TM) 740", 1440, 3120, "Qualcomm"), QualityTier::Medium},
        {Device("Apple GPU", 1170, 2532, "Apple Inc."), QualityTier::Medium},
        {Device("Apple GPU", 828, 1792, "Apple Inc."), QualityTier::High},
        {Device("Mali-G78 MP14", 1080, 2400, "ARM"), QualityTier::High},
        // Desktop GPUs.
        {Device("NVIDIA GeForce RTX 3060/PCIe/SSE2", 1920, 1080, "NVIDIA Corporation"), QualityTier::High},
        {Device("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", 2560, 1440, "AMD"),
         QualityTier::High},
        {Device("Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 5120, 2880, "Intel"), QualityTier::Medium},
        // A browser that hides the GPU, or no GL at all.
        {Device("WebKit WebGL", 1080, 1920, "WebKit"), QualityTier::Medium},
        {Device("", 0, 0), QualityTier::Medium},
    };
    for (const Case& c : CASES)
        EXPECT_EQ(QualitySettings::TierForDevice(c.device), c.tier)
            << c.device.renderer << " " << c.device.screenWidth << "x" << c.device.screenHeight;
}

TEST(QualityTierChoice, TierNamesReadBackAndAnythingElseIsNone)
{
    for (QualityTier t : {QualityTier::Low, QualityTier::Medium, QualityTier::High})
        EXPECT_EQ(QualitySettings::ParseTier(QualitySettings::TierName(t)), t);
    // Case does not matter, but the whole name must match: a trailing space, a prefix or a number
    // is refused.
    EXPECT_EQ(QualitySettings::ParseTier("medium"), QualityTier::Medium);
    for (const char* bad : {"", "Ultra", "2", "low ", "Hi"})
        EXPECT_FALSE(QualitySettings::ParseTier(bad).has_value()) << "'" << bad << "'";
}

TEST(QualityTierChoice, LowerTiersAskLess)
{
    const QualityLevel& low = QualitySettings::LevelOf(QualityTier::Low);
    const QualityLevel& medium = QualitySettings::LevelOf(QualityTier::Medium);
    const QualityLevel& high = QualitySettings::LevelOf(QualityTier::High);
    EXPECT_LE(low.msaaSamples, medium.msaaSamples);
    EXPECT_LT(medium.msaaSamples, high.msaaSamples);
    EXPECT_LT(medium.shadowResolution, high.shadowResolution);
    EXPECT_TRUE(low.blobShadows);
    EXPECT_FALSE(high.blobShadows);
    // The bias runs against the tier: the lower the tier, the larger it must be.
    EXPECT_GT(low.lodBias, medium.lodBias);
    EXPECT_GT(medium.lodBias, high.lodBias);
}

// --- The governor: only down, only after a run of long frames, never back and forth.

namespace {

struct FrameRun
{
    int frames;
    double seconds;
    double everyOtherFrame = 0; // when set, odd frames take this long instead
};

// Feeds the runs in order; returns the frame numbers (from 1) at which the tier dropped.
std::vector<int> Feed(QualityGovernor& g, QualityTier& tier, const std::vector<FrameRun>& runs)
{
    std::vector<int> drops;
    int frame = 0;
    for (const FrameRun& r : runs) {
        for (int i = 0; i < r.frames; ++i) {
            ++frame;
            // Odd means the index within the run, counted from 0, so a run opens with its normal
            // frame and exactly half of an even-length run is long.
            const double seconds = r.everyOtherFrame > 0 && i % 2 ? r.everyOtherFrame : r.seconds;
            // The governor only proposes a tier; the caller has to keep it and pass it in with the
            // next frame. The check on the step needs the enum to run without gaps from Low up to
            // High.
            if (std::optional<QualityTier> lower = g.AddFrame(seconds, tier)) {
                EXPECT_EQ(static_cast<int>(*lower), static_cast<int>(tier) - 1);
                tier = *lower;
                drops.push_back(frame);
            }
        }
    }
    return drops;
}

} // namespace

TEST(QualityGovernor, LowersOnlyAfterAWindowOfLongFramesAndOneStepAtATime)
{
    constexpr int W = QualityGovernor::WINDOW_FRAMES;
    constexpr int S = QualityGovernor::SETTLE_FRAMES;
    struct Case
    {
        const char* what;
        std::vector<FrameRun> runs;
        std::vector<int> drops; // frames at which the tier dropped, one step each
        QualityTier start = QualityTier::High;
    };
    // Against a budget of 1/45 s (0.022) frames of 1/20 s (0.05) are long and those of 1/60 s
    // (0.017) on time. The first drop comes at frame W; the next needs the settling frames plus a
    // full window, W + S + W, which fits into 3 * W frames only while S is no larger than W.
    const Case CASES[] = {
        {"frames on time", {{10 * W, 1.0 / 60}}, {}},
        {"one window of long frames drops one step", {{W, 1.0 / 20}}, {W}},
        {"long frames go on: a second step after settling and a fresh window",
         {{3 * W, 1.0 / 20}},
         {W, 2 * W + S}},
        {"half the frames long: no drop, ever", {{8 * W, 1.0 / 60, 1.0 / 20}}, {}},
        {"hitches (loads) do not count", {{5 * W, 0.5}}, {}},
        {"a short stall inside a good window does not drop",
         {{W / 2, 1.0 / 60}, {W / 5, 1.0 / 20}, {W, 1.0 / 60}},
         {}},
        {"already low: nothing lower", {{3 * W, 1.0 / 10}}, {}, QualityTier::Low},
    };
    for (const Case& c : CASES) {
        QualityGovernor g(1.0 / 45);
        QualityTier tier = c.start;
        // Feed changes tier, so the start is kept to check the total: from High, two drops must
        // end at Low.
        const QualityTier start = tier;
        EXPECT_EQ(Feed(g, tier, c.runs), c.drops) << c.what;
        EXPECT_EQ(static_cast<int>(tier), static_cast<int>(start) - static_cast<int>(c.drops.size()))
            << c.what;
    }
}

TEST(QualityGovernor, TheBudgetFollowsTheAimedRateButNeverAsksMoreThan45Fps)
{
    struct Case
    {
        int framesPerSecond;
        double budget;
    };
    // The budget is 1.35 frame times, but at least 1/45 s: at 60 it is 0.0225, just over 1/45 =
    // 0.0222; at 120 the 0.01125 is raised to 1/45. A rate of 0 gets 1/45 too.
    const Case CASES[] = {{60, 1.35 / 60}, {120, 1.0 / 45}, {30, 1.35 / 30}, {20, 1.35 / 20}, {0, 1.0 / 45}};
    for (const Case& c : CASES)
        EXPECT_NEAR(QualityGovernor::BudgetFor(c.framesPerSecond), c.budget, 1e-9) << c.framesPerSecond;
    // A 30 Hz display's frames are on time.
    QualityGovernor g(QualityGovernor::BudgetFor(30));
    QualityTier tier = QualityTier::High;
    // A frame takes 0.033 s against a budget of 1.35 / 30 = 0.045 s; with a budget of 1/45 s each
    // of them would count as long.
    EXPECT_TRUE(Feed(g, tier, {{10 * QualityGovernor::WINDOW_FRAMES, 1.0 / 30}}).empty());
}

TEST(QualityGovernor, ARecoveryAfterADropNeverRaisesTheTierAgain)
{
    QualityGovernor g(1.0 / 45);
    QualityTier tier = QualityTier::High;
    // One window of long frames causes the drop; the 20 quick windows after it would give a rise
    // ample time to show. Feed also fails on any answer other than one step down.
    std::vector<int> drops =
        Feed(g, tier,
             {{QualityGovernor::WINDOW_FRAMES, 1.0 / 20}, {20 * QualityGovernor::WINDOW_FRAMES, 1.0 / 120}});
    EXPECT_EQ(drops.size(), 1u);
    EXPECT_EQ(tier, QualityTier::Medium);
}

// --- The preference: kept, read back, and a bad value falls back to the device's tier.

TEST_F(QualitySettingsTest, StoredTierWinsOverTheDeviceAndBadValuesFallBack)
{
    const DeviceDescription desktop = Device("NVIDIA GeForce RTX 3060/PCIe/SSE2", 1920, 1080);
    PreferenceStore store(path);
    EXPECT_EQ(QualitySettings::Choose(store, desktop), QualityTier::High) << "nothing stored";

    store.SetString(QualitySettings::PREFERENCE_KEY, "Low");
    // A second store on the same path sees only what SetString has already written to the file.
    PreferenceStore reread(path);
    EXPECT_EQ(QualitySettings::Choose(reread, desktop), QualityTier::Low)
        << "stored and read after a restart";

    for (const char* bad : {"Ultra", "", "3"}) {
        store.SetString(QualitySettings::PREFERENCE_KEY, bad);
        EXPECT_EQ(QualitySettings::Choose(store, desktop), QualityTier::High) << "'" << bad << "'";
        EXPECT_EQ(store.GetString(QualitySettings::PREFERENCE_KEY), bad) << "the bad entry is left alone";
    }
    // The integer replaces the string under the same key and must not be read as a tier number.
    store.SetInt(QualitySettings::PREFERENCE_KEY, 0);
    EXPECT_EQ(QualitySettings::Choose(store, desktop), QualityTier::High) << "an entry of another type";
}

TEST_F(QualitySettingsTest, ALoweredTierIsStoredForTheNextStart)
{
    PreferenceStore store(path);
    QualitySettings::Apply(QualityTier::High);
    bool changed = false;
    // The sum leaves room for the settling frames after Apply and then a full window. The loop
    // ends at the first drop, so a second cannot follow.
    for (int i = 0; i < QualityGovernor::SETTLE_FRAMES + QualityGovernor::WINDOW_FRAMES && !changed; ++i)
        changed = QualitySettings::ReportFrame(1.0 / 15, store);
    ASSERT_TRUE(changed);
    EXPECT_EQ(QualitySettings::current(), QualityTier::Medium);
    PreferenceStore next(path);
    // The device alone would give High; Medium can only come from the file that ReportFrame wrote
    // through its store.
    EXPECT_EQ(QualitySettings::Choose(next, Device("NVIDIA GeForce RTX 3060", 1920, 1080)),
              QualityTier::Medium);
}

TEST_F(QualitySettingsTest, TheEngineResetGoesBackToTheFullLook)
{
    // The current tier is static and would outlive a single test, so the reset has to undo it.
    QualitySettings::Apply(QualityTier::Low);
    Application::Reset();
    EXPECT_EQ(QualitySettings::current(), QualityTier::High);
}

TEST_F(QualitySettingsTest, ATierNamedByTheEnvironmentWinsAndIsNeverLowered)
{
    PreferenceStore store(path);
    // The stored tier and the software renderer both say Low, so High can only come from the
    // variable.
    store.SetString(QualitySettings::PREFERENCE_KEY, "Low");
    ::setenv("SUDSFIRE_QUALITY", "high", 1);
    EXPECT_EQ(QualitySettings::ChooseAtStart(store, Device("llvmpipe", 540, 960)), QualityTier::High);
    // A tier named by the variable is pinned: ten windows of long frames neither lower it nor
    // write to the store.
    for (int i = 0; i < 10 * QualityGovernor::WINDOW_FRAMES; ++i)
        EXPECT_FALSE(QualitySettings::ReportFrame(1.0 / 10, store));
    EXPECT_EQ(QualitySettings::current(), QualityTier::High);
    EXPECT_EQ(store.GetString(QualitySettings::PREFERENCE_KEY), "Low") << "the stored choice stays";

    ::setenv("SUDSFIRE_QUALITY", "ultra", 1);
    // The variable belongs to the whole process, so it is removed at the end; left set, it would
    // reach later tests that call ChooseAtStart.
    EXPECT_EQ(QualitySettings::ChooseAtStart(store, Device("llvmpipe", 540, 960)), QualityTier::Low)
        << "a bad name is ignored";
    ::unsetenv("SUDSFIRE_QUALITY");
}
