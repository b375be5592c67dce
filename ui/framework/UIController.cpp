/*
 * Keeps the scene's pages in a map by exact class and routes every show, hide and lookup through
 * it. The map, the game page and the pending close callback are static, so callers need no
 * instance; the live controller adds the page list, the safe panels and the input delay.
 * Initialise must run before InitialisePages, because it caches each page's components and fills
 * the map that FindPage reads. A hide has two halves: HidePage stores the callback and starts the
 * animation, and OnPageClosed, called when the page reports back, finishes it.
 */
#include "ui/framework/UIController.h"

#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace Lumora {

using namespace Engine;

REGISTER_COMPONENT(UIController);
REGISTER_ACTION(UIController, RefreshSafeAreas);

namespace {
constexpr float TABLET_MIN_DIAGONAL = 6.5f; // inches
constexpr float TABLET_MAX_ASPECT = 1.7f;   // longer side over shorter side
constexpr float MATCH_WIDTH = 0.0f;
constexpr float MATCH_HEIGHT = 1.0f;

void SetInput(UIPage* page, bool state)
{
    if (page && page->GraphicRaycaster()) page->GraphicRaycaster()->SetEnabled(state);
}
} // namespace

void UIController::Fields(FieldVisitor& v)
{
    v("pages", pages);
    v("notchSaveArea", notchSaveArea);
    v("pageInputDelay", pageInputDelay, FieldMeta::Range(0));
}

void UIController::OnDestroy()
{
    // A newer controller's Initialise has already overwritten the statics, so an older one
    // destroyed after it must leave them alone. gamePageClass is kept in either case, and the next
    // Initialise looks the game page up by it again.
    if (uiController.raw() != this) return;
    uiController.Reset();
    pagesLink.clear();
    gamePage.Reset();
    // A callback from an unloaded scene must never run in the next one.
    localPageClosedCallback = nullptr;
}

std::string UIController::ClassName(std::type_index pageClass)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. When it
    // fails, the mangled name is returned, so a log message still identifies the class.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(pageClass.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(pageClass.name());
}

void UIController::Initialise()
{
    uiController = this;
    mainCanvas.Reset(GetComponent<Engine::Canvas>());
    canvasScaler.Reset(GetComponent<Engine::CanvasScaler>());
    if (!mainCanvas)
        Log::Error("[UIController]: No Canvas on the UIController's object. Put it on the main canvas.");

    isTablet = GetTabletStage();
    mainCamera.Reset(Camera::main());
    if (canvasScaler) canvasScaler->matchWidthOrHeight = isTablet ? MATCH_HEIGHT : MATCH_WIDTH;

    pagesLink.clear();
    localPageClosedCallback = nullptr;
    for (const Ref<UIPage>& page : pages) {
        if (!page) {
            Log::Error("[UIController]: An entry of \"pages\" points at no page. Remove it or set it.");
            continue;
        }
        page->CacheComponents();
        // typeid on the dereferenced page gives its dynamic class. A page is therefore found only
        // under its most derived type, and asking for one of its base classes finds nothing.
        std::type_index pageClass(typeid(*page.Get()));
        // emplace leaves an existing entry untouched, so the first page of a class wins. A second
        // one is still initialised and hidden through the pages list, but no lookup by class
        // reaches it.
        auto [it, added] = pagesLink.emplace(pageClass, page);
        if (!added)
            Log::Error("[UIController]: Two pages of class " + ClassName(pageClass) + " (\"" +
                       it->second->gameObject()->name + "\" and \"" + page->gameObject()->name +
                       "\"). Keep one page per class; \"" + it->second->gameObject()->name + "\" is used.");
    }

    gamePage.Reset();
    // An unset class is not an error: gamePage stays empty, and ShowPage then exempts no page from
    // the input delay.
    if (gamePageClass) {
        auto it = pagesLink.find(*gamePageClass);
        if (it != pagesLink.end())
            gamePage = it->second;
        else
            Log::Error("[UIController]: No game page (" + ClassName(*gamePageClass) +
                       ") among the pages. Add it to the pages list of the UIController.");
    }
}

void UIController::InitialisePages()
{
    // Walks the list rather than the map, which keeps the authored order and includes pages that
    // lost their place to a duplicate.
    for (const Ref<UIPage>& page : pages) {
        if (!page) continue;
        page->Initialise();
        page->DisableCanvas();
    }
    if (mainCanvas) mainCanvas->FitToScreen();
    notchSaveArea.Refresh();
}

void UIController::RefreshSafeAreas()
{
    // Only a live controller knows its screen; in the authoring view it has nothing to fit yet.
    if (uiController.Get() != this) return;
    // The panels are fitted in the canvas's rectangle, so the canvas goes first.
    if (mainCanvas) mainCanvas->FitToScreen();
    notchSaveArea.Refresh();
}

void UIController::LateUpdate()
{
    RefreshSafeAreas();
}

UIPage* UIController::FindPage(std::type_index pageClass)
{
    auto it = pagesLink.find(pageClass);
    // An entry can outlast its page, so an empty reference counts as unregistered.
    if (it == pagesLink.end() || !it->second) {
        Log::Error("[UIController]: No page of class " + ClassName(pageClass) +
                   " is registered. Add the page to the pages list of the UIController on the main canvas.");
        return nullptr;
    }
    return it->second.Get();
}

void UIController::ShowPage(std::type_index pageClass)
{
    UIPage* page = FindPage(pageClass);
    if (!page || page->IsPageDisplayed()) return;
    // Must come before EnableCanvas, which counts the page as shown: a page's PlayShowAnimation
    // does nothing once it is displayed, so in the other order the animation would be skipped.
    page->PlayShowAnimation();
    page->EnableCanvas();
    // Undoes the switch-off by an earlier HidePage; without it a page shown a second time would
    // ignore touches.
    SetInput(page, true);
    if (page == gamePage.Get() || !page->GraphicRaycaster()) return;
    float delay = uiController ? uiController->pageInputDelay : 0.0f;
    page->GraphicRaycaster()->IgnorePressesFor(delay);
}

void UIController::HidePage(std::type_index pageClass, SimpleCallback onPageClosed)
{
    UIPage* page = FindPage(pageClass);
    if (!page) return;
    if (!page->IsPageDisplayed()) {
        // Nothing will report a closing here, so the callback runs inside this call. A callback
        // pending from another hide stays in place.
        if (onPageClosed) onPageClosed();
        return;
    }
    // Stored before the animation starts, since a page may report its closing from within
    // PlayHideAnimation. There is one slot for all pages, and an empty callback also replaces a
    // pending one.
    localPageClosedCallback = std::move(onPageClosed);
    SetInput(page, false);
    page->PlayHideAnimation();
}

void UIController::OnPageOpened(UIPage* page)
{
    if (!page) return;
    onPageOpenedEvent.Invoke(page, std::type_index(typeid(*page)));
}

void UIController::OnPageClosed(UIPage* page)
{
    if (!page) return;
    page->DisableCanvas();
    // Listeners run while the callback is still stored, so a listener that hides another displayed
    // page replaces it before it is called.
    onPageClosedEvent.Invoke(page, std::type_index(typeid(*page)));
    if (localPageClosedCallback) {
        // Cleared before the call, so the callback may hide another page with a callback of its own.
        SimpleCallback callback = std::move(localPageClosedCallback);
        localPageClosedCallback = nullptr;
        callback();
    }
}

void UIController::SetGameUIInputState(bool state)
{
    SetInput(gamePage.Get(), state);
}

void UIController::ResetPages()
{
    for (auto& [pageClass, page] : pagesLink) {
        if (page && page->IsPageDisplayed()) page->Unload();
    }
}

Vector3 UIController::FixUIElementToWorld(Transform* target, Vector3 offset)
{
    // Looks the camera up again when none is held, for example when the scene had no main camera
    // yet during Initialise.
    if (!mainCamera) mainCamera.Reset(Camera::main());
    if (!target || !mainCamera) {
        Log::Error("[UIController]: FixUIElementToWorld needs a target and a main camera in the scene.");
        return Vector3::zero();
    }
    Vector3 point = target->position() + offset;
    Transform* cam = mainCamera->transform();
    Vector3 forward = cam->forward();
    Vector3 camPosition = cam->position();
    // Signed distance of the point from the plane one unit ahead of the camera. With the camera at
    // the origin looking along +z, the point (2, 0, -3) gives d = -4 and is moved to (2, 0, 1). A
    // point less than one unit ahead is moved too: z = 0.5 becomes 1.
    float d = Vector3::Dot(forward, point - (camPosition + forward));
    if (d < 0) point = point - forward * d;
    Vector3 screen = mainCamera->WorldToScreenPoint(point);
    screen.z = 0;
    return screen;
}

float UIController::GetDeviceDiagonalSizeInInches()
{
    float dpi = Screen::dpi();
    // Written as a negation so that NaN is caught as well as zero. The resulting diagonal of 0
    // makes GetTabletStage answer false.
    if (!(dpi > 0)) return 0.0f;
    float w = static_cast<float>(Screen::width()) / dpi;
    float h = static_cast<float>(Screen::height()) / dpi;
    return std::sqrt(w * w + h * h);
}

bool UIController::GetTabletStage()
{
    float diagonal = GetDeviceDiagonalSizeInInches();
    float longer = static_cast<float>(std::max(Screen::width(), Screen::height()));
    float shorter = static_cast<float>(std::min(Screen::width(), Screen::height()));
    if (shorter <= 0) return false;
    float aspect = longer / shorter;
    // Both tests are needed. A 2400 x 1080 screen at 400 dpi measures about 6.58 in., enough for a
    // tablet, but its aspect of 2.22 rules it out; 2048 x 1536 at 264 dpi gives about 9.7 in. and
    // 1.33 and passes. Using the longer and shorter sides makes the answer the same in portrait
    // and landscape.
    return diagonal > TABLET_MIN_DIAGONAL && aspect < TABLET_MAX_ASPECT;
}

} // namespace Lumora
