#pragma once

#include "engine/content/Assets.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/HeadlessFixture.h"

namespace Engine::Testing {

/// A headless fixture with a 1080 x 1920 screen, a scaled main canvas with a raycaster and an event system.
class UIFixture : public HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        Screen::Override(1080, 1920);
        // The game's own fonts and sprites, whatever folder an earlier test pointed the assets at.
        Assets::SetRoot(SUDSFIRE_SOURCE_DIR "/content");
    }
    void TearDown() override
    {
        HeadlessFixture::TearDown();
        Screen::Override(Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT);
    }

    Canvas* MakeCanvas(const char* name = "Canvas", Transform* parent = nullptr)
    {
        GameObject* go = GameObject::Create(name, parent);
        go->AddComponent<RectTransform>();
        if (!parent) go->AddComponent<CanvasScaler>();
        Canvas* c = go->AddComponent<Canvas>();
        go->AddComponent<GraphicRaycaster>();
        if (parent) static_cast<RectTransform*>(go->transform())->StretchToParent();
        return c;
    }

    EventSystem* MakeEventSystem() { return GameObject::Create("EventSystem")->AddComponent<EventSystem>(); }

    /// An element with its rectangle set.
    static RectTransform* MakeRect(const char* name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                                   Vector2 pivot, Vector2 position, Vector2 size)
    {
        GameObject* go = GameObject::Create(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->Set(anchorMin, anchorMax, pivot, position, size);
        return rt;
    }
    /// A centred image of a size at a position relative to the parent's centre.
    static Image* MakeImage(const char* name, Transform* parent, Vector2 position, Vector2 size,
                            Color color = Color::white())
    {
        RectTransform* rt = MakeRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
        Image* image = rt->gameObject()->AddComponent<Image>();
        image->color = color;
        return image;
    }
};

inline bool Near(Rect a, Rect b, float eps = 1e-3f)
{
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.width - b.width) < eps &&
           std::fabs(a.height - b.height) < eps;
}

inline std::string Str(Rect r)
{
    return "Rect(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
           ", " + std::to_string(r.height) + ")";
}

} // namespace Engine::Testing
