/*
 * Shows GameLoading's progress and messages on screen and removes the screen when loading ends.
 * Messages and the finish signal arrive through subscriptions held from OnEnable to OnDisable,
 * while progress is polled in Update. Once fading is set, polling stops and the fade tweens decide
 * when the object is destroyed.
 */
#include "core/startup/LoadingGraphics.h"

#include "core/startup/GameLoading.h"
#include "core/tween/UITweens.h"
#include "engine/content/Registry.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Lumora {

REGISTER_COMPONENT(LoadingGraphics);

void LoadingGraphics::Fields(Engine::FieldVisitor& v)
{
    v("loadingText", loadingText);
    v("backgroundImage", backgroundImage);
    v("progressFill", progressFill);
}

void LoadingGraphics::Update()
{
    // Polling stops during the fade so the full bar set by OnLoadingFinished is not overwritten.
    if (progressFill && !fading) progressFill->fillAmount = GameLoading::Progress();
}

void LoadingGraphics::Awake()
{
    // Below the start-up object it survives with it; DontDestroyOnLoad only takes root objects.
    if (!transform()->parent()) Object::DontDestroyOnLoad(gameObject());
    if (loadingText) loadingText->text = GameLoading::LOADING_MESSAGE;
}

void LoadingGraphics::OnEnable()
{
    loadingToken = GameLoading::OnLoading.Add(
        [this](float state, const std::string& message) { OnLoading(state, message); });
    finishedToken = GameLoading::OnLoadingFinished.Add([this] { OnLoadingFinished(); });
}

void LoadingGraphics::OnDisable()
{
    GameLoading::OnLoading.Remove(loadingToken);
    GameLoading::OnLoadingFinished.Remove(finishedToken);
    loadingToken = finishedToken = 0;
}

void LoadingGraphics::OnLoading(float, const std::string& message)
{
    if (loadingText) loadingText->text = message;
}

void LoadingGraphics::OnLoadingFinished()
{
    // A repeated finish event would otherwise start a second set of fades with its own countdown.
    if (fading) return;
    fading = true;
    if (progressFill) progressFill->fillAmount = 1;
    // The text and the background, and whatever else the screen shows (the title) with them.
    std::vector<Engine::Graphic*> graphics;
    if (loadingText) graphics.push_back(loadingText.Get());
    if (backgroundImage) graphics.push_back(backgroundImage.Get());
    for (Engine::Graphic* g : gameObject()->GetComponentsInChildren<Engine::Graphic>()) {
        // The named graphics may also be children; listing each once gives it one fade and one
        // count.
        if (std::find(graphics.begin(), graphics.end(), g) == graphics.end()) graphics.push_back(g);
    }

    Engine::Ref<Engine::GameObject> self(gameObject());
    // Without graphics no completion callback would run, so the object is destroyed here.
    if (graphics.empty()) {
        Object::Destroy(gameObject());
        return;
    }
    // Shared by all callbacks: with three graphics it goes 3, 2, 1, 0, and the last one destroys
    // the object.
    auto remaining = std::make_shared<int>(static_cast<int>(graphics.size()));
    for (Engine::Graphic* g : graphics) {
        DOFade(g, 0.0f, FADE_DURATION, {.unscaledTime = true})->OnComplete([self, remaining] {
            if (--*remaining == 0 && self) Object::Destroy(self.Get());
        });
    }
}

} // namespace Lumora
