#include "core/audio/AudioSettings.h"

#include <fstream>

namespace Lumora {

Engine::Result<AudioSettings> AudioSettings::Load(const std::string& file)
{
    std::ifstream in(file);
    if (!in) return Engine::ContentError{file, "", "cannot open the file"};
    nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded()) return Engine::ContentError{file, "", "not valid JSON"};
    Engine::ReadContext ctx;
    ctx.file = file;
    AudioSettings settings;
    try {
        Engine::FieldTraits<AudioSettings>::Read(json, settings, ctx);
    } catch (const Engine::ContentException& e) {
        return e.error;
    }
    if (settings.vibrations.shortVibration < 0)
        return Engine::ContentError{file, "vibrations.shortVibration", "expected milliseconds, 0 or more"};
    if (settings.vibrations.longVibration < 0)
        return Engine::ContentError{file, "vibrations.longVibration", "expected milliseconds, 0 or more"};
    return settings;
}

} // namespace Lumora
