#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace Lumora::Sudsfire {

class UIQuitConfirm;

/// The pause overlay and the device's back key (Escape on desktop). Pausing shows the overlay and stops game
/// time; resuming hides it and runs time at normal speed again. The back key acts as a phone's does on the
/// page in front: it cancels the quit dialog, resumes a paused game, closes the store or the settings list,
/// pauses play, and on the main menu asks whether to quit (where the platform lets the game quit; a browser
/// page stays). On the result pages and while loading it does nothing.
///
/// Losing focus during play (another window, another tab or app, the page hidden) pauses as a phone's app
/// switch does; only the player resumes.
class UIPauseMenu : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::GameObject> pauseMenu;         // the overlay
    Engine::GameObject* quitConfirmTemplate = nullptr; // the quit dialog's prefab, made on first use

    /// What a press of the back key did.
    enum class BackAction
    {
        None,
        ClosedQuitConfirm,
        Resumed,
        ClosedStore,
        ClosedSettings,
        Paused,
        AskedToQuit
    };

    void Fields(Engine::FieldVisitor& v) override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;

    /// Shows the overlay and sets the time scale to 0.
    void PauseGame();
    /// Sets the time scale to 1 and hides the overlay.
    void ResumeGame();
    /// Reloads the active scene, at normal speed and without the old scene's tweens.
    void RestartGame();

    /// Does what the back key does on the page in front (see the class) and says what that was.
    BackAction Back();

    bool GamePaused() const { return gamePaused; }
    /// The quit dialog, once the back key has opened it on the menu; null before.
    UIQuitConfirm* QuitConfirm() const { return quitConfirm.Get(); }

private:
    bool OpenQuitConfirm();

    bool gamePaused = false;
    Engine::Ref<UIQuitConfirm> quitConfirm;
};

} // namespace Lumora::Sudsfire
