#pragma once

#include "core/audio/AudioSettings.h"
#include "core/startup/InitModule.h"

namespace Lumora {

/// The start-up module of the audio controller ("Audio Controller"): creates the controller on the
/// start-up object, initialises it with the settings and starts random music when asked to.
///
/// The controller reads the volume and vibration settings, so the Prefs Settings module must come first.
/// When it does not, the module logs an error and creates the controller in the second half of start-up,
/// once every module has run, instead of reading settings nobody has set up.
class AudioControllerInitModule : public InitModule
{
public:
    const AudioSettings* audioSettings = nullptr; // clips and vibration lengths (data asset)
    bool playRandomMusic = true;                  // start a random music clip once created

    AudioControllerInitModule() { moduleName = "Audio Controller"; }

    void CreateComponent(Initialiser& initialiser) override;
    void StartInit(Initialiser& initialiser) override;

    void Fields(Engine::FieldVisitor& v) override
    {
        InitModule::Fields(v);
        v("audioSettings", audioSettings);
        v("playRandomMusic", playRandomMusic);
    }

private:
    void Create(Initialiser& initialiser);
    bool deferred = false;
};

} // namespace Lumora
