#pragma once

#include "core/audio/PrefsSettings.h"
#include "core/startup/InitModule.h"

namespace Lumora {

/// The start-up module of the preference settings ("Prefs Settings"): publishes the settings registry and
/// loads the stored values. It must come before the audio controller's module, which reads them.
class PrefsInitModule : public InitModule
{
public:
    PrefsSettings* prefsSettings = nullptr; // the settings registry (data asset)

    PrefsInitModule() { moduleName = "Prefs Settings"; }

    void CreateComponent(Initialiser& initialiser) override;

    void Fields(Engine::FieldVisitor& v) override
    {
        InitModule::Fields(v);
        v("prefsSettings", prefsSettings);
    }
};

} // namespace Lumora
