#include "core/ads/AdsManagerInitModule.h"

#include "core/ads/AdsManager.h"

namespace Lumora {

// Joins the module list once the start-up runner is in:
// REGISTER_SUBTYPE(InitModule, AdsManagerInitModule);

void AdsManagerInitModule::CreateComponent(Initialiser&)
{
    // The executor belongs on the runner's object; until the runner publishes it the manager keeps an
    // object of its own across scene loads.
    AdsManager::Init(*this, loadAdOnStart);
}

void AdsManagerInitModule::Fields(Engine::FieldVisitor& v)
{
    InitModule::Fields(v);
    v("settings", settings);
    v("dummyCanvas", dummyCanvas);
    v("gdprPanel", gdprPanel);
    v("loadAdOnStart", loadAdOnStart);
}

} // namespace Lumora
