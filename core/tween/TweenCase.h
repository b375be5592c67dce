#pragma once

#include "core/tween/Ease.h"
#include "core/tween/internal/EaseEquations.h"
#include "engine/base/AnimationCurve.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

namespace Lumora {

class TweenCase;
struct TweenUpdateList;
namespace Internal {
class TweenStep;
struct StepContext;
} // namespace Internal

/// Which update list a tween case runs in.
enum class TweenType : uint8_t
{
    Update = 0,      // stepped every frame
    FixedUpdate = 1, // stepped every physics step
    LateUpdate = 2,  // stepped after every frame
};

/// How an extension operation (DOMove, DOScale, DOFade ...) runs its case; always its last argument:
///     DOMove(transform, target, 0.4f, {.delay = 0.1f, .unscaledTime = true});
struct TweenOptions
{
    float delay = 0.0f;                      // seconds before the case starts, counted on its own clock
    bool unscaledTime = false;               // runs on unscaled time, so it keeps going while time is stopped
    TweenType tweenType = TweenType::Update; // the list that steps it
};
} // namespace Lumora

REGISTER_ENUM_NAMES(Lumora::TweenType, "Update", "FixedUpdate", "LateUpdate")

namespace Lumora {

/// A parameterless callback (also `Tween::TweenCallback`).
using TweenCallback = std::function<void()>;

/// A handle that keeps a tween case readable after the engine has removed it: a removed case still
/// reports `isCompleted`, `isActive` false and `activeId` -1, and killing or completing it again is
/// harmless. Tests false only for "no case" (as `DelayedCall` with delay 0 returns). Copying is cheap
/// (a counter on the case); keep one wherever a case is stored beyond the current call.
template <class T = TweenCase> class TweenCaseRef
{
public:
    TweenCaseRef() = default;
    TweenCaseRef(std::nullptr_t) {}
    TweenCaseRef(T* p) : ptr_(p) { Acquire(); }
    TweenCaseRef(const TweenCaseRef& o) : ptr_(o.ptr_) { Acquire(); }
    TweenCaseRef(TweenCaseRef&& o) noexcept : ptr_(std::exchange(o.ptr_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TweenCaseRef(const TweenCaseRef<U>& o) : ptr_(o.Get())
    {
        Acquire();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TweenCaseRef(TweenCaseRef<U>&& o) noexcept : ptr_(o.Detach())
    {}
    ~TweenCaseRef() { Release(); }
    TweenCaseRef& operator=(TweenCaseRef o) noexcept
    {
        std::swap(ptr_, o.ptr_);
        return *this;
    }

    T* Get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    bool operator==(const TweenCaseRef& o) const { return ptr_ == o.ptr_; }
    bool operator==(const T* p) const { return ptr_ == p; }
    bool operator==(std::nullptr_t) const { return ptr_ == nullptr; }
    /// Hands the counted pointer over (internal).
    T* Detach() { return std::exchange(ptr_, nullptr); }

private:
    void Acquire();
    void Release();
    T* ptr_ = nullptr;
};

/// One running animation. It knows its progress (`state`, 0..1), its duration, its easing, what it changes
/// on every step (`Invoke`) and what to call when it completes. Cases are created by the engine's
/// operations (`Tween::DelayedCall`, `DoFloat`, `DOMove` ...) and live in the engine's case memory;
/// a case stays readable as long as a `TweenCaseRef` holds it, and is never re-used after removal.
///
/// Life: created -> started (`StartTween`: active, in a list) -> waiting for its delay -> advancing ->
/// completed (`DefaultComplete`, then the completion callbacks in the order they were added) -> killed
/// (off its list at the end of the list's step) -> removed (`activeId` -1). `Kill` may cut in at any point
/// and skips completion.
///
/// The fields are the engine's; callers read them and change them through the operations below. They are
/// laid out for the list step: what it reads for every case comes first, so that a case and its own
/// values share as few cache lines as possible; rarely used state (callbacks, an owned curve easing) sits
/// out of line.
class TweenCase
{
public:
    float state = 0;                         // progress, 0..1
    float duration = 0;                      // seconds for the state to go from 0 to 1
    float delay = 0;                         // seconds to wait before the state advances
    float currentDelay = 0;                  // waiting time so far, seconds
    bool isActive = false;                   // registered in a list and not killed
    bool isPaused = false;                   // skipped by the list step while set
    bool isUnscaled = false;                 // advances with unscaled time (ignores the time scale)
    bool isCompleted = false;                // reached its end, or completed by hand
    bool isKilling = false;                  // marked for removal
    TweenType tweenType = TweenType::Update; // list it runs in

private:
    // Engine bookkeeping, placed here to fill the gaps between the fields around it.
    bool onKillingList_ = false;

public:
    int activeId = -1; // slot in its update list; -1 when not registered

private:
    int refCount_ = 0;

public:
    const Ease::IEasingFunction* easeFunction; // maps state to eased progress; Linear by default

private:
    // Steps the run of cases of this case's type that starts at its slot (set by Create).
    using StepRunFunction = int (*)(TweenUpdateList&, int, const Internal::StepContext&);
    StepRunFunction stepRun_ = nullptr;
    struct Extras;
    Extras* extras_ = nullptr; // callbacks and an owned curve easing, made on first use

public:
    Engine::Ref<Engine::GameObject> parentObject; // the animated scene object, or none

    TweenCase();
    virtual ~TweenCase();
    TweenCase(const TweenCase&) = delete;
    TweenCase& operator=(const TweenCase&) = delete;

    // ---- overridable steps, in this order ----

    /// Registers the case in the list of its `tweenType` and returns it.
    virtual TweenCase* StartTween();
    /// Whether the case may still run. Cases that animate a scene object return false once it is
    /// destroyed; the list step then kills the case without completing it.
    virtual bool Validate() { return true; }
    /// Applies the current progress (or checks a condition).
    virtual void Invoke(float deltaTime) = 0;
    /// Applies the final value when the case completes.
    virtual void DefaultComplete() = 0;

    // ---- chained settings; each returns the case ----

    /// Waits `delay` seconds before advancing (the waiting restarts from 0).
    TweenCaseRef<> SetDelay(float delaySeconds);
    TweenCaseRef<> SetTime(float time);
    TweenCaseRef<> SetUnscaledMode(bool unscaled);
    /// Chooses the update list; effective only before the case is started.
    TweenCaseRef<> SetType(TweenType type);
    TweenCaseRef<> SetEasing(Ease::Type type);
    /// Eases by an authored curve, sampled over its own time range (the case keeps a copy).
    TweenCaseRef<> SetCurveEasing(const Engine::AnimationCurve& curve);
    TweenCaseRef<> EnableCustomEasing(const Engine::AnimationCurve& curve) { return SetCurveEasing(curve); }
    /// Eases by any function that outlives the case (such as `Ease::GetCustomEasingFunction`);
    /// null means Linear.
    TweenCaseRef<> SetCustomEasing(const Ease::IEasingFunction* function);
    /// Adds a completion callback; earlier callbacks stay and run first.
    TweenCaseRef<> OnComplete(TweenCallback callback);
    TweenCaseRef<> Pause();
    TweenCaseRef<> Resume();
    /// Jumps to the end: the completion (final value, callbacks) happens on the next step of its list.
    TweenCaseRef<> Complete();
    /// Stops the case without completing it; harmless when already killed or removed.
    TweenCaseRef<> Kill();

    /// Advances the state by deltaTime as the list step does; sets `isCompleted` at 1. A zero duration
    /// ends on the first advance.
    void NextState(float deltaTime)
    {
        float s = state + deltaTime / duration;
        // Written so that a zero (or negative) duration, where s is infinite or undefined, completes too.
        // One test for both ends (a bitwise or, so that it is one branch).
        if (!(s < 1.0f) | !(duration > 0)) [[unlikely]] {
            state = 1;
            isCompleted = true;
            return;
        }
        // Written so that it compiles to a max instruction (a negative s is 0).
        state = s > 0 ? s : 0.0f;
    }
    /// `easeFunction` applied to p. The polynomial standard easings are evaluated in place, the other
    /// standard ones by a direct call.
    [[gnu::always_inline]] float Interpolate(float p) const
    {
        const Ease::IEasingFunction* f = easeFunction;
        // A custom function's type reads as a large unsigned value: one test picks the polynomials.
        unsigned type = static_cast<unsigned>(f->standardType());
        if (type <= static_cast<unsigned>(Internal::LAST_POLYNOMIAL_EASE)) [[likely]]
            return Internal::EvaluatePolynomialEase(static_cast<Ease::Type>(type), p);
        if (f->isStandard()) return Ease::Interpolate(p, static_cast<Ease::Type>(type));
        return f->Interpolate(p);
    }

    /// Runs the completion callbacks in the order they were added (the list step calls this).
    void InvokeCompleteCallbacks();
    bool HasCompleteCallbacks() const;

    /// Creates a case of type T in the engine's case memory (starting one allocates nothing once that
    /// memory has grown to the game's peak). Cases are made only this way, and are held by handles.
    template <class T, class... Args> static TweenCaseRef<T> Create(Args&&... args);

    // Handle counting (TweenCaseRef).
    void AddRef() { refCount_++; }
    void ReleaseRef()
    {
        if (--refCount_ == 0 && activeId < 0 && !onKillingList_) delete this;
    }

protected:
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

private:
    friend class Tween;
    friend class Internal::TweenStep;
    struct CallbackNode;
    Extras& GetExtras();
    // Kill without handing out a handle (the list step).
    void MarkKilled();
    void ClearCallbacks();

    // isActive, isPaused, isUnscaled and isCompleted as one word, a byte each in that order (the compiler
    // reads them with one load), for the list step's test; the constants select bytes of it.
    uint32_t RunFlags() const
    {
        // The four flags are adjacent bytes of the object; read them as its bytes.
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&isActive);
        uint32_t word;
        std::memcpy(&word, bytes, sizeof word);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
        return word;
    }
    static constexpr uint32_t ACTIVE = 0x1;
    static constexpr uint32_t ACTIVE_UNSCALED = 0x10001;
    static constexpr uint32_t ACTIVE_PAUSED = 0xFFFF;
    static constexpr uint32_t ACTIVE_PAUSED_UNSCALED = 0xFFFFFF;
};

template <class T> void TweenCaseRef<T>::Acquire()
{
    if (ptr_) ptr_->AddRef();
}
template <class T> void TweenCaseRef<T>::Release()
{
    if (T* p = std::exchange(ptr_, nullptr)) p->ReleaseRef();
}

/// Kills the case if there is one and it is active; reports whether it did.
bool KillActive(const TweenCaseRef<>& tweenCase);
/// Completes the case if there is one and it has not completed; reports whether it did.
bool CompleteActive(const TweenCaseRef<>& tweenCase);

} // namespace Lumora

#include "core/tween/internal/TweenStep.h"
