#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

namespace Lumora {

/// The loading screen: a full-screen background that takes the pointer, the game's title and a line of
/// text. It survives scene loads (its own object when it is a root, else with the start-up object it sits
/// under), shows "Loading..", shows every loading message while enabled, and when loading finishes fades
/// its graphics to alpha 0 over FADE_DURATION seconds of unscaled time and then destroys its object.
class LoadingGraphics : public Engine::Behaviour
{
public:
    /// Seconds of unscaled time.
    static constexpr float FADE_DURATION = 0.6f;

    Engine::Ref<Engine::Text> loadingText;
    Engine::Ref<Engine::Image> backgroundImage;
    /// A filled image that shows the loading's progress (GameLoading::Progress), or none.
    Engine::Ref<Engine::Image> progressFill;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Fields(Engine::FieldVisitor& v) override;

    /// True from the end of loading until the object is destroyed.
    bool isFading() const { return fading; }

private:
    void OnLoading(float state, const std::string& message);
    void OnLoadingFinished();

    Engine::Event<float, std::string>::Token loadingToken = 0;
    Engine::Event<>::Token finishedToken = 0;
    bool fading = false;
};

} // namespace Lumora
