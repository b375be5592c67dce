#pragma once

#include "core/startup/InitModule.h"
#include "core/tween/Ease.h"
#include "core/tween/Tween.h"

namespace Lumora {

/// The start-up module of the tween engine ("Tween"): adds the engine component to the start-up object
/// and sizes its lists, then registers the custom easings. The loading routine runs on that component, so
/// every module list needs this module.
class TweenInitModule : public InitModule
{
public:
    const EasingSettings* easingSettings = nullptr; // the custom easing curves (data asset), or none
    int tweensUpdateCount = 300;                    // initial slots of the every-frame list
    int tweensFixedUpdateCount = 30;                // initial slots of the physics-step list
    int tweensLateUpdateCount = 0;                  // initial slots of the after-frame list
    bool enableSystemLogs = false;                  // Init reports the list sizes

    TweenInitModule() { moduleName = "Tween"; }

    void CreateComponent(Initialiser& initialiser) override;
    /// Adds the Tween component to runnerObject (it becomes `Tween::instance` and survives scene loads),
    /// then Init with the three capacities, then Ease::Initialise with the easing settings.
    Tween* CreateComponent(Engine::GameObject& runnerObject);

    void Fields(Engine::FieldVisitor& v) override
    {
        InitModule::Fields(v);
        v("easingSettings", easingSettings);
        v("tweensUpdateCount", tweensUpdateCount);
        v("tweensFixedUpdateCount", tweensFixedUpdateCount);
        v("tweensLateUpdateCount", tweensLateUpdateCount);
        v("enableSystemLogs", enableSystemLogs);
    }
};

} // namespace Lumora
