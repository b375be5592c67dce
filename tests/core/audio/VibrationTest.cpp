/*
 * Follows a vibration request from Vibration::Vibrate, past the AudioController setting, to
 * whichever IVibrator is installed in Vibrator. A recording vibrator plays the phone and notes the
 * durations that get through. The installed vibrator and the setting are static state, so the
 * fixture puts the desktop default back after a test.
 */
#include "core/audio/Vibration.h"
#include "core/audio/AudioController.h"
#include "tests/core/audio/AudioTestFixture.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Lumora;

namespace {

// A phone's vibrator, recording what it was asked to do.
class RecordingVibrator final : public IVibrator
{
public:
    // Install takes ownership of the vibrator while the test goes on reading the durations, so
    // they live in a vector outside it. That vector has to outlive the vibrator.
    explicit RecordingVibrator(std::vector<int>& calls) : calls_(calls) {}
    bool IsMobilePlatform() const override { return true; }
    VibrateResult Vibrate(int milliseconds) override
    {
        calls_.push_back(milliseconds);
        return {true, nullptr};
    }

private:
    std::vector<int>& calls_;
};

class VibrationTest : public Lumora::Testing::AudioTestFixture
{
protected:
    std::vector<int> calls;

    void TearDown() override
    {
        // Drops the vibrator while the vector it refers to still exists.
        Vibrator::Install(nullptr);
        AudioTestFixture::TearDown();
    }
};

} // namespace

TEST_F(VibrationTest, DesktopDoesNothing)
{
    // Switched on so that the refusal below comes from the platform and not from the setting.
    AudioController::SetVibrationState(true);
    EXPECT_FALSE(Vibrator::IsMobilePlatform());
    VibrateResult result = Vibration::Vibrate(200);
    EXPECT_FALSE(result);
    EXPECT_STREQ(result.reason, "not a mobile platform");
}

TEST_F(VibrationTest, PhoneVibratesOnlyWhileTheSettingIsOn)
{
    Vibrator::Install(std::make_unique<RecordingVibrator>(calls));
    std::vector<bool> changes;
    auto token = AudioController::OnVibrationChanged.Add([&](bool on) { changes.push_back(on); });

    AudioController::SetVibrationState(true);
    EXPECT_TRUE(Vibration::Vibrate(30));
    AudioController::SetVibrationState(false);
    VibrateResult off = Vibration::Vibrate(250);
    EXPECT_FALSE(off);
    EXPECT_STREQ(off.reason, Vibration::VIBRATION_OFF);
    EXPECT_FALSE(AudioController::IsVibrationEnabled());
    EXPECT_FALSE(PrefsSettings::GetBool(PrefsSettings::Key::Vibration));
    EXPECT_EQ(store->GetString("settings_Vibration"), "False");
    AudioController::SetVibrationState(true);
    Vibration::Vibrate(250);

    // The 250 comes from the last call. Had the refused one got through as well, the list would be
    // 30, 250, 250.
    EXPECT_EQ(calls, (std::vector<int>{30, 250}));
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
    // The callback refers to a local vector but the event is static, so it has to be removed
    // before the test returns.
    AudioController::OnVibrationChanged.Remove(token);
}

TEST_F(VibrationTest, InitTakesTheStoredVibrationSetting)
{
    Vibrator::Install(std::make_unique<RecordingVibrator>(calls));
    // Has to be stored before Init, which carries the value over into the controller.
    PrefsSettings::SetBool(PrefsSettings::Key::Vibration, false);
    AudioSettings settings;
    GameObject* runner = GameObject::Create("Initialiser");
    runner->AddComponent<AudioController>()->Init(&settings, runner);
    EXPECT_FALSE(AudioController::IsVibrationEnabled());
    Vibration::Vibrate(100);
    EXPECT_TRUE(calls.empty());
    PrefsSettings::SetBool(PrefsSettings::Key::Vibration, true);
}

TEST(Vibrator, InstallReturnsThePreviousAndNullRestoresTheDesktop)
{
    std::vector<int> calls;
    EXPECT_EQ(Vibrator::Install(std::make_unique<RecordingVibrator>(calls)), nullptr);
    EXPECT_TRUE(Vibrator::IsMobilePlatform());
    EXPECT_FALSE(Vibrator::Vibrate(0)); // no duration: nothing reaches the hardware
    EXPECT_TRUE(calls.empty());
    // Install hands ownership back. The returned vibrator is declared after the vector it refers
    // to, so it is destroyed first.
    std::unique_ptr<IVibrator> previous = Vibrator::Install(nullptr);
    EXPECT_NE(previous, nullptr);
    EXPECT_FALSE(Vibrator::IsMobilePlatform());
    EXPECT_STREQ(Vibrator::Vibrate(10).reason, Vibrator::NOT_MOBILE_PLATFORM);
}
