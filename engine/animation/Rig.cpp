/*
 * Passes each frame's animated pose through layers of constraints. A builder registers with the
 * animation system while enabled and runs its active layers in list order; each rig then runs its
 * constraints with a clamped weight. Rigs cache their constraint list and compare a shared
 * generation counter on every use, so whatever adds, removes or moves a constraint must bump that
 * counter.
 */
#include "engine/animation/Rig.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

namespace Engine {

REGISTER_COMPONENT(Rig);
REGISTER_COMPONENT(RigBuilder);

namespace Internal {
unsigned& RigConstraintGeneration()
{
    // Starts at 1 so a new rig (generation 0) always gathers once.
    static unsigned generation = 1;
    return generation;
}
} // namespace Internal

const std::vector<Ref<IRigConstraint>>& Rig::constraints()
{
    bool stale = generation_ != Internal::RigConstraintGeneration();
    // A destroyed constraint leaves an empty reference, which forces a new gather even if the
    // counter did not move.
    for (const auto& c : constraints_)
        stale = stale || !c;
    if (stale) {
        constraints_.clear();
        for (IRigConstraint* c : gameObject()->GetComponentsInChildren<IRigConstraint>(true))
            constraints_.emplace_back(c);
        generation_ = Internal::RigConstraintGeneration();
    }
    return constraints_;
}

void Rig::Evaluate(float layerWeight)
{
    float w = std::clamp(weight, 0.0f, 1.0f) * std::clamp(layerWeight, 0.0f, 1.0f);
    for (const auto& c : constraints())
        if (IRigConstraint* constraint = c.Get()) constraint->Evaluate(w);
}

RigBuilder::~RigBuilder()
{
    // The index starts at -1, so a builder that was never enabled skips the removal.
    if (systemIndex_ >= 0) AnimationSystem::Instance().Remove(this, systemIndex_);
}

void RigBuilder::OnEnable()
{
    AnimationSystem::Instance().Add(this, systemIndex_);
}

void RigBuilder::OnDisable()
{
    AnimationSystem::Instance().Remove(this, systemIndex_);
}

void RigBuilder::Evaluate()
{
    // Only an animator that is present but inactive stops the layers; an object without one still
    // runs them.
    if (Animator* animator = GetComponent<Animator>(); animator && !animator->isActiveAndEnabled()) return;
    for (const RigLayer& layer : layers) {
        Rig* rig = layer.rig.Get();
        if (!layer.active || !rig || !rig->isActiveAndEnabled()) continue;
        rig->Evaluate(1.0f);
    }
}

} // namespace Engine
