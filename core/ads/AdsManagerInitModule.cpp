#include "core/ads/AdsManagerInitModule.h"

#include "core/ads/AdsManager.h"
#include "core/startup/Initialiser.h"
#include "engine/content/Registry.h"

namespace Lumora {

REGISTER_SUBTYPE(InitModule, AdsManagerInitModule);

void AdsManagerInitModule::CreateComponent(Initialiser&)
{
    // The queue's executor lives on the runner's object, which survives scene loads.
    AdsManager::Init(*this, loadAdOnStart, Initialiser::InitialiserGameObject());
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
