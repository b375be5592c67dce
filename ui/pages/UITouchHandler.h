#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"

namespace Lumora::Sudsfire {

/// The main menu's full-screen touch area: a pointer going down on it starts play. It has no guard of its
/// own; the menu deactivates the area as soon as it starts hiding, so only the first tap gets through. Its
/// object needs a raycast target (a transparent image) to be hit. The tap still counts as a tap for the game.
class UITouchHandler : public Engine::Behaviour, public Engine::IPointerDownHandler
{
public:
    void OnPointerDown(Engine::PointerEventData& eventData) override;
    bool IsGameTouchArea() const override { return true; }
};

} // namespace Lumora::Sudsfire
