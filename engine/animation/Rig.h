#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/scene/Component.h"

#include <vector>

namespace Engine {

/// Something a rig applies to the animated pose (an IK solve ...).
class IRigConstraint
{
public:
    virtual ~IRigConstraint() = default;
    /// Applies the constraint scaled by the rig's weight (0..1). Called at weight 0 too, so a constraint can
    /// take back what it wrote on earlier frames.
    virtual void Evaluate(float rigWeight) = 0;
};

/// A group of constraints: every enabled constraint component on this object and its descendants, scaled
/// by `weight`. A rig does nothing on its own; a `RigBuilder` layer runs it.
class Rig : public Behaviour
{
public:
    float weight = 1; // 0..1, multiplies the weight of every constraint in the rig

    /// Runs the rig's constraints in hierarchy order with `weight` × layerWeight.
    void Evaluate(float layerWeight = 1.0f);
    /// The constraints found below the rig (gathered again when constraints are added, removed or moved).
    const std::vector<Ref<IRigConstraint>>& constraints();

    void Fields(FieldVisitor& v) override { v("weight", weight, FieldMeta::Range(0, 1)); }

private:
    std::vector<Ref<IRigConstraint>> constraints_;
    unsigned generation_ = 0;
};

/// One entry of a rig builder's list.
struct RigLayer
{
    Ref<Rig> rig;
    bool active = true;

    void Fields(FieldVisitor& v)
    {
        v("rig", rig);
        v("active", active);
    }
};

/// Runs its rig layers in order after the animators have written the frame's pose. While an animator on the
/// same object is disabled (a ragdoll) the rigs are not run either, so they never fight the physics.
class RigBuilder : public Behaviour
{
public:
    ~RigBuilder() override;

    std::vector<RigLayer> layers;

    /// Applies every active layer's rig; the animation system calls it every frame after the animators.
    void Evaluate();

    void Fields(FieldVisitor& v) override { v("layers", layers); }
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationSystem;
    int systemIndex_ = -1;
};

namespace Internal {
/// Rigs gather their constraints again after this changes (constraints added, removed, moved).
unsigned& RigConstraintGeneration();
} // namespace Internal

} // namespace Engine
