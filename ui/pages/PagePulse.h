#pragma once

#include "core/tween/TweenCase.h"
#include "engine/scene/Object.h"

namespace Engine {
class RectTransform;
}

namespace Lumora::Sudsfire {

/// The pages' attention pulse: the widget's scale goes 1 -> 1.05 -> 1 every 0.9 s (QuadIn up, QuadOut down),
/// in unscaled time so that it keeps beating while the game is paused, until the case in `slot` is killed.
/// `owner` guards the slot: once it is destroyed the pulse stops renewing itself.
void StartPulse(Engine::RectTransform* rect, TweenCaseRef<>& slot, Engine::Ref<Engine::Object> owner);

} // namespace Lumora::Sudsfire
