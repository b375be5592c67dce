#pragma once

// Tweens of rendering targets: per-renderer overrides, materials, cameras, and waiting for a particle effect.
//     DOPropertyBlockFloat(body, Shader::PropertyToID("_Grayscale"), block, 1.0f, 0.3f)->SetEasing(Ease::Type::CircIn);
//     DOFieldOfView(camera, 50.0f, 0.5f);
//     WaitForEnd(splash)->OnComplete([=] { ... });

#include "core/tween/TweenCaseFunction.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

#include <memory>

namespace Lumora {

/// A float of a renderer's per-renderer override. The start value is the given block's value for the id;
/// every step reads the renderer's current override, sets the id to the interpolated value and writes the
/// override back, so other values set on the renderer meanwhile are kept. The case works on its own copy of
/// the block, so the caller's block need not outlive it.
class TweenCasePropertyBlockFloat final : public TweenCaseFunction<Engine::Renderer, float>
{
public:
    int floatId;
    Engine::MaterialPropertyBlock block;

    TweenCasePropertyBlockFloat(Engine::Renderer* renderer, int floatId_, const Engine::MaterialPropertyBlock& block_,
                                float result)
        : TweenCaseFunction(renderer, result), floatId(floatId_), block(block_)
    {
        startValue = block.GetFloat(floatId);
    }
    void Invoke(float) override { Apply(TweenValue::Lerp(startValue, resultValue, Interpolate(state))); }
    void DefaultComplete() override { Apply(resultValue); }

private:
    void Apply(float value)
    {
        TargetObject().GetPropertyBlock(block);
        block.SetFloat(floatId, value);
        TargetObject().SetPropertyBlock(block);
    }
};

/// The same for a colour of the override.
class TweenCasePropertyBlockColor final : public TweenCaseFunction<Engine::Renderer, Engine::Color>
{
public:
    int colorId;
    Engine::MaterialPropertyBlock block;

    TweenCasePropertyBlockColor(Engine::Renderer* renderer, int colorId_, const Engine::MaterialPropertyBlock& block_,
                                Engine::Color result)
        : TweenCaseFunction(renderer, result), colorId(colorId_), block(block_)
    {
        startValue = block.GetColor(colorId);
    }
    void Invoke(float) override { Apply(TweenValue::Lerp(startValue, resultValue, Interpolate(state))); }
    void DefaultComplete() override { Apply(resultValue); }

private:
    void Apply(Engine::Color value)
    {
        TargetObject().GetPropertyBlock(block);
        block.SetColor(colorId, value);
        TargetObject().SetPropertyBlock(block);
    }
};

/// A float property of a material (shared by every renderer using it). The case holds the material, so it
/// stays valid for the case's whole life.
class TweenCaseMaterialFloat final : public TweenCase
{
public:
    std::shared_ptr<Engine::Material> material;
    int floatId;
    float startValue;
    float resultValue;

    TweenCaseMaterialFloat(std::shared_ptr<Engine::Material> material_, int floatId_, float result)
        : material(std::move(material_)), floatId(floatId_), startValue(material->GetFloat(floatId)),
          resultValue(result)
    {
    }
    void Invoke(float) override
    {
        material->SetFloat(floatId, TweenValue::Lerp(startValue, resultValue, Interpolate(state)));
    }
    void DefaultComplete() override { material->SetFloat(floatId, resultValue); }
};

/// A colour property of a material.
class TweenCaseMaterialColor final : public TweenCase
{
public:
    std::shared_ptr<Engine::Material> material;
    int colorId;
    Engine::Color startValue;
    Engine::Color resultValue;

    TweenCaseMaterialColor(std::shared_ptr<Engine::Material> material_, int colorId_, Engine::Color result)
        : material(std::move(material_)), colorId(colorId_), startValue(material->GetColor(colorId)),
          resultValue(result)
    {
    }
    void Invoke(float) override
    {
        material->SetColor(colorId, TweenValue::Lerp(startValue, resultValue, Interpolate(state)));
    }
    void DefaultComplete() override { material->SetColor(colorId, resultValue); }
};

/// A camera's orthographic size (half the view height, world units).
struct CameraSizeProperty
{
    using Target = Engine::Camera;
    using Value = float;
    static Value Get(Target& c) { return c.orthographicSize; }
    static void Set(Target& c, Value v) { c.orthographicSize = v; }
};
using TweenCaseCameraSize = TweenCaseProperty<CameraSizeProperty>;

/// A camera's vertical field of view (degrees).
struct CameraFieldOfViewProperty
{
    using Target = Engine::Camera;
    using Value = float;
    static Value Get(Target& c) { return c.fieldOfView; }
    static void Set(Target& c, Value v) { c.fieldOfView = v; }
};
using TweenCaseCameraFOV = TweenCaseProperty<CameraFieldOfViewProperty>;

/// Animates nothing; completes once the particle effect is no longer alive (stopped with no particle left,
/// or its object switched off). Stops without completing if the effect is destroyed.
class ParticleSystemWaitTweenCase final : public TweenCase
{
public:
    Engine::Ref<Engine::ParticleSystem> particleSystem;

    explicit ParticleSystemWaitTweenCase(Engine::ParticleSystem* ps) : particleSystem(ps)
    {
        parentObject = ps ? ps->gameObject() : nullptr;
    }
    bool Validate() override { return particleSystem.alive(); }
    void Invoke(float) override
    {
        if (!particleSystem->IsAlive() && !isCompleted) Complete();
    }
    void DefaultComplete() override {}
};

// ---- extension operations ----

/// Drives floatId of tweenObject's override from block's value to resultValue over time seconds.
inline TweenCaseRef<TweenCasePropertyBlockFloat> DOPropertyBlockFloat(Engine::Renderer* tweenObject, int floatId,
                                                                      const Engine::MaterialPropertyBlock& block,
                                                                      float resultValue, float time, float delay = 0,
                                                                      bool unscaledTime = false,
                                                                      TweenType tweenType = TweenType::Update)
{
    return StartTweenCase<TweenCasePropertyBlockFloat>(time, delay, unscaledTime, tweenType, tweenObject, floatId,
                                                       block, resultValue);
}

inline TweenCaseRef<TweenCasePropertyBlockColor> DOPropertyBlockColor(Engine::Renderer* tweenObject, int colorId,
                                                                      const Engine::MaterialPropertyBlock& block,
                                                                      Engine::Color resultValue, float time,
                                                                      float delay = 0, bool unscaledTime = false,
                                                                      TweenType tweenType = TweenType::Update)
{
    return StartTweenCase<TweenCasePropertyBlockColor>(time, delay, unscaledTime, tweenType, tweenObject, colorId,
                                                       block, resultValue);
}

namespace Internal {
template <class Case, class... Args>
TweenCaseRef<Case> StartMaterialCase(const std::shared_ptr<Engine::Material>& material, float time, float delay,
                                     bool unscaledTime, TweenType tweenType, Args&&... args)
{
    if (!material) {
        Engine::Log::Error("[Tween]: A tween needs a target object; nothing is animated.");
        return nullptr;
    }
    TweenCaseRef<Case> c = TweenCase::Create<Case>(material, std::forward<Args>(args)...);
    c->delay = delay;
    c->currentDelay = 0;
    c->duration = time;
    c->isUnscaled = unscaledTime;
    c->tweenType = tweenType;
    c->StartTween();
    return c;
}
} // namespace Internal

/// A material's float property (by id) to resultValue.
inline TweenCaseRef<TweenCaseMaterialFloat> DoFloat(const std::shared_ptr<Engine::Material>& tweenObject, int floatId,
                                                    float resultValue, float time, float delay = 0,
                                                    bool unscaledTime = false, TweenType tweenType = TweenType::Update)
{
    return Internal::StartMaterialCase<TweenCaseMaterialFloat>(tweenObject, time, delay, unscaledTime, tweenType,
                                                               floatId, resultValue);
}

/// A material's colour property (by id) to resultValue.
inline TweenCaseRef<TweenCaseMaterialColor> DOColor(const std::shared_ptr<Engine::Material>& tweenObject, int colorId,
                                                    Engine::Color resultValue, float time, float delay = 0,
                                                    bool unscaledTime = false, TweenType tweenType = TweenType::Update)
{
    return Internal::StartMaterialCase<TweenCaseMaterialColor>(tweenObject, time, delay, unscaledTime, tweenType,
                                                               colorId, resultValue);
}

/// A camera's orthographic size to resultValue.
inline TweenCaseRef<TweenCaseCameraSize> DOSize(Engine::Camera* tweenObject, float resultValue, float time,
                                                float delay = 0, bool unscaledTime = false,
                                                TweenType tweenType = TweenType::Update)
{
    return StartTweenCase<TweenCaseCameraSize>(time, delay, unscaledTime, tweenType, tweenObject, resultValue);
}

/// A camera's field of view to resultValue degrees.
inline TweenCaseRef<TweenCaseCameraFOV> DOFieldOfView(Engine::Camera* tweenObject, float resultValue, float time,
                                                      float delay = 0, bool unscaledTime = false,
                                                      TweenType tweenType = TweenType::Update)
{
    return StartTweenCase<TweenCaseCameraFOV>(time, delay, unscaledTime, tweenType, tweenObject, resultValue);
}

/// Completes when the particle effect is no longer alive; add the follow-up with OnComplete.
inline TweenCaseRef<ParticleSystemWaitTweenCase> WaitForEnd(Engine::ParticleSystem* tweenObject, float delay = 0,
                                                            bool unscaledTime = false,
                                                            TweenType tweenType = TweenType::Update)
{
    // The wait has no length of its own: it ends by its condition.
    return StartTweenCase<ParticleSystemWaitTweenCase>(1e30f, delay, unscaledTime, tweenType, tweenObject);
}

} // namespace Lumora
