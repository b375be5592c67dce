// Data assets that start-up modules name in their fields ("audioSettings": "databases/audio_settings").
// A pointer field finds its asset through a registered loader, so these types get one.
#include "core/audio/AudioSettings.h"
#include "core/audio/PrefsSettings.h"
#include "core/startup/ProjectInitSettings.h"
#include "core/tween/Ease.h"
#include "engine/content/Assets.h"

namespace Lumora {
namespace {

template <class T> void RegisterDataAssetLoader()
{
    Engine::Assets::RegisterLoader<T>([](const std::string& name) -> Engine::Result<std::unique_ptr<T>> {
        const std::string file = name + ".json";
        auto json = Engine::Assets::ReadJson(file);
        if (!json) return json.error();
        return Engine::ReadDataAsset<T>(json.value(), Engine::Assets::PathOf(file).string());
    });
}

struct DataAssetLoaders
{
    DataAssetLoaders()
    {
        RegisterDataAssetLoader<AudioSettings>();
        RegisterDataAssetLoader<PrefsSettings>();
        RegisterDataAssetLoader<EasingSettings>();
        RegisterDataAssetLoader<ProjectInitSettings>();
    }
};
DataAssetLoaders registerLoaders;

} // namespace
} // namespace Lumora
