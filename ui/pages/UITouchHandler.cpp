/*
 * Forwards a pointer press on its object to GameController::OnTapToShoot, whatever the event data
 * holds.
 */
#include "ui/pages/UITouchHandler.h"

#include "engine/content/Registry.h"
#include "game/session/GameController.h"

namespace Lumora::Sudsfire {

REGISTER_COMPONENT(UITouchHandler);

void UITouchHandler::OnPointerDown(Engine::PointerEventData&)
{
    GameController::OnTapToShoot();
}

} // namespace Lumora::Sudsfire
