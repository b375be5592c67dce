/*
 * Carries out the settings, completion and killing of a tween case, plus a case that waits for a
 * number of frames. Settings write fields that the list step reads later; completing or killing
 * only marks the case and leaves its ending and removal to that step. Completion callbacks and an
 * owned curve sit in a block made on first use.
 */
#include "core/tween/TweenCase.h"

#include "core/tween/Tween.h"
#include "core/tween/TweenCases.h"
#include "core/tween/internal/TweenMemory.h"

#include <limits>
#include <new>

namespace Lumora {

struct TweenCase::CallbackNode
{
    TweenCallback callback;
    CallbackNode* next = nullptr;

    static void* operator new(std::size_t size) { return Internal::TweenMemory::Allocate(size); }
    static void operator delete(void* p, std::size_t size) { Internal::TweenMemory::Free(p, size); }
};

struct TweenCase::Extras
{
    CallbackNode* callbacks = nullptr;          // completion callbacks, in the order added
    Ease::IEasingFunction* ownedEase = nullptr; // curve easing made by SetCurveEasing

    static void* operator new(std::size_t size) { return Internal::TweenMemory::Allocate(size); }
    static void operator delete(void* p, std::size_t size) { Internal::TweenMemory::Free(p, size); }
};

// easeFunction must never be null, because Interpolate dereferences it unchecked.
TweenCase::TweenCase() : easeFunction(Ease::GetFunction(Ease::Type::Linear)) {}

TweenCase::~TweenCase()
{
    if (!extras_) return;
    ClearCallbacks();
    delete extras_->ownedEase;
    delete extras_;
}

TweenCase::Extras& TweenCase::GetExtras()
{
    if (!extras_) extras_ = new Extras();
    return *extras_;
}

bool TweenCase::HasCompleteCallbacks() const
{
    return extras_ && extras_->callbacks;
}

void* TweenCase::operator new(std::size_t size)
{
    return Internal::TweenMemory::Allocate(size);
}

void TweenCase::operator delete(void* p, std::size_t size)
{
    Internal::TweenMemory::Free(p, size);
}

TweenCase* TweenCase::StartTween()
{
    Tween::AddTween(this, tweenType);
    return this;
}

// If the returned handle is the only one to an unregistered case, dropping it deletes the case, so
// hold a handle while changing settings before StartTween.
TweenCaseRef<> TweenCase::SetDelay(float delaySeconds)
{
    delay = delaySeconds;
    currentDelay = 0;
    return this;
}

TweenCaseRef<> TweenCase::SetTime(float time)
{
    duration = time;
    return this;
}

TweenCaseRef<> TweenCase::SetUnscaledMode(bool unscaled)
{
    isUnscaled = unscaled;
    return this;
}

TweenCaseRef<> TweenCase::SetType(TweenType type)
{
    // The list is chosen once, at registration.
    if (activeId < 0 && !isActive) tweenType = type;
    return this;
}

TweenCaseRef<> TweenCase::SetEasing(Ease::Type type)
{
    easeFunction = Ease::GetFunction(type);
    return this;
}

TweenCaseRef<> TweenCase::SetCurveEasing(const Engine::AnimationCurve& curve)
{
    auto* function = new AnimationCurveEasingFunction(curve);
    Extras& extras = GetExtras();
    // easeFunction may still point at the curve deleted here, so it must be repointed before the
    // case is evaluated again.
    delete extras.ownedEase;
    extras.ownedEase = function;
    easeFunction = function;
    return this;
}

TweenCaseRef<> TweenCase::SetCustomEasing(const Ease::IEasingFunction* function)
{
    easeFunction = function ? function : Ease::GetFunction(Ease::Type::Linear);
    return this;
}

TweenCaseRef<> TweenCase::OnComplete(TweenCallback callback)
{
    auto* node = new CallbackNode{std::move(callback), nullptr};
    CallbackNode** tail = &GetExtras().callbacks;
    while (*tail)
        tail = &(*tail)->next;
    *tail = node;
    return this;
}

TweenCaseRef<> TweenCase::Pause()
{
    isPaused = true;
    return this;
}

TweenCaseRef<> TweenCase::Resume()
{
    isPaused = false;
    return this;
}

TweenCaseRef<> TweenCase::Complete()
{
    // The list step skips paused cases, so a paused one would otherwise not complete.
    isPaused = false;
    state = 1;
    isCompleted = true;
    return this;
}

TweenCaseRef<> TweenCase::Kill()
{
    MarkKilled();
    return this;
}

void TweenCase::MarkKilled()
{
    if (isKilling) return;
    // Makes the rest of a running walk skip the case at once, though it keeps its slot for now.
    isActive = false;
    Tween::MarkForKilling(this);
    isKilling = true;
}

void TweenCase::InvokeCompleteCallbacks()
{
    // Callbacks may add callbacks; those run too, after the ones already there.
    if (!extras_) return;
    // next is read after the call, so a node appended by the last callback is still found.
    for (CallbackNode* node = extras_->callbacks; node; node = node->next) {
        if (node->callback) node->callback();
    }
}

void TweenCase::ClearCallbacks()
{
    if (!extras_) return;
    // Detached first, so code run by destroying a callback's captures finds an empty list, not
    // freed nodes.
    CallbackNode* node = std::exchange(extras_->callbacks, nullptr);
    while (node) {
        CallbackNode* next = node->next;
        delete node;
        node = next;
    }
}

bool KillActive(const TweenCaseRef<>& tweenCase)
{
    if (!tweenCase || !tweenCase->isActive) return false;
    tweenCase->Kill();
    return true;
}

bool CompleteActive(const TweenCaseRef<>& tweenCase)
{
    if (!tweenCase || tweenCase->isCompleted) return false;
    tweenCase->Complete();
    return true;
}

// ---- value cases ----

TweenCaseNextFrame::TweenCaseNextFrame(TweenCallback callback_, int framesOffset_)
    : callback(std::move(callback_)), framesOffset(framesOffset_)
{
    // A frame's delta divided by this is practically 0, so time alone does not complete the case;
    // Invoke does.
    duration = std::numeric_limits<float>::max();
}

TweenCase* TweenCaseNextFrame::StartTween()
{
    // With the counter at 10 and an offset of 1, the target is 11. The step raises the counter
    // before walking, so a pass already running at 10 leaves the case waiting and the next one
    // completes it.
    resultFrame = Tween::FramesCount(tweenType) + framesOffset;
    return TweenCase::StartTween();
}

void TweenCaseNextFrame::Invoke(float)
{
    // A case paused past its target frame still finishes, which an equality test would prevent.
    if (Tween::FramesCount(tweenType) >= resultFrame) Complete();
}

void TweenCaseNextFrame::DefaultComplete()
{
    if (callback) callback();
}

} // namespace Lumora
