#pragma once

#include "engine/base/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"
#include "ui/framework/NotchSaveArea.h"
#include "ui/framework/UIPage.h"

#include <map>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace Engine {
class Camera;
class Canvas;
class CanvasScaler;
class Transform;
} // namespace Engine

namespace Lumora::Sudsfire {
class UIGame;
}

namespace Lumora {

/// The page registry and switchboard, on the main canvas's object (one per game scene). It registers every
/// page of `pages` by its exact class, hides them all when the scene starts, and lets any code show, hide
/// or fetch a page by class:
///
///     UIController::ShowPage<UIMainMenu>();
///     UIController::HidePage<UIGame>();
///     UIController::GetPage<UIGame>()->SetProgress(0.5f);
///
/// It also adapts the canvas to tablets (match the height instead of the width) and fits the safe panels
/// to the screen's safe area. A class that is not registered is a configuration fault: the operation logs
/// what to do and returns (GetPage returns null).
class UIController : public Engine::Behaviour
{
public:
    /// Listeners of page events: the page and its exact class.
    using PageEvent = Engine::Event<UIPage*, std::type_index>;

    /// Every page of the scene, in the order they are initialised.
    std::vector<Engine::Ref<UIPage>> pages;
    NotchSaveArea notchSaveArea;
    /// Seconds of real time after a page appears during which presses on it do nothing: a tap meant for the
    /// game (the player was shooting when the level ended) must not press a button that is popping in. Each
    /// press swallowed restarts the wait, so a burst of taps is swallowed whole; a press that starts in this
    /// time stays dead until released. The game page, which the game's own taps go through, has none.
    float pageInputDelay = 0.35f;

    void Fields(Engine::FieldVisitor& v) override;
    void OnDestroy() override;
    /// Refits the safe panels when the window, the safe area or the banner changed (once initialised).
    void LateUpdate() override;

    /// Builds the registry and reads the device; called by the session controller before the first frame.
    void Initialise();
    /// Initialises and hides every page, then fits the safe panels; called right after Initialise.
    void InitialisePages();
    /// Refits the safe panels (also an authoring button); nothing before Initialise.
    void RefreshSafeAreas();

    /// Shows the page; for pageInputDelay seconds it swallows presses without acting on them.
    template <class T> static void ShowPage() { ShowPage(typeid(T)); }
    /// Starts hiding the page; onPageClosed waits for the page to report its closing (or runs at once when
    /// the page is already hidden) and replaces any callback still pending.
    template <class T> static void HidePage(Engine::SimpleCallback onPageClosed = {})
    {
        HidePage(typeid(T), std::move(onPageClosed));
    }
    /// The registered page of class T, or null (logged).
    template <class T> static T* GetPage() { return static_cast<T*>(FindPage(typeid(T))); }

    static void ShowPage(std::type_index pageClass);
    static void HidePage(std::type_index pageClass, Engine::SimpleCallback onPageClosed);
    static UIPage* FindPage(std::type_index pageClass);

    /// A page's show animation has finished.
    static void OnPageOpened(UIPage* page);
    /// A page's hide animation has finished: its canvas goes off, then the event, then the pending callback.
    static void OnPageClosed(UIPage* page);
    static PageEvent& OnPageOpenedEvent() { return onPageOpenedEvent; }
    static PageEvent& OnPageClosedEvent() { return onPageClosedEvent; }

    /// Switches the game page's touch input on or off.
    static void SetGameUIInputState(bool state);
    /// Unloads every page that is shown.
    static void ResetPages();
    /// The screen position (z = 0) of target's world position plus offset; a point behind the main camera
    /// is first moved onto the plane one unit in front of it.
    static Engine::Vector3 FixUIElementToWorld(Engine::Transform* target, Engine::Vector3 offset);
    /// The screen diagonal in inches, from its pixels and reported dpi.
    static float GetDeviceDiagonalSizeInInches();
    /// A screen counts as a tablet when its diagonal is above 6.5 in. and its aspect below 1.7.
    static bool GetTabletStage();

    static bool IsTablet() { return isTablet; }
    static Engine::Canvas* MainCanvas() { return mainCanvas.Get(); }
    static Engine::CanvasScaler* CanvasScaler() { return canvasScaler.Get(); }
    /// The registered game page (the class set by SetGamePageClass), or null.
    template <class T = Sudsfire::UIGame> static T* GamePage()
    {
        if (!gamePageClass || *gamePageClass != std::type_index(typeid(T))) return nullptr;
        return static_cast<T*>(gamePage.Get());
    }
    /// The page class that counts as the game page; the game sets it once for its own game page.
    template <class T> static void SetGamePageClass() { gamePageClass = std::type_index(typeid(T)); }
    static void SetGamePageClass(std::optional<std::type_index> pageClass) { gamePageClass = pageClass; }
    static std::optional<std::type_index> GamePageClass() { return gamePageClass; }
    /// The live controller, or null.
    static UIController* Instance() { return uiController.Get(); }

private:
    static std::string ClassName(std::type_index pageClass);

    static inline Engine::Ref<UIController> uiController;
    static inline std::map<std::type_index, Engine::Ref<UIPage>> pagesLink;
    static inline bool isTablet = false;
    static inline Engine::Ref<Engine::Canvas> mainCanvas;
    static inline Engine::Ref<Engine::CanvasScaler> canvasScaler;
    static inline Engine::Ref<UIPage> gamePage;
    static inline std::optional<std::type_index> gamePageClass;
    static inline Engine::Ref<Engine::Camera> mainCamera;
    static inline Engine::SimpleCallback localPageClosedCallback;
    static inline PageEvent onPageOpenedEvent;
    static inline PageEvent onPageClosedEvent;
};

} // namespace Lumora
