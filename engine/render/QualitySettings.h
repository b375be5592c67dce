#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class PreferenceStore;

/// How much the renderer draws: a phone's budget at `Low`, today's full look at `High`.
enum class QualityTier
{
    Low = 0,
    Medium = 1,
    High = 2,
};

/// What one tier asks of the renderer.
struct QualityLevel
{
    int msaaSamples = 4;         // 0 or 1: no multisampling
    int shadowResolution = 2048; // texels per side of the shadow map
    float shadowDistance = 40;   // world units the shadow map reaches; 0: no shadow map
    bool blobShadows = false;    // soft discs under characters instead of the shadow map
    int lodBias = 0;             // detail levels dropped everywhere (0 .. Mesh::LOD_COUNT - 1)
    float lod1Below = 0.0f;      // a mesh smaller than this fraction of the screen height takes level 1
    float lod2Below = 0.0f;      // ... level 2
    int shadowLod = 1;           // detail level shadow casters draw with, at least the mesh's own
    bool fogCulling = false;     // what lies wholly past the fog's end is not drawn (it shows as fog)
};

/// What the start-up choice looks at: the GL's strings and the screen in pixels.
struct DeviceDescription
{
    std::string renderer; // GL_RENDERER
    std::string vendor;   // GL_VENDOR
    int screenWidth = 0;
    int screenHeight = 0;
};

/// Watches real frame times and lowers the tier when frames run long for a while. It only ever lowers,
/// and waits after each step for a fresh window of frames at the new tier, so it cannot flap.
class QualityGovernor
{
public:
    /// Frames of one judgement (about two seconds at 60 fps).
    static constexpr int WINDOW_FRAMES = 120;
    /// Share of a window's frames that must be over budget before the tier drops.
    static constexpr float SLOW_SHARE = 0.75f;
    /// A frame this long is a hitch (a load, a stall), not a sign of the tier: it is not counted.
    static constexpr double HITCH_SECONDS = 0.25;
    /// Frames ignored after a change, while the new tier's first uploads settle.
    static constexpr int SETTLE_FRAMES = 30;

    /// budgetSeconds: the longest frame that is on time (e.g. 1/45 s for a 60 fps target).
    explicit QualityGovernor(double budgetSeconds = 1.0 / 45.0) : budget_(budgetSeconds) {}

    /// The budget for a loop that aims at `framesPerSecond`: a third over its frame, and never less than
    /// 1/45 s (a 120 Hz display does not ask for 120 frames a second).
    static double BudgetFor(int framesPerSecond);
    void SetBudget(double seconds) { budget_ = seconds; }
    double budget() const { return budget_; }

    /// Counts one frame of `seconds`; returns the lower tier to switch to, or none. `current` is the tier
    /// in use; at `Low` nothing lower exists.
    std::optional<QualityTier> AddFrame(double seconds, QualityTier current);
    /// Forgets the frames counted (after a pause, a scene load, a tier set by hand).
    void Restart();
    int framesCounted() const { return counted_; }

private:
    double budget_;
    int counted_ = 0;
    int slow_ = 0;
    int settle_ = 0;
};

/// The tier in use and its choice: from the stored preference, else from the device; lowered at run time
/// by the governor, and stored again so the next start begins where this one ended.
class QualitySettings
{
public:
    /// The preference entry, text "Low", "Medium" or "High".
    static constexpr const char* PREFERENCE_KEY = "settings_Quality";

    /// The settings of each tier.
    static const QualityLevel& LevelOf(QualityTier tier);
    /// "Low", "Medium", "High".
    static const char* TierName(QualityTier tier);
    /// The tier named (any case), or none for anything else.
    static std::optional<QualityTier> ParseTier(std::string_view text);
    /// The tier a device starts on: software rasterisers and old phone GPUs low, phone GPUs medium (high
    /// on a small screen of a recent one), desktop GPUs high, anything unknown medium.
    static QualityTier TierForDevice(const DeviceDescription& device);
    /// The GL strings of the current context and the screen size; empty strings without a GL.
    static DeviceDescription CurrentDevice();

    /// The stored tier when the entry holds a tier's name; otherwise (missing, damaged, unknown) the
    /// device's, and the entry is left alone.
    static QualityTier Choose(const PreferenceStore& store, const DeviceDescription& device);
    /// Choose, then Apply; SUDSFIRE_QUALITY=low|medium|high overrides both (for screenshots and benches).
    static QualityTier ChooseAtStart(const PreferenceStore& store, const DeviceDescription& device);
    /// The tier SUDSFIRE_QUALITY names, if any (a warning for a bad name).
    static std::optional<QualityTier> FromEnvironment();
    /// Makes the tier current. The renderer reads it every frame and draws with the lesser of the tier's and
    /// RenderSettings' shadows and samples (a level's environment keeps its own shadow reach below the
    /// tier's).
    static void Apply(QualityTier tier);
    /// Apply and write the preference.
    static void Store(QualityTier tier, PreferenceStore& store);

    /// The tier in use (High until something applies another: today's look, for tests and tools).
    static QualityTier current() { return current_; }
    static const QualityLevel& currentLevel() { return LevelOf(current_); }
    /// Whether the renderer spares geometry at all: coarser levels of detail, boxes and floors drawn as one
    /// shared unit shape, nothing drawn past the fog at tiers that cull there (off: every mesh as built,
    /// today's drawing, the benches' baseline).
    static inline bool reduceGeometry = true;

    /// Feeds a real frame time to the governor; when it lowers the tier, applies and stores it. Returns
    /// whether the tier changed. A tier SUDSFIRE_QUALITY named at start is never lowered.
    static bool ReportFrame(double seconds, PreferenceStore& store);
    static QualityGovernor& governor();

    /// High, a fresh governor (run by the engine's reset).
    static void Reset();

private:
    static inline QualityTier current_ = QualityTier::High;
    static inline bool pinned_ = false; // named by SUDSFIRE_QUALITY: the governor leaves it
};

} // namespace Engine
