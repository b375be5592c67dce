#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace Lumora::Sudsfire {

/// The pause overlay, toggled by the device's back key (Escape on desktop): pausing shows the overlay and
/// stops game time; resuming hides it and runs time at normal speed again.
class UIPauseMenu : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::GameObject> pauseMenu; // the overlay

    void Fields(Engine::FieldVisitor& v) override { v("pauseMenu", pauseMenu); }
    void Update() override;

    /// Shows the overlay and sets the time scale to 0.
    void PauseGame();
    /// Sets the time scale to 1 and hides the overlay.
    void ResumeGame();
    /// Reloads the active scene, at normal speed and without the old scene's tweens.
    void RestartGame();

    bool GamePaused() const { return gamePaused; }

private:
    bool gamePaused = false;
};

} // namespace Lumora::Sudsfire
