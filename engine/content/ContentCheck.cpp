#include "engine/content/ContentCheck.h"

#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/Registry.h"

#include <optional>

namespace Engine {

namespace {
/// Runs one load; a logged error stands for its failure when the load itself said nothing.
std::optional<ContentError> Checked(const std::function<std::optional<ContentError>()>& load,
                                    const std::string& what)
{
    std::vector<LogCapture::Entry> logged;
    std::optional<ContentError> error;
    {
        // The inner scope ends the capture before the loop below writes to the log; the entries
        // are copied out first because they are read after the capture is gone.
        LogCapture capture(false);
        error = load();
        logged = capture.entries();
    }
    for (const LogCapture::Entry& e : logged) {
        if (e.level != LogLevel::Error) {
            Log::Write(e.level, e.message);
            continue;
        }
        // A returned error takes precedence, and otherwise the first logged one is used. It has no
        // file or path, so the text of what identifies the item.
        if (!error) error = ContentError{"", "", what + ": " + e.message};
    }
    return error;
}
} // namespace

std::vector<ContentError> CheckContent(const std::vector<std::string>& scenePrefabs, bool stopAtFirst)
{
    std::vector<ContentError> errors;
    // A check looks at the content as it is now, also at files that failed before and may have been mended.
    Assets::ForgetFailures();
    // The code's assets first: scenes depend on them (layer names come from the physics settings).
    for (const RequiredAsset& asset : RequiredAssets()) {
        auto error = Checked([&asset] { return asset.load(asset.name.c_str()); },
                             asset.type + " '" + asset.name + "'");
        if (!error) continue;
        error->message += " (the code loads this " + asset.type + " as '" + asset.name + "')";
        errors.push_back(*error);
        if (stopAtFirst) return errors;
    }
    for (const std::string& scene : scenePrefabs) {
        auto error = Checked(
            [&scene]() -> std::optional<ContentError> {
                auto r = Assets::LoadPrefab(scene);
                if (!r) return r.error();
                return std::nullopt;
            },
            "scene prefab '" + scene + "'");
        if (!error) continue;
        errors.push_back(*error);
        if (stopAtFirst) return errors;
    }
    return errors;
}

} // namespace Engine
