#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace Lumora::Sudsfire {

/// Turns the player's taps into shots and owns the player's gun. Whether taps fire is decided elsewhere:
/// the level controller switches shooting on at stages and off while loading and travelling, the player's
/// death switches it off.
class ShootingController : public Engine::Behaviour
{
public:
    /// World rotation given to the hand after every frame while shooting is on.
    Engine::Quaternion targetHandRotation = Engine::Quaternion::identity();

    static inline Engine::Ref<ShootingController> shootingController;

    void Awake() override;
    void OnDestroy() override;

    static void SetShootingState(bool state);
    /// The hand's aim goes back to rest: the controller object's own orientation.
    static void ResetGunRotation();
    static bool IsShootingActive() { return isShootingActive; }

private:
    static inline bool isShootingActive = false;
};

} // namespace Lumora::Sudsfire
