/*
 * Chooses how much the renderer draws and lowers it when frames keep running long. ChooseAtStart
 * takes the tier from the environment variable, else from the stored preference, else from the GL
 * strings and pixel count, and makes it current. From then on ReportFrame passes frame times to
 * one shared governor; when that returns a lower tier, it becomes current and is stored, so the
 * next start finds it. Setting a tier through Apply restarts the governor's count, since frames
 * timed at the old tier say nothing about the new one.
 */
#include "engine/render/QualitySettings.h"

#include "engine/base/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Screen.h"
#include "engine/render/internal/GLDevice.h"
#include "engine/scene/Application.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace Engine {

namespace {

// Low: a phone's budget, no multisampling, soft discs under characters, the coarsest meshes. Medium:
// light multisampling, a small shadow map over the fight, coarser meshes. High: the full look, with only
// far-away meshes and shadow casters coarser.
const QualityLevel LEVELS[3] = {
    {0, 0, 0.0f, true, 2, 0.0f, 0.0f, 2, true},
    {2, 1024, 25.0f, false, 1, 0.0f, 0.07f, 2, true},
    {4, 2048, 40.0f, false, 0, 0.03f, 0.0f, 1, false},
};

const bool RESET_REGISTERED =
    (Application::AddResetHook("QualitySettings", 0, &QualitySettings::Reset), true);

std::string Lower(std::string_view text)
{
    std::string out(text);
    // The lambda takes unsigned char because tolower is undefined for the negative values a plain
    // char can hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool ContainsAny(const std::string& text, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (text.find(w) != std::string::npos) return true;
    return false;
}

// Phone screens up to about 1080 x 2400 draw the full look on a recent GPU; larger ones cost it too much.
constexpr long long HIGH_END_PHONE_PIXELS = 2'600'000;
// Desktop GPUs past 4K are still asked less.
constexpr long long DESKTOP_PIXELS = 8'300'000;

} // namespace

std::optional<QualityTier> QualityGovernor::AddFrame(double seconds, QualityTier current)
{
    // Low has no tier beneath it; returning here also keeps the subtraction at the end from going
    // below 0.
    if (current == QualityTier::Low) return std::nullopt;
    // Ignored frames leave the settle count untouched too, so a long load doesn't use up the wait.
    if (seconds >= HITCH_SECONDS || seconds <= 0) return std::nullopt;
    if (settle_ > 0) {
        --settle_;
        return std::nullopt;
    }
    ++counted_;
    if (seconds > budget_) ++slow_;
    if (counted_ < WINDOW_FRAMES) return std::nullopt;
    // The threshold is 0.75 * 120 = 90 frames: 90 slow ones lower the tier, 89 do not.
    const bool slow = slow_ >= static_cast<int>(SLOW_SHARE * WINDOW_FRAMES);
    counted_ = slow_ = 0;
    if (!slow) return std::nullopt;
    // With this wait the next drop needs at least 30 settling and 120 counted frames, 150 in all.
    settle_ = SETTLE_FRAMES;
    return static_cast<QualityTier>(static_cast<int>(current) - 1);
}

double QualityGovernor::BudgetFor(int framesPerSecond)
{
    constexpr double LOOSEST_DEMAND = 1.0 / 45.0;
    if (framesPerSecond <= 0) return LOOSEST_DEMAND;
    // A 60 fps loop gets 1.35 / 60 = 22.5 ms and a 30 fps loop 45 ms; at 120 fps the result would
    // be 11.25 ms, so 1/45 s (22.2 ms) applies instead.
    return std::max(LOOSEST_DEMAND, 1.35 / framesPerSecond);
}

void QualityGovernor::Restart()
{
    counted_ = slow_ = 0;
    settle_ = SETTLE_FRAMES;
}

const QualityLevel& QualitySettings::LevelOf(QualityTier tier)
{
    return LEVELS[std::clamp(static_cast<int>(tier), 0, 2)];
}

const char* QualitySettings::TierName(QualityTier tier)
{
    switch (tier) {
    case QualityTier::Low:
        return "Low";
    case QualityTier::Medium:
        return "Medium";
    case QualityTier::High:
        return "High";
    }
    return "High";
}

std::optional<QualityTier> QualitySettings::ParseTier(std::string_view text)
{
    const std::string t = Lower(text);
    if (t == "low") return QualityTier::Low;
    if (t == "medium") return QualityTier::Medium;
    if (t == "high") return QualityTier::High;
    return std::nullopt;
}

QualityTier QualitySettings::TierForDevice(const DeviceDescription& device)
{
    // The first matching list wins, so the order counts: "mali-t7" and "mali-g7" must be tested
    // before the plain "mali", which would make both Medium. The space stops a word from forming
    // across the two strings.
    const std::string r = Lower(device.renderer) + " " + Lower(device.vendor);
    const long long pixels = static_cast<long long>(device.screenWidth) * device.screenHeight;
    // Rasterised on the CPU: every triangle and sample costs the frame.
    if (ContainsAny(r, {"llvmpipe", "softpipe", "swiftshader", "software", "swrast", "basic render"}))
        return QualityTier::Low;
    if (ContainsAny(r, {"mali-4", "mali-t6", "mali-t7", "adreno (tm) 3", "adreno (tm) 4", "powervr sgx",
                        "videocore"}))
        return QualityTier::Low;
    // 1080 x 2400 is 2,592,000 pixels and gets High; 1440 x 3200 is 4,608,000 and gets Medium, as
    // does an unknown size of 0.
    if (ContainsAny(r, {"adreno (tm) 7", "adreno (tm) 8", "apple", "immortalis", "mali-g7", "xclipse"}))
        return pixels > 0 && pixels <= HIGH_END_PHONE_PIXELS ? QualityTier::High : QualityTier::Medium;
    if (ContainsAny(r, {"mali", "adreno", "powervr", "tegra"})) return QualityTier::Medium;
    // 3840 x 2160 is 8,294,400 pixels, just inside the limit, so it stays High; here a size of 0
    // also gives High.
    if (ContainsAny(r, {"nvidia", "geforce", "radeon", "amd", "intel"}))
        return pixels > DESKTOP_PIXELS ? QualityTier::Medium : QualityTier::High;
    return QualityTier::Medium;
}

DeviceDescription QualitySettings::CurrentDevice()
{
    DeviceDescription d;
    d.screenWidth = Screen::width();
    d.screenHeight = Screen::height();
    // Without a GL both strings stay empty, match no list, and TierForDevice answers Medium.
    if (!Internal::GLDevice::available()) return d;
    // glGetString returns null on an error, and a std::string can't be assigned from null.
    if (const GLubyte* s = glGetString(GL_RENDERER)) d.renderer = reinterpret_cast<const char*>(s);
    if (const GLubyte* s = glGetString(GL_VENDOR)) d.vendor = reinterpret_cast<const char*>(s);
    return d;
}

QualityTier QualitySettings::Choose(const PreferenceStore& store, const DeviceDescription& device)
{
    if (store.HasKey(PREFERENCE_KEY)) {
        const std::string stored = store.GetString(PREFERENCE_KEY);
        if (std::optional<QualityTier> tier = ParseTier(stored)) return *tier;
        Log::Warning("[Render]: the stored quality '" + stored +
                     "' is not Low, Medium or High; using the device's");
    }
    return TierForDevice(device);
}

QualityTier QualitySettings::ChooseAtStart(const PreferenceStore& store, const DeviceDescription& device)
{
    std::optional<QualityTier> forced = FromEnvironment();
    // The argument of value_or is evaluated first, so Choose runs, and may warn about the stored
    // entry, even when a tier is forced.
    QualityTier tier = forced.value_or(Choose(store, device));
    Apply(tier);
    // A tier asked for by name stays: screenshots and timings of it mean that tier.
    pinned_ = forced.has_value();
    Log::Info(std::string("[Render]: quality ") + TierName(tier) + " (" +
              (device.renderer.empty() ? "no GL" : device.renderer) + ", " +
              std::to_string(device.screenWidth) + "x" + std::to_string(device.screenHeight) + ")");
    return tier;
}

std::optional<QualityTier> QualitySettings::FromEnvironment()
{
    const char* v = std::getenv("SUDSFIRE_QUALITY");
    if (!v || !*v) return std::nullopt;
    std::optional<QualityTier> tier = ParseTier(v);
    if (!tier) Log::Warning(std::string("[Render]: SUDSFIRE_QUALITY='") + v + "' is not low, medium or high");
    return tier;
}

void QualitySettings::Apply(QualityTier tier)
{
    current_ = tier;
    governor().Restart();
}

void QualitySettings::Store(QualityTier tier, PreferenceStore& store)
{
    Apply(tier);
    store.SetString(PREFERENCE_KEY, TierName(tier));
}

bool QualitySettings::ReportFrame(double seconds, PreferenceStore& store)
{
    if (pinned_) return false;
    std::optional<QualityTier> lower = governor().AddFrame(seconds, current_);
    if (!lower) return false;
    Log::Info(std::string("[Render]: frames run long; quality lowered to ") + TierName(*lower));
    current_ = *lower; // the governor's own settling stays as it set it
    store.SetString(PREFERENCE_KEY, TierName(*lower));
    return true;
}

QualityGovernor& QualitySettings::governor()
{
    static QualityGovernor g;
    return g;
}

void QualitySettings::Reset()
{
    current_ = QualityTier::High;
    pinned_ = false;
    reduceGeometry = true;
    // A new governor also drops a budget given by SetBudget, back to 1/45 s, and unlike Restart it
    // counts from the first frame without a settling wait.
    governor() = QualityGovernor();
}

} // namespace Engine
