#pragma once

#include "core/startup/InitModule.h"

namespace Engine {
class GameObject;
} // namespace Engine

namespace Lumora {

class FloatingMessage;

/// The start-up module of the floating-message panel ("Floating Message"): puts a copy of the panel's
/// template under the start-up object, so it lives as long as the process, and makes it the ads manager's
/// message handler, so ad failures reach the player.
class FloatingMessageInitModule : public InitModule
{
public:
    Engine::GameObject* messagePanel = nullptr; // template: "prefabs/ui/floating_message"

    FloatingMessageInitModule() { moduleName = "Floating Message"; }

    void CreateComponent(Initialiser& initialiser) override;
    /// The panel under parent; none (with an error) when the template is missing or has no FloatingMessage.
    FloatingMessage* CreateComponent(Engine::GameObject& parent);

    void Fields(Engine::FieldVisitor& v) override
    {
        InitModule::Fields(v);
        v("messagePanel", messagePanel);
    }
};

} // namespace Lumora
