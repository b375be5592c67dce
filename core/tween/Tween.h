#pragma once

// The tween engine: every timed behaviour of the game that is not physics (moving, scaling, fading,
// counting up, calling a function after a delay or on a later frame) is a tween case stepped here.
//
// Quick use:
//     TweenCaseRef<> move = DOMove(transform, target, 0.4f)->SetEasing(Ease::Type::QuadOut);
//     Tween::DelayedCall(1.0f, [] { GameController::LevelComplete(); });
//     if (move && !move->isCompleted) move->Kill();   // the usual "stop the old one first"
//
// Where the cases are: TweenCases.h (the values behind the static operations below), TransformTweens.h
// (DOMove, DOScale, DOPushScale, DOLookAt, DoPath ...), EngineTweens.h (audio volume, camera size and field
// of view, material and per-renderer override values, waits for particle effects and scene loads).
// Adding a case that animates a new kind of target (a UI image, a canvas group ...) takes a property
// struct, one `using` line and a short operation; see TweenCaseFunction.h.

#include "core/tween/TweenCase.h"
#include "core/tween/TweenCases.h"
#include "engine/base/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace Lumora {

class TweenCaseCollection;

/// The engine component and its class-wide state. One `Tween` component is created at start-up
/// (TweenInitModule) on the start-up object, which survives scene loads; it steps the three update lists
/// from its Update, FixedUpdate and LateUpdate callbacks.
///
/// Stepping a list, in order: the frame counter goes up; an empty list stops there; emptied slots are
/// compacted; then each slot from 0 while below the count (read again for every slot, so cases started by
/// callbacks are stepped in the same pass): a case that fails `Validate` is killed; a killed or paused case
/// is skipped; a scaled case is skipped while the time scale is 0; a case still in its delay counts the
/// delay down; any other advances its state and is invoked; a case that is now completed gets
/// `DefaultComplete`, its completion callbacks and `Kill`. Finally the cases killed meanwhile leave their
/// slots, last killed first. Kills during the walk are deferred to that point, and compaction to the
/// next registration or step; compaction keeps the registration order.
class Tween : public Engine::Behaviour
{
public:
    using TweenCallback = Lumora::TweenCallback;

    using UpdateList = TweenUpdateList;

    /// The engine component (the first one created), or null before start-up.
    static inline Tween* instance = nullptr;
    /// While set, `Init` reports the list sizes.
    static inline bool enableSystemLogs = false;

    /// Creates the three slot arrays with these capacities. Calling it again drops every case (no
    /// callbacks) and starts the counters afresh.
    static void Init(int tweensUpdateCount, int tweensFixedUpdateCount, int tweensLateUpdateCount,
                     bool systemLogs = false);

    /// Registers a started case in the list of tweenType (called by TweenCase::StartTween). A full list
    /// grows by 50 slots and logs a warning telling the developer to raise its default size.
    static void AddTween(TweenCase* tweenCase, TweenType tweenType);

    /// Runs callback after delay seconds; with delay <= 0 runs it at once and returns none.
    static TweenCaseRef<> DelayedCall(float delay, TweenCallback callback, bool unscaledTime = false,
                                      TweenType tweenType = TweenType::Update);
    /// Runs callback after framesOffset steps of the chosen list; none for an unknown list.
    static TweenCaseRef<> NextFrame(TweenCallback callback, int framesOffset = 1, bool unscaledTime = false,
                                    TweenType updateMethod = TweenType::Update);
    /// Calls callback with a value going from startValue to resultValue over time seconds, and once more
    /// with resultValue on completion. Any callable taking a float will do; the case keeps it as it is
    /// (a lambda is called straight, without going through a std::function).
    template <class Callback>
    requires std::is_invocable_v < std::decay_t<Callback>
    &, float > static TweenCaseRef<> DoFloat(float startValue, float resultValue, float time,
                                             Callback&& callback, float delay = 0, bool unscaledTime = false,
                                             TweenType tweenType = TweenType::Update)
    {
        auto c = TweenCase::Create<TweenCaseValue<float, std::decay_t<Callback>>>(
            startValue, resultValue, std::forward<Callback>(callback));
        c->delay = delay;
        c->currentDelay = 0;
        return StartValueCase(c.Get(), time, unscaledTime, tweenType);
    }
    static TweenCaseRef<> DoFloat(float startValue, float resultValue, float time,
                                  std::function<void(float)> callback, float delay = 0,
                                  bool unscaledTime = false, TweenType tweenType = TweenType::Update);
    /// The same for a colour, channel by channel.
    template <class Callback>
    requires std::is_invocable_v < std::decay_t<Callback>
    &, Engine::Color > static TweenCaseRef<> DoColor(Engine::Color startValue, Engine::Color resultValue,
                                                     float time, Callback&& callback,
                                                     bool unscaledTime = false,
                                                     TweenType tweenType = TweenType::Update)
    {
        auto c = TweenCase::Create<TweenCaseValue<Engine::Color, std::decay_t<Callback>>>(
            startValue, resultValue, std::forward<Callback>(callback));
        return StartValueCase(c.Get(), time, unscaledTime, tweenType);
    }
    static TweenCaseRef<> DoColor(Engine::Color startValue, Engine::Color resultValue, float time,
                                  std::function<void(Engine::Color)> callback, bool unscaledTime = false,
                                  TweenType tweenType = TweenType::Update);
    /// Calls callback(case) every step until the callback calls Complete() on the case (which then
    /// completes on its next step).
    static TweenCaseRef<> DoWaitForCondition(std::function<void(TweenCase&)> callback,
                                             bool unscaledTime = false,
                                             TweenType tweenType = TweenType::Update);

    /// Runs a frame-stepped routine on the engine's component (for owners that are not behaviours).
    /// Returns an empty handle (logged) before start-up.
    static Engine::RoutineHandle InvokeRoutine(Engine::Routine routine);
    static void StopCustomRoutine(Engine::RoutineHandle handle);

    /// Pause or resume every case of one list, or of all three.
    static void Pause(TweenType tweenType);
    static void Resume(TweenType tweenType);
    static void PauseAll();
    static void ResumeAll();
    /// Kill every case of one list, or of all three (no completion callbacks run).
    static void Remove(TweenType tweenType);
    static void RemoveAll();
    /// Puts a case on its list's killing list (TweenCase::Kill calls this).
    static void MarkForKilling(TweenCase* tweenCase);

    /// Opens a collection that every case started until EndTweenCaseCollection joins.
    static std::shared_ptr<TweenCaseCollection> BeginTweenCaseCollection();
    static void EndTweenCaseCollection();
    static const std::shared_ptr<TweenCaseCollection>& activeTweenCaseCollection();
    static bool isActiveTweenCaseCollectionEnabled();

    /// The lists' frame counters.
    static int UpdateFramesCount() { return lists_[0].framesCount; }
    static int FixedUpdateFramesCount() { return lists_[1].framesCount; }
    static int LateUpdateFramesCount() { return lists_[2].framesCount; }
    static int FramesCount(TweenType tweenType) { return GetList(tweenType).framesCount; }

    /// Read access to a list's slots and counters (tools and tests).
    static const UpdateList& GetList(TweenType tweenType) { return lists_[static_cast<int>(tweenType)]; }

    /// Steps one list by hand with the given scaled and unscaled deltas and time scale. The component
    /// does this every frame, physics step and after every frame.
    static void StepList(TweenType tweenType, float deltaTime, float unscaledDeltaTime, float timeScale);

    // Engine callbacks.
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    friend class TweenCase;
    static TweenCaseRef<> StartValueCase(TweenCase* tweenCase, float time, bool unscaledTime,
                                         TweenType tweenType);
    static void Reorganize(UpdateList& list);
    static void RemoveKilled(UpdateList& list);
    static void ReleaseFromList(TweenCase* tweenCase);
    static void DropAll(UpdateList& list);

    static inline UpdateList lists_[3];
    static inline std::vector<TweenCase*> removing_; // scratch for RemoveKilled
    static inline std::shared_ptr<TweenCaseCollection> activeCollection_;
    static inline bool collectionEnabled_ = false;
};

/// A group of cases with one completion callback, which runs when every member has completed. A killed
/// member never completes, so such a collection never reports completion.
class TweenCaseCollection : public std::enable_shared_from_this<TweenCaseCollection>
{
public:
    std::vector<TweenCaseRef<>> tweenCases;
    std::vector<TweenCallback> onCompleteCallback;
    int completedTweensCount = 0;
    int tweensCount = 0;

    /// Adds a case; its completion counts towards the collection's.
    void AddTween(const TweenCaseRef<>& tweenCase);
    /// True when every case has completed (or there is none).
    bool IsComplete() const;
    /// Completes, or kills, every case.
    void Complete();
    void Kill();
    /// Adds a callback run once every case has completed.
    TweenCaseCollection& OnComplete(TweenCallback callback);
    TweenCaseCollection& operator+(const TweenCaseRef<>& tweenCase)
    {
        AddTween(tweenCase);
        return *this;
    }

private:
    void OnTweenCompleted();
};

} // namespace Lumora
