#pragma once

#include "core/ads/AdsData.h"
#include "core/startup/InitModule.h"
#include "engine/scene/GameObject.h"

namespace Lumora {

/// The start-up module of advertising ("Ads Manager"): starts the ads manager with its settings and the
/// templates of the placeholder ad screens and the consent panel.
class AdsManagerInitModule : public InitModule
{
public:
    const AdsData* settings = nullptr;         // "databases/ads_settings"
    Engine::GameObject* dummyCanvas = nullptr; // template: "prefabs/ads/dummy_canvas"
    Engine::GameObject* gdprPanel = nullptr;   // template: "prefabs/ads/gdpr_panel"
    bool loadAdOnStart = true;                 // request the first ads as soon as the modules are ready

    AdsManagerInitModule() { moduleName = "Ads Manager"; }

    /// Starts the ads manager (AdsManager::Init with loadAdOnStart).
    void CreateComponent(Initialiser& initialiser) override;
    void Fields(Engine::FieldVisitor& v) override;
};

} // namespace Lumora
