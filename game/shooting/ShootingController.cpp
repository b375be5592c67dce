#include "game/shooting/ShootingController.h"

#include "engine/content/Registry.h"
#include "engine/scene/Transform.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(ShootingController);

void ShootingController::Awake()
{
    shootingController = this;
}

void ShootingController::OnDestroy()
{
    if (shootingController.raw() == this) shootingController.Reset();
}

void ShootingController::SetShootingState(bool state)
{
    isShootingActive = state;
}

void ShootingController::ResetGunRotation()
{
    if (ShootingController* controller = shootingController.Get())
        controller->targetHandRotation = controller->transform()->rotation();
}

} // namespace Lumora::Sudsfire
