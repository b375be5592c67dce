#pragma once

#include "engine/animation/AnimatorController.h"
#include "engine/animation/Avatar.h"
#include "engine/base/Hash.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

#include <limits>
#include <string_view>
#include <vector>

namespace Engine {

/// Where a layer's state machine stands.
struct AnimatorStateInfo
{
    int shortNameHash = 0;    // Animator::StringToHash of the state's name
    float normalizedTime = 0; // 0 at the start, 1 after one cycle, 1.5 halfway through the second loop
    float length = 0;         // seconds of one cycle of the state's clip at speed 1 (0 without a clip)
    float speed = 1;          // the state's speed
    bool loop = false;

    bool IsName(std::string_view stateName) const { return HashId(stateName) == shortNameHash; }
};

/// Plays an animator controller's state machines on the bones (transforms) below its object.
///
/// Every frame, after Update and the routines, the animation system advances each enabled animator by the
/// scaled frame time: the layers' times move on, the first transition whose conditions hold fires (any-state
/// transitions first, then the current state's; none while a cross-fade runs), and the pose of the current
/// state, cross-faded from the previous one, is written to the bones' local rotations (and positions where a
/// clip keys them). Layers above 0 override the bones they animate by their weight. Bones no clip keys are
/// never touched. A disabled animator writes nothing, so a ragdoll or a script may move the bones.
///
/// Bones are found by object name below the animator's object when the controller is bound; call `Rebind`
/// after the skeleton changes.
class Animator : public Behaviour
{
public:
    /// Marks "the current time" for Play and CrossFade: keep the time when the state is already playing.
    static constexpr float KEEP_TIME = -std::numeric_limits<float>::infinity();

    /// The engine's id for a state or parameter name (32-bit FNV-1a of the UTF-8 text). The name is
    /// remembered, so warnings about the id can show it.
    static int StringToHash(std::string_view name);

    ~Animator() override;

    AnimatorController* runtimeAnimatorController() const { return controller_; }
    /// Replaces the controller: parameters go back to the new controller's defaults and every layer restarts
    /// at its default state from time 0. A controller that is not prepared is refused with an error.
    void SetRuntimeAnimatorController(AnimatorController* controller);
    Avatar* avatar() const { return avatar_; }
    void SetAvatar(Avatar* avatar);
    /// Humanoid avatar with every required bone.
    bool isHuman() const { return avatar_ && avatar_->isHuman(); }
    /// The bone that plays a humanoid role, or null (no humanoid avatar, role unmapped, bone not found).
    Transform* GetBoneTransform(HumanBodyBones bone);

    /// Multiplies the time every layer advances by.
    float speed = 1;

    /// Jumps to a state at once (no cross-fade). layer -1: the first layer that has the state. normalizedTime
    /// KEEP_TIME restarts the state unless it is already playing; otherwise the state starts there and the
    /// next evaluation shows exactly that time. An unknown state logs a warning and changes nothing.
    void Play(int stateHash, int layer = -1, float normalizedTime = KEEP_TIME);
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = KEEP_TIME)
    {
        Play(StringToHash(stateName), layer, normalizedTime);
    }
    /// Cross-fades to a state over a part of the destination's cycle (0.25 = a quarter of its length).
    void CrossFade(int stateHash, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = KEEP_TIME);
    void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = KEEP_TIME)
    {
        CrossFade(StringToHash(stateName), normalizedTransitionDuration, layer, normalizedTimeOffset);
    }
    /// Cross-fades to a state over a duration in seconds.
    void CrossFadeInFixedTime(int stateHash, float fixedTransitionDuration, int layer = -1,
                              float normalizedTimeOffset = KEEP_TIME);

    /// Parameters by hash or name. Unknown names and mismatched types log a warning (once per parameter) and
    /// change nothing; getters return false or 0 for them.
    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    bool GetBool(int id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    float GetFloat(int id) const;
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    void SetInteger(int id, int value);
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    int GetInteger(int id) const;
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    /// Sets a trigger; it stays set until a transition that tests it fires (or ResetTrigger).
    void SetTrigger(int id);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    /// True while the trigger waits for a transition (tests, tools).
    bool IsTriggerSet(int id) const { return GetBool(id); }

    int layerCount() const;
    float GetLayerWeight(int layer) const;
    /// Layer 0 always has weight 1.
    void SetLayerWeight(int layer, float weight);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    /// Finds the bones of the controller's clips and of the avatar again.
    void Rebind();
    /// Advances by deltaTime seconds (times speed) and writes the pose. The animation system calls it every
    /// frame; tools and tests may call it on a disabled animator.
    void Evaluate(float deltaTime);

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Layer
    {
        int state = 0;
        float time = 0; // normalized, unwrapped
        int fromState = -1;
        float fromTime = 0;
        float fadeDuration = 0; // seconds
        float fadeElapsed = 0;
        bool holdTime = false; // set by Play: the next evaluation shows the time as given
        float weight = 1;
    };
    struct StateBinding
    {
        std::vector<int> slotOfTrack; // per clip track: bone slot or -1
    };

    void EnsureBound() const;
    void Bind();
    void ResetLayers();
    int ResolveLayer(int stateHash, int layer) const;
    /// "'Run'" for a state or parameter id the controller or StringToHash knows, else "with hash 123".
    std::string DescribeId(int id) const;
    void WarnNoState(int stateHash, int layer) const;
    int ParameterIndex(int id, AnimatorControllerParameterType type, const char* what) const;
    void StartTransition(Layer& layer, int destination, float duration, float offset);
    bool TransitionFires(const Layer& layer, const AnimatorStateTransition& t, float previousTime,
                         bool looping) const;
    void UpdateLayer(int index, float deltaTime);
    void SampleState(int layer, int state, float normalizedTime, float weight, bool fadingOut);
    void WritePose();
    float StateLength(int layer, int state) const;

    AnimatorController* controller_ = nullptr;
    Avatar* avatar_ = nullptr;

    // Runtime state (bound to controller_ / avatar_ lazily).
    mutable bool bound_ = false;
    mutable AnimatorController* boundController_ = nullptr;
    std::vector<Layer> layers_;
    std::vector<float> floats_; // per parameter: float value
    std::vector<int> ints_;     // per parameter: int value, bools and triggers as 0/1
    std::vector<std::vector<StateBinding>> bindings_;
    std::vector<Ref<Transform>> slots_; // every bone some clip keys
    std::vector<Quaternion> restRotation_;
    std::vector<Vector3> restPosition_;
    // The pose being built this evaluation, per slot.
    std::vector<Quaternion> poseRotation_;
    std::vector<Vector3> posePosition_;
    std::vector<uint8_t> poseFlags_; // 1: rotation set, 2: position set
    std::vector<Quaternion> layerRotation_;
    std::vector<Vector3> layerPosition_;
    std::vector<uint8_t> layerFlags_;
    mutable bool humanBound_ = false;
    mutable std::vector<Ref<Transform>> humanBones_;
    mutable std::vector<int> warnedParameters_;
    int systemIndex_ = -1;
    friend class AnimationSystem;
};

} // namespace Engine
