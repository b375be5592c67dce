#pragma once

#include "engine/scene/Application.h"

#include <vector>

namespace Engine {

class Animator;
class RigBuilder;

/// Step 5 of the frame: every enabled animator advances by the scaled frame time and writes its pose, then
/// every enabled rig builder applies its rigs (IK) on top. Animators and rig builders join the list when
/// they are enabled and leave it when they are disabled or destroyed; nothing they run can change the
/// lists during the walk.
class AnimationSystem final : public EngineSystem
{
public:
    /// The process-wide system, registered with the frame loop on first use.
    static AnimationSystem& Instance();

    void OnAnimate() override;

    const std::vector<Animator*>& animators() const { return animators_; }
    const std::vector<RigBuilder*>& rigBuilders() const { return rigBuilders_; }

    void Add(Animator* animator, int& slot);
    void Remove(Animator* animator, int& slot);
    void Add(RigBuilder* rigBuilder, int& slot);
    void Remove(RigBuilder* rigBuilder, int& slot);

private:
    std::vector<Animator*> animators_;
    std::vector<RigBuilder*> rigBuilders_;
};

} // namespace Engine
