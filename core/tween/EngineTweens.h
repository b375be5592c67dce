#pragma once

// Tween cases on engine services other than transforms (audio, cameras, materials, per-renderer overrides)
// and the waits that complete when something else has finished (an animation, a particle effect, a scene
// load). The
// operations follow TransformTweens.h: target, result, time, then delay, unscaled time and list.
//     DOVolume(music, 0.0f, 1.5f);
//     DOPropertyBlockFloat(renderer, GRAYSCALE_ID, block, 1.0f, 0.3f);
//     WaitForEnd(splash)->OnComplete([] { ... });

#include "core/tween/TweenCaseFunction.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scene.h"

#include <limits>
#include <memory>

namespace Lumora {

namespace EngineProperty {
struct AudioSourceVolume
{
    using Target = Engine::AudioSource;
    using Value = float;
    static Value Get(Target& t) { return t.volume(); }
    static void Set(Target& t, Value v) { t.SetVolume(v); }
};
struct CameraSize
{
    using Target = Engine::Camera;
    using Value = float;
    static Value Get(Target& t) { return t.orthographicSize; }
    static void Set(Target& t, Value v) { t.orthographicSize = v; }
};
struct CameraFOV
{
    using Target = Engine::Camera;
    using Value = float;
    static Value Get(Target& t) { return t.fieldOfView; }
    static void Set(Target& t, Value v) { t.fieldOfView = v; }
};
} // namespace EngineProperty

using TweenCaseAudioSourceVolume = TweenCaseProperty<EngineProperty::AudioSourceVolume>;
using TweenCaseCameraSize = TweenCaseProperty<EngineProperty::CameraSize>;
using TweenCaseCameraFOV = TweenCaseProperty<EngineProperty::CameraFOV>;

/// A colour property of a material by id. The case keeps the material alive; it animates no scene object,
/// so it always validates.
class TweenCaseMaterialColor final : public TweenCase
{
public:
    std::shared_ptr<Engine::Material> tweenObject;
    int colorID;
    Engine::Color startValue;
    Engine::Color resultValue;

    TweenCaseMaterialColor(std::shared_ptr<Engine::Material> material, int colorID_,
                           Engine::Color resultValue_);
    void Invoke(float) override;
    void DefaultComplete() override;
};

/// A float property of a material by id.
class TweenCaseMaterialFloat final : public TweenCase
{
public:
    std::shared_ptr<Engine::Material> tweenObject;
    int floatID;
    float startValue;
    float resultValue;

    TweenCaseMaterialFloat(std::shared_ptr<Engine::Material> material, int floatID_, float resultValue_);
    void Invoke(float) override;
    void DefaultComplete() override;
};

/// A float of a renderer's per-renderer overrides: every step reads the renderer's current overrides into
/// the case's block, sets the value and writes the block back, so other overrides set meanwhile stay.
class TweenCasePropertyBlockFloat final : public TweenCaseFunction<Engine::Renderer, float>
{
public:
    int floatID;
    Engine::MaterialPropertyBlock materialPropertyBlock;

    /// The start value is the block's current value for floatID.
    TweenCasePropertyBlockFloat(Engine::Renderer* renderer, int floatID_,
                                const Engine::MaterialPropertyBlock& block, float resultValue_);
    void Invoke(float) override;
    void DefaultComplete() override;

private:
    void Apply(float value);
};

/// The same for a colour of the overrides.
class TweenCasePropertyBlockColor final : public TweenCaseFunction<Engine::Renderer, Engine::Color>
{
public:
    int colorID;
    Engine::MaterialPropertyBlock materialPropertyBlock;

    TweenCasePropertyBlockColor(Engine::Renderer* renderer, int colorID_,
                                const Engine::MaterialPropertyBlock& block, Engine::Color resultValue_);
    void Invoke(float) override;
    void DefaultComplete() override;

private:
    void Apply(Engine::Color value);
};

/// Animates nothing; completes once the animator stops playing: it is disabled or inactive, has no
/// controller, or its base layer has played a state that does not loop to the end (and is not cross-fading
/// to another). Stops silently if the animator is destroyed first.
class AnimationWaitTweenCase final : public TweenCaseFunction<Engine::Animator, float>
{
public:
    explicit AnimationWaitTweenCase(Engine::Animator* animator);
    void Invoke(float) override;
    void DefaultComplete() override {}
};

/// Animates nothing; completes once the particle effect is no longer alive (stops silently if the effect
/// is destroyed first).
class ParticleSystemWaitTweenCase final : public TweenCaseFunction<Engine::ParticleSystem, float>
{
public:
    explicit ParticleSystemWaitTweenCase(Engine::ParticleSystem* particleSystem);
    void Invoke(float) override;
    void DefaultComplete() override {}
};

/// Animates nothing; completes once the loading operation is done.
/// A world-space sprite's alpha; red, green and blue are read afresh every step, so colour changes made
/// meanwhile stay.
class TweenCaseSpriteRendererFade final : public TweenCaseFunction<Engine::SpriteRenderer, float>
{
public:
    TweenCaseSpriteRendererFade(Engine::SpriteRenderer* object, float result)
        : TweenCaseFunction(object, result)
    {
        if (object) startValue = object->color.a;
    }
    void Invoke(float) override
    {
        Engine::SpriteRenderer& s = TargetObject();
        s.color = s.color.WithAlpha(TweenValue::Lerp(startValue, resultValue, Interpolate(state)));
    }
    void DefaultComplete() override { TargetObject().color = TargetObject().color.WithAlpha(resultValue); }
};

class AsyncOperationTweenCase final : public TweenCase
{
public:
    std::shared_ptr<Engine::AsyncOperation> operation;

    explicit AsyncOperationTweenCase(std::shared_ptr<Engine::AsyncOperation> operation_);
    void Invoke(float) override;
    void DefaultComplete() override {}
};

/// An audio source's volume.
inline TweenCaseRef<TweenCaseAudioSourceVolume> DOVolume(Engine::AudioSource* tweenObject, float resultValue,
                                                         float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseAudioSourceVolume>(time, options, tweenObject, resultValue);
}
/// A world-space sprite's alpha, 0..1.
inline TweenCaseRef<TweenCaseSpriteRendererFade>
DOFade(Engine::SpriteRenderer* tweenObject, float resultValue, float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseSpriteRendererFade>(time, options, tweenObject, resultValue);
}
/// A camera's orthographic size.
inline TweenCaseRef<TweenCaseCameraSize> DOSize(Engine::Camera* tweenObject, float resultValue, float time,
                                                TweenOptions options = {})
{
    return StartTweenCase<TweenCaseCameraSize>(time, options, tweenObject, resultValue);
}
/// A camera's vertical field of view in degrees.
inline TweenCaseRef<TweenCaseCameraFOV> DOFieldOfView(Engine::Camera* tweenObject, float resultValue,
                                                      float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseCameraFOV>(time, options, tweenObject, resultValue);
}
/// A material's colour property (Shader::PropertyToID).
TweenCaseRef<TweenCaseMaterialColor> DOColor(const std::shared_ptr<Engine::Material>& tweenObject,
                                             int colorID, Engine::Color resultValue, float time,
                                             TweenOptions options = {});
/// A material's float property.
TweenCaseRef<TweenCaseMaterialFloat> DoFloat(const std::shared_ptr<Engine::Material>& tweenObject,
                                             int floatID, float resultValue, float time,
                                             TweenOptions options = {});
/// A float of a renderer's per-renderer overrides, starting from block's value for floatID.
TweenCaseRef<TweenCasePropertyBlockFloat>
DOPropertyBlockFloat(Engine::Renderer* tweenObject, int floatID,
                     const Engine::MaterialPropertyBlock& materialPropertyBlock, float resultValue,
                     float time, TweenOptions options = {});
/// A colour of a renderer's per-renderer overrides, starting from block's colour for colorID.
TweenCaseRef<TweenCasePropertyBlockColor>
DOPropertyBlockColor(Engine::Renderer* tweenObject, int colorID,
                     const Engine::MaterialPropertyBlock& materialPropertyBlock, Engine::Color resultValue,
                     float time, TweenOptions options = {});
/// Completes when the animator stops playing; add the follow-up with OnComplete.
TweenCaseRef<AnimationWaitTweenCase> WaitForEnd(Engine::Animator* tweenObject, TweenOptions options = {});
/// Completes when the particle effect is no longer alive; add the follow-up with OnComplete.
TweenCaseRef<ParticleSystemWaitTweenCase> WaitForEnd(Engine::ParticleSystem* tweenObject,
                                                     TweenOptions options = {});
/// Runs callback once the loading operation is done.
TweenCaseRef<AsyncOperationTweenCase> OnCompleted(const std::shared_ptr<Engine::AsyncOperation>& operation,
                                                  TweenCallback callback, bool unscaledTime = false,
                                                  TweenType tweenType = TweenType::Update);

} // namespace Lumora
