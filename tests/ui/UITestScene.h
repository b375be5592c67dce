#pragma once

// A headless scene for page tests: the tween engine's host stepped by the real frame loop, a 1080 x 1920
// screen, the game's content, and helpers that build a main canvas with pages below it.

#include "core/startup/TweenInitModule.h"
#include "core/tween/Tween.h"
#include "engine/content/Assets.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/HeadlessFixture.h"
#include "ui/framework/UIController.h"

namespace Lumora::Testing {

class UITestScene : public Engine::Testing::HeadlessFixture
{
protected:
    /// 1/50 s frames: the pages' durations (0.02 s multiples) fall on frame ends.
    static constexpr float UI_FRAME = 0.02f;

    void SetUp() override
    {
        HeadlessFixture::SetUp();
        Engine::Screen::Override(1080, 1920);
        runner = Engine::GameObject::Create("Initialiser");
        TweenInitModule module;
        module.CreateComponent(*runner);
        // No physics steps: the pages run on the every-frame list.
        Engine::Time::fixedDeltaTime = 1000.0f;
        savedGamePageClass = UIController::GamePageClass();
    }
    void TearDown() override
    {
        Engine::Time::timeScale = 1.0f;
        HeadlessFixture::TearDown();
        UIController::SetGamePageClass(savedGamePageClass);
        Tween::Init(0, 0, 0);
        Engine::Screen::Override(Engine::Screen::DEFAULT_WIDTH, Engine::Screen::DEFAULT_HEIGHT);
    }

    /// Steps frames for `seconds` of game time (at time scale 1).
    void Run(float seconds)
    {
        int frames = static_cast<int>(seconds / UI_FRAME + 0.5f);
        StepFrames(frames, UI_FRAME);
    }

    /// The main canvas: Canvas, CanvasScaler, GraphicRaycaster and the controller.
    UIController* MakeMainCanvas()
    {
        Engine::GameObject* go = Engine::GameObject::Create("Main Canvas");
        go->AddComponent<Engine::RectTransform>();
        go->AddComponent<Engine::CanvasScaler>();
        go->AddComponent<Engine::Canvas>();
        go->AddComponent<Engine::GraphicRaycaster>();
        return go->AddComponent<UIController>();
    }

    /// A full-screen page of class T below the main canvas, with its own canvas, raycaster and group; it is
    /// added to the controller's pages.
    template <class T> T* MakePage(UIController* controller, const char* name)
    {
        Engine::GameObject* go = Engine::GameObject::Create(name, controller->transform());
        go->AddComponent<Engine::RectTransform>()->StretchToParent();
        go->AddComponent<Engine::Canvas>();
        go->AddComponent<Engine::GraphicRaycaster>();
        go->AddComponent<Engine::CanvasGroup>();
        T* page = go->AddComponent<T>();
        controller->pages.emplace_back(page);
        return page;
    }

    /// A child rectangle of a size, centred in its parent.
    static Engine::RectTransform* MakeRect(const char* name, Engine::Transform* parent,
                                           Engine::Vector2 size = {200, 100})
    {
        Engine::GameObject* go = Engine::GameObject::Create(name, parent);
        auto* rect = go->AddComponent<Engine::RectTransform>();
        rect->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
        return rect;
    }

    Engine::GameObject* runner = nullptr;
    std::optional<std::type_index> savedGamePageClass;
};

} // namespace Lumora::Testing
