#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/scene/Component.h"

namespace Lumora::Sudsfire {

/// The small dialog that the back key opens on the main menu: quit the game, or cancel and stay. It sits
/// above the pages and its backdrop takes every tap, so nothing behind it starts play while it is open.
/// The pause menu's back key opens and cancels it (UIPauseMenu::Back); its buttons are bound in content.
class UIQuitConfirm : public Engine::Behaviour
{
public:
    void Fields(Engine::FieldVisitor&) override {}

    /// Shows the dialog.
    void Open();
    /// The quit button: the game ends through its quit path, which saves.
    void QuitButton();
    /// The cancel button: the dialog closes and the menu is as it was.
    void CancelButton();

    bool IsOpen() const;
};

} // namespace Lumora::Sudsfire
