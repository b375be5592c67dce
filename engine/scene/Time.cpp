/*
 * Puts the shared frame clock back to the same values its static initialisers give, so timing does
 * not carry over between tests.
 */
#include "engine/scene/Time.h"

namespace Engine {

void Time::Reset()
{
    deltaTime = 0.0f;
    unscaledDeltaTime = 0.0f;
    fixedDeltaTime = 0.02f;
    timeScale = 1.0f;
    time = 0.0;
    fixedTime = 0.0;
    unscaledTime = 0.0;
    realtimeSinceStartup = 0.0;
    frameCount = 0;
    maximumDeltaTime = 0.3333333f;
    inFixedTimeStep = false;
}

} // namespace Engine
