#pragma once

// The list step for one case, and for a run of neighbouring cases of one type.
//
// Cases made by TweenCase::Create<T> remember the run function of their type T. The list step hands it
// the first slot of a run; it steps that case and the following ones while they are of the same type,
// calling T's Validate and Invoke directly (the dynamic type is known to be T), so the compiler can
// inline them (the engine's small Invoke and Validate bodies are marked always_inline for that). Each slot
// is stepped exactly as the generic step does it, one after the other; only the dispatch differs.
// Included at the end of TweenCase.h.

#include <cstdint>
#include <type_traits>
#include <vector>

namespace Lumora {

/// One update list of the tween engine.
struct TweenUpdateList
{
    std::vector<TweenCase*> tweens;            // the slots; the size is the capacity
    int tweensCount = 0;                       // registered cases
    bool hasActiveTweens = false;              // a case has been registered and the list is not empty
    bool requiresActiveReorganization = false; // slots were emptied since the last compaction
    int reorganizeFromID = -1;                 // lowest emptied slot since the last compaction
    int maxActiveLookupID = -1;                // highest slot in use
    std::vector<TweenCase*> killingTweens;     // killed since the last step; removed at its end
    int framesCount = 0;                       // steps performed
    // Slots below this are stepped by the step under way: the cases there when it began and the first
    // MAX_CASES_STARTED_IN_A_STEP its callbacks start. Later ones first step in the next step; otherwise a
    // chain of cases shorter than one long frame (a hitch, a page coming back) would start and finish cases
    // for ever within that frame.
    int walkEnd = 0;
    static constexpr int MAX_CASES_STARTED_IN_A_STEP = 256;

    int WalkEnd() const { return walkEnd < tweensCount ? walkEnd : tweensCount; }
};

namespace Internal {

/// What every slot of one list step shares.
struct StepContext
{
    float deltas[2];  // scaled, unscaled; indexed by isUnscaled
    uint32_t runMask; // with runValue: the flags a case needs to run (see TweenCase::RunFlags)
    uint32_t runValue;
};

class TweenStep
{
public:
    /// Steps slots from `slot` (a case made by Create<Case>) while they are empty or hold cases of type
    /// Case, and below the list's count (read again for every slot). Returns the first slot not stepped.
    template <class Case> static int StepRun(TweenUpdateList& list, int slot, const StepContext& context)
    {
        do {
            TweenCase* c = list.tweens[slot];
            if (c) {
                if (c->stepRun_ != &StepRun<Case>) break;
                StepCase(static_cast<Case*>(c), context);
            }
        } while (++slot < list.WalkEnd());
        return slot;
    }

    /// One slot of the list step. With Case = TweenCase the steps are called virtually.
    template <class Case> [[gnu::always_inline]] static void StepCase(Case* c, const StepContext& context)
    {
        bool valid;
        if constexpr (std::is_same_v<Case, TweenCase>)
            valid = c->Validate();
        else
            valid = c->Case::Validate();
        if (!valid) [[unlikely]] {
            c->MarkKilled();
            return;
        }
        if ((c->RunFlags() & context.runMask) != context.runValue) [[unlikely]]
            return;

        float dt = context.deltas[c->isUnscaled];
        if (c->delay > 0 && c->delay > c->currentDelay) [[unlikely]] {
            c->currentDelay += dt;
        } else {
            c->NextState(dt);
            if constexpr (std::is_same_v<Case, TweenCase>)
                c->Invoke(dt);
            else
                c->Case::Invoke(dt);
        }
        if (c->isCompleted) [[unlikely]]
            Complete(c);
    }

    // The end of a case in the list step: final value, callbacks, kill. Out of line: it is rare.
    [[gnu::noinline]] static void Complete(TweenCase* c);
};

} // namespace Internal

template <class T, class... Args> TweenCaseRef<T> TweenCase::Create(Args&&... args)
{
    T* c = new T(std::forward<Args>(args)...);
    c->stepRun_ = &Internal::TweenStep::StepRun<T>;
    return TweenCaseRef<T>(c);
}

} // namespace Lumora
