/*
 * Holds the lists of animators and rig builders and steps them once per frame. Each member stores
 * its own slot in its list, with a negative slot meaning absent, which lets adding and removing
 * work without a search. OnAnimate runs all animators before the rig builders, because rigs adjust
 * the pose the animators have just written.
 */
#include "engine/animation/AnimationSystem.h"

#include "engine/animation/Animator.h"
#include "engine/animation/Rig.h"
#include "engine/scene/Time.h"

namespace Engine {

namespace {
// Animation runs on its own step of the frame; the order only matters among OnAnimate systems.
constexpr int ANIMATION_SYSTEM_ORDER = 0;

template <class T> void AddTo(std::vector<T*>& list, T* item, int& slot)
{
    if (slot >= 0) return;
    slot = static_cast<int>(list.size());
    list.push_back(item);
}

template <class T, class SlotOf> void RemoveFrom(std::vector<T*>& list, int& slot, SlotOf slotOf)
{
    if (slot < 0 || slot >= static_cast<int>(list.size())) return;
    // The last item fills the gap, so removal is constant time but does not keep the order:
    // removing A from A, B, C leaves C, B, with C's slot now 0.
    T* last = list.back();
    list[static_cast<size_t>(slot)] = last;
    slotOf(last) = slot;
    list.pop_back();
    // This comes last because, when the removed item is itself the last one, the line above has
    // just written its slot.
    slot = -1;
}
} // namespace

AnimationSystem& AnimationSystem::Instance()
{
    static AnimationSystem* system = [] {
        auto* s = new AnimationSystem();
        Application::AddSystem(s, ANIMATION_SYSTEM_ORDER);
        return s;
    }();
    return *system;
}

void AnimationSystem::OnAnimate()
{
    float dt = Time::deltaTime;
    for (size_t i = 0; i < animators_.size(); ++i)
        animators_[i]->Evaluate(dt);
    for (size_t i = 0; i < rigBuilders_.size(); ++i)
        rigBuilders_[i]->Evaluate();
}

void AnimationSystem::Add(Animator* animator, int& slot)
{
    AddTo(animators_, animator, slot);
}

void AnimationSystem::Remove(Animator*, int& slot)
{
    RemoveFrom(animators_, slot, [](Animator* a) -> int& { return a->systemIndex_; });
}

void AnimationSystem::Add(RigBuilder* rigBuilder, int& slot)
{
    AddTo(rigBuilders_, rigBuilder, slot);
}

void AnimationSystem::Remove(RigBuilder*, int& slot)
{
    RemoveFrom(rigBuilders_, slot, [](RigBuilder* r) -> int& { return r->systemIndex_; });
}

} // namespace Engine
