/*
 * Tween cases for material properties and per-renderer overrides, plus waits that end on a
 * condition instead of a time. The value cases take their start value in the constructor, blend
 * from it to the result in Invoke by eased progress, and write the exact result in
 * DefaultComplete. The waits give themselves the largest float as duration, poll their condition
 * in Invoke and call Complete once it holds. The free functions at the end build and start the
 * cases; OnCompleted does this step by step because it also attaches a callback.
 */
#include "core/tween/EngineTweens.h"

namespace Lumora {

using Engine::Color;
using Engine::Material;
using Engine::MaterialPropertyBlock;
using Engine::Renderer;

// ---- materials ----

TweenCaseMaterialColor::TweenCaseMaterialColor(std::shared_ptr<Material> material, int colorID_,
                                               Color resultValue_)
    : tweenObject(std::move(material)), colorID(colorID_), startValue(tweenObject->GetColor(colorID_)),
      resultValue(resultValue_)
{}

void TweenCaseMaterialColor::Invoke(float)
{
    // The blend runs from the stored start colour, not from the material's present one, so steps
    // don't accumulate and a colour set elsewhere between two steps is overwritten.
    tweenObject->SetColor(colorID, TweenValue::Lerp(startValue, resultValue, Interpolate(state)));
}

void TweenCaseMaterialColor::DefaultComplete()
{
    // Written without easing, so the material ends on the exact colour even if the last step
    // stopped short of it.
    tweenObject->SetColor(colorID, resultValue);
}

TweenCaseMaterialFloat::TweenCaseMaterialFloat(std::shared_ptr<Material> material, int floatID_,
                                               float resultValue_)
    : tweenObject(std::move(material)), floatID(floatID_), startValue(tweenObject->GetFloat(floatID_)),
      resultValue(resultValue_)
{}

void TweenCaseMaterialFloat::Invoke(float)
{
    // With a start of 0.2 and a result of 1.0, an eased progress of 0.5 writes 0.6.
    tweenObject->SetFloat(floatID, TweenValue::Lerp(startValue, resultValue, Interpolate(state)));
}

void TweenCaseMaterialFloat::DefaultComplete()
{
    tweenObject->SetFloat(floatID, resultValue);
}

// ---- per-renderer overrides ----

TweenCasePropertyBlockFloat::TweenCasePropertyBlockFloat(Renderer* renderer, int floatID_,
                                                         const MaterialPropertyBlock& block,
                                                         float resultValue_)
    : TweenCaseFunction(renderer, resultValue_), floatID(floatID_), materialPropertyBlock(block)
{
    // The start comes from the block passed in, not from the renderer. If the two differ, the
    // renderer's value jumps to the block's at the first step.
    startValue = block.GetFloat(floatID_);
}

void TweenCasePropertyBlockFloat::Apply(float value)
{
    Renderer& renderer = TargetObject();
    // This refresh has to come before the set: the block still holds what the constructor or the
    // previous step left in it, and writing that back would undo newer overrides of other
    // properties.
    renderer.GetPropertyBlock(materialPropertyBlock);
    materialPropertyBlock.SetFloat(floatID, value);
    renderer.SetPropertyBlock(materialPropertyBlock);
}

void TweenCasePropertyBlockFloat::Invoke(float)
{
    Apply(TweenValue::Lerp(startValue, resultValue, Interpolate(state)));
}

void TweenCasePropertyBlockFloat::DefaultComplete()
{
    // Completion goes through the same read, set and write as a step, so it too keeps the
    // renderer's other overrides.
    Apply(resultValue);
}

TweenCasePropertyBlockColor::TweenCasePropertyBlockColor(Renderer* renderer, int colorID_,
                                                         const MaterialPropertyBlock& block,
                                                         Color resultValue_)
    : TweenCaseFunction(renderer, resultValue_), colorID(colorID_), materialPropertyBlock(block)
{
    // As for the float case, the passed block decides the start colour, whatever the renderer
    // shows at that moment.
    startValue = block.GetColor(colorID_);
}

void TweenCasePropertyBlockColor::Apply(Color value)
{
    Renderer& renderer = TargetObject();
    // Reading after the set would replace the new colour with the renderer's old one, so the order
    // of these three calls matters.
    renderer.GetPropertyBlock(materialPropertyBlock);
    materialPropertyBlock.SetColor(colorID, value);
    renderer.SetPropertyBlock(materialPropertyBlock);
}

void TweenCasePropertyBlockColor::Invoke(float)
{
    Apply(TweenValue::Lerp(startValue, resultValue, Interpolate(state)));
}

void TweenCasePropertyBlockColor::DefaultComplete()
{
    Apply(resultValue);
}

// ---- waits ----

AnimationWaitTweenCase::AnimationWaitTweenCase(Engine::Animator* animator) : TweenCaseFunction(animator, 0.0f)
{
    // A length that is not reached in practice, so that the condition in Invoke ends the wait and
    // not the clock.
    duration = std::numeric_limits<float>::max();
}

void AnimationWaitTweenCase::Invoke(float)
{
    Engine::Animator& animator = TargetObject();
    // An animator that cannot play counts as finished, so follow-up callbacks run instead of
    // waiting for an animation that won't advance.
    if (!animator.isActiveAndEnabled() || !animator.runtimeAnimatorController()) {
        Complete();
        return;
    }
    // During a cross-fade the state being left may already have played to its end; testing it now
    // would end the wait before the next state has played.
    if (animator.IsInTransition(0)) return;
    // This local hides the case's own progress, which has the same name.
    Engine::AnimatorStateInfo state = animator.GetCurrentAnimatorStateInfo(0);
    // A normalizedTime of 1 means played through once: 0.75 keeps waiting. A looping state passes
    // 1 without ending, so the wait lasts until the animator leaves that state or can no longer
    // play.
    if (!state.loop && state.normalizedTime >= 1) Complete();
}

ParticleSystemWaitTweenCase::ParticleSystemWaitTweenCase(Engine::ParticleSystem* particleSystem)
    : TweenCaseFunction(particleSystem, 0.0f)
{
    duration = std::numeric_limits<float>::max();
}

void ParticleSystemWaitTweenCase::Invoke(float)
{
    // An effect that is not alive at the first step completes the wait at once, so it should be
    // playing before the wait starts.
    if (!TargetObject().IsAlive()) Complete();
}

AsyncOperationTweenCase::AsyncOperationTweenCase(std::shared_ptr<Engine::AsyncOperation> operation_)
    : operation(std::move(operation_))
{
    // OnCompleted passes no time when it creates the case, so the duration has to be set here.
    duration = std::numeric_limits<float>::max();
}

void AsyncOperationTweenCase::Invoke(float)
{
    // A null operation counts as done, so the callback still runs.
    if (!operation || operation->isDone) Complete();
}

// ---- operations ----

TweenCaseRef<TweenCaseMaterialColor> DOColor(const std::shared_ptr<Material>& tweenObject, int colorID,
                                             Color resultValue, float time, TweenOptions options)
{
    // The case reads its start colour from the material in its constructor, so the material must
    // not be null.
    return StartTweenCase<TweenCaseMaterialColor>(time, options, tweenObject, colorID, resultValue);
}

TweenCaseRef<TweenCaseMaterialFloat> DoFloat(const std::shared_ptr<Material>& tweenObject, int floatID,
                                             float resultValue, float time, TweenOptions options)
{
    return StartTweenCase<TweenCaseMaterialFloat>(time, options, tweenObject, floatID, resultValue);
}

TweenCaseRef<TweenCasePropertyBlockFloat>
DOPropertyBlockFloat(Renderer* tweenObject, int floatID, const MaterialPropertyBlock& materialPropertyBlock,
                     float resultValue, float time, TweenOptions options)
{
    // The case holds a block of its own, built from this one, and its steps write to that.
    return StartTweenCase<TweenCasePropertyBlockFloat>(time, options, tweenObject, floatID,
                                                       materialPropertyBlock, resultValue);
}

TweenCaseRef<TweenCasePropertyBlockColor>
DOPropertyBlockColor(Renderer* tweenObject, int colorID, const MaterialPropertyBlock& materialPropertyBlock,
                     Color resultValue, float time, TweenOptions options)
{
    return StartTweenCase<TweenCasePropertyBlockColor>(time, options, tweenObject, colorID,
                                                       materialPropertyBlock, resultValue);
}

TweenCaseRef<AnimationWaitTweenCase> WaitForEnd(Engine::Animator* tweenObject, TweenOptions options)
{
    return StartTweenCase<AnimationWaitTweenCase>(std::numeric_limits<float>::max(), options, tweenObject);
}

TweenCaseRef<ParticleSystemWaitTweenCase> WaitForEnd(Engine::ParticleSystem* tweenObject,
                                                     TweenOptions options)
{
    // The wait has no length of its own: it ends by its condition.
    return StartTweenCase<ParticleSystemWaitTweenCase>(std::numeric_limits<float>::max(), options,
                                                       tweenObject);
}

TweenCaseRef<AsyncOperationTweenCase> OnCompleted(const std::shared_ptr<Engine::AsyncOperation>& operation,
                                                  TweenCallback callback, bool unscaledTime,
                                                  TweenType tweenType)
{
    TweenCaseRef<AsyncOperationTweenCase> c = TweenCase::Create<AsyncOperationTweenCase>(operation);
    // The clock, the list and the callback are set before StartTween, so the case is fully
    // configured when it starts.
    c->isUnscaled = unscaledTime;
    c->tweenType = tweenType;
    // An empty callback is not attached; the caller can still add one through the returned
    // reference.
    if (callback) c->OnComplete(std::move(callback));
    c->StartTween();
    return c;
}

} // namespace Lumora
