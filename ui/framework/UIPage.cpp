/*
 * Keeps a page's shown flag and its canvas in step, and returns input to the game page when a page
 * is hidden.
 */
#include "ui/framework/UIPage.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "ui/framework/UIController.h"

namespace Lumora {

using namespace Engine;

void UIPage::CacheComponents()
{
    canvas.Reset(GetComponent<Engine::Canvas>());
    graphicRaycaster.Reset(GetComponent<Engine::GraphicRaycaster>());
    if (!canvas)
        Log::Error("[UIController]: Page \"" + gameObject()->name +
                   "\" has no Canvas. Add a Canvas to the page's own object.");
}

void UIPage::SetCanvasEnabled(bool value)
{
    // Without a canvas only the flag changes.
    if (canvas) canvas->SetEnabled(value);
}

void UIPage::EnableCanvas()
{
    isPageDisplayed = true;
    SetCanvasEnabled(true);
}

void UIPage::DisableCanvas()
{
    isPageDisplayed = false;
    SetCanvasEnabled(false);
    UIController::SetGameUIInputState(true);
}

void UIPage::Unload()
{
    // Unlike DisableCanvas, this leaves the game page's input as it is.
    isPageDisplayed = false;
    SetCanvasEnabled(false);
}

} // namespace Lumora
