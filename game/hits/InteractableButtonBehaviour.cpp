/*
 * Answers the first projectile hit on a level button with movement, sound, foam and the authored
 * actions, in that order, and ignores later hits by means of one flag.
 */
#include "game/hits/InteractableButtonBehaviour.h"

#include "core/audio/AudioController.h"
#include "core/tween/TransformTweens.h"
#include "engine/scene/Transform.h"
#include "game/level/LevelController.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(InteractableButtonBehaviour);

void InteractableButtonBehaviour::Fields(FieldVisitor& v)
{
    v("buttonTransform", buttonTransform);
    v("onButtonActivated", onButtonActivated, {.help = "calls run in order when the button is pressed"});
}

void InteractableButtonBehaviour::OnObjectHitted(Vector3, Vector3, const BulletData&)
{
    if (isButtonClicked) return;
    // Set before the actions run, so an action that causes another hit on this button cannot start
    // the list a second time.
    isButtonClicked = true;
    if (Transform* cap = buttonTransform.Get()) DOLocalMove(cap, ACTIVE_POSITION, PRESS_TIME);
    AudioController::PlaySound(AudioController::Sounds().wallButton, 1.0f, 1.0f);
    LevelController::SpawnFoam(transform()->position(), FOAM_MIN_SIZE, FOAM_MAX_SIZE, transform());
    onButtonActivated.Invoke();
}

} // namespace Lumora::Sudsfire
