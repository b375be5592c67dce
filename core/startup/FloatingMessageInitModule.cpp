/*
 * The panel is copied under the start-up object, and the ads manager gets its handler only after
 * the template and the copy's FloatingMessage have both been checked, so a failed set-up leaves
 * the previous handler in place.
 */
#include "core/startup/FloatingMessageInitModule.h"

#include "core/ads/AdsManager.h"
#include "core/startup/Initialiser.h"
#include "core/ui/FloatingMessage.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace Lumora {

REGISTER_SUBTYPE(InitModule, FloatingMessageInitModule);

void FloatingMessageInitModule::CreateComponent(Initialiser& initialiser)
{
    CreateComponent(*initialiser.gameObject());
}

FloatingMessage* FloatingMessageInitModule::CreateComponent(Engine::GameObject& parent)
{
    if (!messagePanel) {
        Engine::Log::Error("[Floating Message]: Message panel template is not assigned!");
        return nullptr;
    }
    Engine::GameObject* panel = Engine::Object::Instantiate(messagePanel, parent.transform());
    FloatingMessage* message = panel ? panel->GetComponent<FloatingMessage>() : nullptr;
    if (!message) {
        Engine::Log::Error(
            "[Floating Message]: The message panel template has no FloatingMessage component!");
        // The copy already hangs under parent, so it is destroyed here rather than left behind as
        // a panel that nothing can drive.
        if (panel) Engine::Object::Destroy(panel);
        return nullptr;
    }
    // Through the class-wide panel, so a message after the panel is gone is logged instead.
    AdsManager::SetMessageHandler([](const std::string& text, float durationFactor) {
        FloatingMessage::SendToPlayer(text, durationFactor);
    });
    return message;
}

} // namespace Lumora
