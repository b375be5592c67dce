/*
 * Keeps running tween cases in three lists, one for each TweenType, and steps a list whenever the
 * engine calls the matching update method on the registered component. Starting a case ends in
 * AddTween, which puts it in the first free slot; StepList then walks the slots and advances what
 * may run. Killing is split in two: MarkForKilling only queues a case, and RemoveKilled empties
 * its slot after the walk, so slots don't vanish under a running loop. The holes this leaves are
 * closed lazily by Reorganize, which has to run before code treats tweensCount as the end of the
 * list. An open collection also records the cases added meanwhile and reports when they have
 * completed.
 */
#include "core/tween/Tween.h"

#include "core/ResetOrder.h"
#include "core/tween/Ease.h"
#include "core/tween/TweenCases.h"
#include "engine/base/Log.h"
#include "engine/scene/Application.h"
#include "engine/scene/Time.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Lumora {

namespace {

constexpr int GROWTH = 50;
// Indexed by the numeric value of TweenType, like lists_ itself, so the order here must follow the
// enum.
const char* const LIST_NAMES[3] = {"update", "fixed", "late"};

bool IsListType(TweenType type)
{
    // A negative value converts to a very large unsigned number, so this single comparison rejects
    // values on both sides of the range 0 to 2.
    return static_cast<unsigned>(type) < 3u;
}

// Cases left from one test case (or one run) must never be stepped in the next: their targets and
// callbacks belong to what was just destroyed.
const bool RESET_REGISTERED = (Engine::Application::AddResetHook("Tween", RESET_ORDER_TWEEN,
                                                                 [] {
                                                                     // Zero capacities leave empty slot arrays; the first
                                                                     // AddTween afterwards grows its list from 0 to
                                                                     // GROWTH slots.
                                                                     Tween::Init(0, 0, 0);
                                                                     Tween::instance = nullptr;
                                                                     Ease::Initialise(EasingSettings{});
                                                                 }),
                               true);

} // namespace

// ---- lists ----

void Tween::Init(int tweensUpdateCount, int tweensFixedUpdateCount, int tweensLateUpdateCount,
                 bool systemLogs)
{
    enableSystemLogs = systemLogs;
    const int capacities[3] = {tweensUpdateCount, tweensFixedUpdateCount, tweensLateUpdateCount};
    for (int i = 0; i < 3; i++) {
        // Must come before the assignment below: the list holds plain pointers, so overwriting it
        // first would lose the cases without ending or deleting them.
        DropAll(lists_[i]);
        lists_[i] = UpdateList{};
        lists_[i].tweens.assign(static_cast<size_t>(std::max(0, capacities[i])), nullptr);
        lists_[i].killingTweens.reserve(64);
    }
    removing_.reserve(64);
    activeCollection_.reset();
    collectionEnabled_ = false;
    if (enableSystemLogs) {
        Engine::Log::Info("[Tween]: Initialised with " + std::to_string(tweensUpdateCount) + " update, " +
                          std::to_string(tweensFixedUpdateCount) + " fixed and " +
                          std::to_string(tweensLateUpdateCount) + " late slots.");
    }
}

void Tween::DropAll(UpdateList& list)
{
    // The flags are cleared while the cases still exist, since the loop below may delete them.
    for (TweenCase* c : list.killingTweens)
        c->onKillingList_ = false;
    list.killingTweens.clear();
    for (TweenCase*& c : list.tweens) {
        if (!c) continue;
        // The slot is emptied and activeId reset before the callbacks are cleared. Destroying
        // captured state can reach back into this class, and MarkForKilling then ignores the case
        // because its activeId is negative.
        TweenCase* dropped = std::exchange(c, nullptr);
        dropped->activeId = -1;
        dropped->isActive = false;
        // A dropped case is over, like a killed one: it cannot be started again.
        dropped->isKilling = true;
        dropped->ClearCallbacks();
        if (dropped->refCount_ == 0) delete dropped;
    }
}

void Tween::AddTween(TweenCase* tweenCase, TweenType tweenType)
{
    if (!tweenCase) return;
    if (!IsListType(tweenType)) {
        Engine::Log::Error("[Tween]: Unknown update list " + std::to_string(static_cast<int>(tweenType)) +
                           "; the case is not started.");
        return;
    }
    // A non-negative activeId means the case already holds a slot, and isKilling means it has
    // ended. Either way a second registration is refused.
    if (tweenCase->activeId >= 0 || tweenCase->isKilling) {
        Engine::Log::Error("[Tween]: A tween case can be started only once; start a new case instead.");
        return;
    }
    tweenCase->tweenType = tweenType;
    int index = static_cast<int>(tweenType);
    UpdateList& list = lists_[index];

    // Compares the number of cases, not the highest slot used, so holes alone never cause growth:
    // compaction below makes them usable again.
    if (list.tweensCount >= static_cast<int>(list.tweens.size())) {
        list.tweens.resize(list.tweens.size() + GROWTH, nullptr);
        Engine::Log::Warning(std::string("[Tween]: The amount of the tweens (") + LIST_NAMES[index] +
                             ") was adjusted. Current size - " + std::to_string(list.tweens.size()) +
                             ". Change the default amount to prevent performance leak!");
    }
    // The new case goes into slot tweensCount, which is free only in a compacted list. With three
    // cases and slot 0 released, the count is 2 while slot 2 is still occupied; without this call
    // that case would be overwritten.
    if (list.requiresActiveReorganization) Reorganize(list);

    tweenCase->isActive = true;
    tweenCase->activeId = list.tweensCount;
    list.tweens[list.tweensCount] = tweenCase;
    list.maxActiveLookupID = list.tweensCount;
    list.hasActiveTweens = true;
    list.tweensCount++;

    if (collectionEnabled_ && activeCollection_) activeCollection_->AddTween(tweenCase);
}

// Closes the holes left by released cases so that the rest fill slots 0 to tweensCount - 1 in
// their old order. Example: A, B, C, D with B and D released gives reorganizeFromID 1 and
// maxActiveLookupID 3; C moves to slot 1, slot 3 is skipped as empty, and maxActiveLookupID
// becomes 1.
void Tween::Reorganize(UpdateList& list)
{
    if (list.tweensCount == 0) {
        list.maxActiveLookupID = -1;
        list.reorganizeFromID = -1;
    } else if (list.reorganizeFromID == list.maxActiveLookupID) {
        // reorganizeFromID is the lowest hole, so if it is also the highest used slot it is the
        // only one, and nothing needs to move.
        list.maxActiveLookupID--;
    } else if (list.reorganizeFromID >= 0) {
        // Slide every case above the first hole down over the holes, keeping their order.
        int write = list.reorganizeFromID;
        for (int read = list.reorganizeFromID + 1; read <= list.maxActiveLookupID; read++) {
            TweenCase* c = list.tweens[read];
            if (!c) continue;
            list.tweens[read] = nullptr;
            list.tweens[write] = c;
            // activeId must follow the move, because ReleaseFromList uses it to find the slot.
            c->activeId = write;
            write++;
        }
        list.maxActiveLookupID = write - 1;
    }
    list.requiresActiveReorganization = false;
    list.reorganizeFromID = -1;
}

// Queues a case for release and leaves its slot alone. The onKillingList_ flag keeps a case from
// being queued twice, which would make RemoveKilled release it twice.
void Tween::MarkForKilling(TweenCase* tweenCase)
{
    // A case that never reached a list has no slot to leave.
    if (!tweenCase || tweenCase->onKillingList_ || tweenCase->activeId < 0) return;
    lists_[static_cast<int>(tweenCase->tweenType)].killingTweens.push_back(tweenCase);
    tweenCase->onKillingList_ = true;
}

void Tween::ReleaseFromList(TweenCase* tweenCase)
{
    tweenCase->onKillingList_ = false;
    UpdateList& list = lists_[static_cast<int>(tweenCase->tweenType)];
    int slot = tweenCase->activeId;
    // The slot is given up only if it really holds this case, so the count can't be lowered on
    // behalf of another one.
    if (slot >= 0 && slot < static_cast<int>(list.tweens.size()) && list.tweens[slot] == tweenCase) {
        tweenCase->activeId = -1;
        list.requiresActiveReorganization = true;
        // Keeps the lowest hole, where Reorganize begins. Releasing slot 5 and then slot 2 leaves
        // 2; a later release of slot 4 doesn't change it.
        if (list.reorganizeFromID == -1 || slot < list.reorganizeFromID) list.reorganizeFromID = slot;
        list.tweens[slot] = nullptr;
        list.tweensCount--;
        list.hasActiveTweens = list.tweensCount > 0;
    }
    // The callbacks are done with; dropping them also ends any cycle through captured handles.
    tweenCase->ClearCallbacks();
    if (tweenCase->refCount_ == 0) delete tweenCase;
}

void Tween::RemoveKilled(UpdateList& list)
{
    if (list.killingTweens.empty()) return;
    // Work on a swapped-out list: releasing captured state may kill further cases, which then wait for
    // the next step.
    removing_.swap(list.killingTweens);
    for (auto it = removing_.rbegin(); it != removing_.rend(); ++it)
        ReleaseFromList(*it);
    removing_.clear();
}

void Internal::TweenStep::Complete(TweenCase* c)
{
    // The callbacks run after DefaultComplete and before the case is marked killed, so they meet
    // it with its default completion already applied.
    c->DefaultComplete();
    c->InvokeCompleteCallbacks();
    c->MarkKilled();
}

void Tween::StepList(TweenType tweenType, float deltaTime, float unscaledDeltaTime, float timeScale)
{
    if (!IsListType(tweenType)) return;
    UpdateList& list = lists_[static_cast<int>(tweenType)];
    // Counted before the early return, so frames add up even while the list is empty.
    list.framesCount++;
    // Skipping RemoveKilled here strands nothing: a queued case keeps its slot, and its share of
    // tweensCount, until it is released.
    if (!list.hasActiveTweens) return;
    if (list.requiresActiveReorganization) Reorganize(list);

    // A case runs when active and not paused, and, while a zero time scale freezes scaled time, only if
    // unscaled: one test on the flags read together (see TweenCase::RunFlags).
    const uint32_t runMask = timeScale == 0.0f ? TweenCase::ACTIVE_PAUSED_UNSCALED : TweenCase::ACTIVE_PAUSED;
    const uint32_t runValue = timeScale == 0.0f ? TweenCase::ACTIVE_UNSCALED : TweenCase::ACTIVE;
    const Internal::StepContext context{{deltaTime, unscaledDeltaTime}, runMask, runValue};
    // The count and the slot array are read again for every slot: callbacks may start cases (and grow
    // the array) during the walk, and those step in it too, up to a bound. Cases made by Create step in runs
    // of one type.
    list.walkEnd = list.tweensCount + UpdateList::MAX_CASES_STARTED_IN_A_STEP;
    for (int i = 0; i < list.WalkEnd();) {
        TweenCase* c = list.tweens[i];
        if (!c) [[unlikely]] {
            i++;
        } else if (c->stepRun_) [[likely]] {
            // Steps a run of cases beginning at slot i and returns the slot to go on from, so one
            // call may cover several slots.
            i = c->stepRun_(list, i, context);
        } else {
            Internal::TweenStep::StepCase(c, context);
            i++;
        }
    }
    // Left until the walk is over, as emptying slots earlier would change tweensCount and the
    // layout while the loop depends on them.
    RemoveKilled(list);
}

// ---- starting cases ----

TweenCaseRef<> Tween::DelayedCall(float delay, TweenCallback callback, bool unscaledTime, TweenType tweenType)
{
    if (delay <= 0) {
        if (callback) callback();
        return nullptr;
    }
    TweenCaseRef<TweenCaseDefault> c = TweenCase::Create<TweenCaseDefault>();
    c->duration = delay;
    c->isUnscaled = unscaledTime;
    c->tweenType = tweenType;
    if (callback) c->OnComplete(std::move(callback));
    c->StartTween();
    return c;
}

TweenCaseRef<> Tween::NextFrame(TweenCallback callback, int framesOffset, bool unscaledTime,
                                TweenType updateMethod)
{
    // Checked before the case is made: an unknown list yields an empty handle and the callback is
    // not called.
    if (!IsListType(updateMethod)) return nullptr;
    TweenCaseRef<TweenCaseNextFrame> c =
        TweenCase::Create<TweenCaseNextFrame>(std::move(callback), framesOffset);
    c->isUnscaled = unscaledTime;
    c->tweenType = updateMethod;
    c->StartTween();
    return c;
}

// Fills in the settings shared by value cases before starting, since tweenType has to be in place
// when the case is registered. The pointer must not be null.
TweenCaseRef<> Tween::StartValueCase(TweenCase* tweenCase, float time, bool unscaledTime, TweenType tweenType)
{
    tweenCase->duration = time;
    tweenCase->isUnscaled = unscaledTime;
    tweenCase->tweenType = tweenType;
    tweenCase->StartTween();
    return tweenCase;
}

TweenCaseRef<> Tween::DoFloat(float startValue, float resultValue, float time,
                              std::function<void(float)> callback, float delay, bool unscaledTime,
                              TweenType tweenType)
{
    // The explicit template argument selects the template overload. Without it, overload
    // resolution would prefer this non-template function and the call would recurse endlessly.
    return DoFloat<std::function<void(float)>>(startValue, resultValue, time, std::move(callback), delay,
                                               unscaledTime, tweenType);
}

TweenCaseRef<> Tween::DoColor(Engine::Color startValue, Engine::Color resultValue, float time,
                              std::function<void(Engine::Color)> callback, bool unscaledTime,
                              TweenType tweenType)
{
    return DoColor<std::function<void(Engine::Color)>>(startValue, resultValue, time, std::move(callback),
                                                       unscaledTime, tweenType);
}

TweenCaseRef<> Tween::DoWaitForCondition(std::function<void(TweenCase&)> callback, bool unscaledTime,
                                         TweenType tweenType)
{
    TweenCaseRef<TweenCaseCondition> c = TweenCase::Create<TweenCaseCondition>(std::move(callback));
    // The largest float keeps elapsed time from ending the wait in practice; the callback receives
    // the case itself and can end it.
    c->duration = std::numeric_limits<float>::max();
    c->isUnscaled = unscaledTime;
    c->tweenType = tweenType;
    c->StartTween();
    return c;
}

// ---- routines ----

Engine::RoutineHandle Tween::InvokeRoutine(Engine::Routine routine)
{
    if (!instance) {
        Engine::Log::Error("[Tween]: No Tween component to run the routine on; add the Tween init module.");
        return {};
    }
    return instance->StartRoutine(std::move(routine));
}

void Tween::StopCustomRoutine(Engine::RoutineHandle handle)
{
    // An empty handle is ignored, so the result of a failed InvokeRoutine can be passed here
    // unchecked.
    if (instance && handle) instance->StopRoutine(handle);
}

// ---- whole lists ----

namespace {
// Visits slots below tweensCount, so the caller must compact first: two cases in slots 1 and 2
// would otherwise lose the second. The count is read again on each turn, so cases added by the
// action are visited as well.
template <class Action> void ForEachCase(Tween::UpdateList& list, Action action)
{
    for (int i = 0; i < list.tweensCount; i++) {
        if (TweenCase* c = list.tweens[i]) action(*c);
    }
}
} // namespace

void Tween::Pause(TweenType tweenType)
{
    if (!IsListType(tweenType)) return;
    UpdateList& list = lists_[static_cast<int>(tweenType)];
    // Compacted first, so that slots 0..count-1 hold every registered case.
    if (list.requiresActiveReorganization) Reorganize(list);
    ForEachCase(list, [](TweenCase& c) { c.Pause(); });
}

void Tween::Resume(TweenType tweenType)
{
    if (!IsListType(tweenType)) return;
    UpdateList& list = lists_[static_cast<int>(tweenType)];
    if (list.requiresActiveReorganization) Reorganize(list);
    ForEachCase(list, [](TweenCase& c) { c.Resume(); });
}

void Tween::Remove(TweenType tweenType)
{
    if (!IsListType(tweenType)) return;
    UpdateList& list = lists_[static_cast<int>(tweenType)];
    if (list.requiresActiveReorganization) Reorganize(list);
    ForEachCase(list, [](TweenCase& c) { c.Kill(); });
}

void Tween::PauseAll()
{
    for (TweenType t : {TweenType::Update, TweenType::FixedUpdate, TweenType::LateUpdate})
        Pause(t);
}

void Tween::ResumeAll()
{
    for (TweenType t : {TweenType::Update, TweenType::FixedUpdate, TweenType::LateUpdate})
        Resume(t);
}

void Tween::RemoveAll()
{
    for (TweenType t : {TweenType::Update, TweenType::FixedUpdate, TweenType::LateUpdate})
        Remove(t);
}

// ---- collections ----

std::shared_ptr<TweenCaseCollection> Tween::BeginTweenCaseCollection()
{
    activeCollection_ = std::make_shared<TweenCaseCollection>();
    collectionEnabled_ = true;
    return activeCollection_;
}

void Tween::EndTweenCaseCollection()
{
    collectionEnabled_ = false;
    activeCollection_.reset();
}

const std::shared_ptr<TweenCaseCollection>& Tween::activeTweenCaseCollection()
{
    return activeCollection_;
}

bool Tween::isActiveTweenCaseCollectionEnabled()
{
    return collectionEnabled_;
}

void TweenCaseCollection::AddTween(const TweenCaseRef<>& tweenCase)
{
    if (!tweenCase) return;
    // The completion callback needs shared ownership, so that the collection outlives a caller who
    // drops it early. Collection and case then hold each other until ClearCallbacks breaks the
    // cycle.
    std::shared_ptr<TweenCaseCollection> self = weak_from_this().lock();
    if (!self) {
        Engine::Log::Error("[Tween]: A TweenCaseCollection must be held by a std::shared_ptr "
                           "(use Tween::BeginTweenCaseCollection or std::make_shared).");
        return;
    }
    tweenCases.push_back(tweenCase);
    tweensCount++;
    tweenCase->OnComplete([self] { self->OnTweenCompleted(); });
}

bool TweenCaseCollection::IsComplete() const
{
    // Reads the flags of the cases rather than the counters. An empty collection counts as
    // complete, although its callbacks have not run.
    return std::all_of(tweenCases.begin(), tweenCases.end(),
                       [](const TweenCaseRef<>& c) { return c->isCompleted; });
}

void TweenCaseCollection::Complete()
{
    for (const TweenCaseRef<>& c : tweenCases)
        c->Complete();
}

void TweenCaseCollection::Kill()
{
    for (const TweenCaseRef<>& c : tweenCases)
        c->Kill();
}

TweenCaseCollection& TweenCaseCollection::OnComplete(TweenCallback callback)
{
    onCompleteCallback.push_back(std::move(callback));
    return *this;
}

void TweenCaseCollection::OnTweenCompleted()
{
    completedTweensCount++;
    // With three cases, the first two completions return here and the third runs the callbacks.
    // Adding a case after that raises tweensCount to 4, and its completion runs them again.
    if (completedTweensCount != tweensCount) return;
    for (const TweenCallback& callback : onCompleteCallback) {
        if (callback) callback();
    }
}

// ---- the component ----

void Tween::Awake()
{
    if (instance) return;
    instance = this;
    Object::DontDestroyOnLoad(gameObject());
}

// Only the first component steps the lists: a second one would step every case twice.
void Tween::Update()
{
    if (instance != this) return;
    StepList(TweenType::Update, Engine::Time::deltaTime, Engine::Time::unscaledDeltaTime,
             Engine::Time::timeScale);
}

void Tween::FixedUpdate()
{
    if (instance != this) return;
    // For example, a fixedDeltaTime of 0.02 at scale 0.5 gives 0.04 unscaled seconds. A scale of
    // zero gives 0 instead of dividing by zero.
    float scale = Engine::Time::timeScale;
    // A physics step of fixedDeltaTime game seconds lasts fixedDeltaTime / timeScale real seconds.
    float unscaled = scale > 0 ? Engine::Time::fixedDeltaTime / scale : 0.0f;
    StepList(TweenType::FixedUpdate, Engine::Time::fixedDeltaTime, unscaled, scale);
}

void Tween::LateUpdate()
{
    if (instance != this) return;
    StepList(TweenType::LateUpdate, Engine::Time::deltaTime, Engine::Time::unscaledDeltaTime,
             Engine::Time::timeScale);
}

void Tween::OnDestroy()
{
    // A duplicate component being destroyed must not unregister the one that steps the lists.
    if (instance == this) instance = nullptr;
}

} // namespace Lumora
