#pragma once

#include "engine/animation/AnimationClip.h"
#include "engine/content/ContentError.h"
#include "engine/content/FieldVisitor.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

enum class AnimatorControllerParameterType
{
    Float,
    Int,
    Bool,
    Trigger // a bool that the transition it fires resets
};

enum class AnimatorConditionMode
{
    If,      // bool or trigger is set
    IfNot,   // bool is not set
    Greater, // float or int > threshold
    Less,    // float or int < threshold
    Equals,  // int == threshold
    NotEqual // int != threshold
};

} // namespace Engine

SUDSFIRE_ENUM_NAMES(Engine::AnimatorControllerParameterType, "Float", "Int", "Bool", "Trigger")
SUDSFIRE_ENUM_NAMES(Engine::AnimatorConditionMode, "If", "IfNot", "Greater", "Less", "Equals", "NotEqual")

namespace Engine {

/// A named value that transitions test; animators hold their own copy, starting at the defaults.
struct AnimatorControllerParameter
{
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;

    int nameHash = 0; // Animator::StringToHash(name), set when the controller is prepared

    void Fields(FieldVisitor& v)
    {
        v("name", name);
        v("type", type);
        v("defaultFloat", defaultFloat);
        v("defaultInt", defaultInt);
        v("defaultBool", defaultBool);
    }
};

/// One test of a transition; every condition of a transition must hold.
struct AnimatorCondition
{
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0;

    int parameterIndex = -1; // into the controller's parameters, set when prepared

    void Fields(FieldVisitor& v)
    {
        v("mode", mode);
        v("parameter", parameter);
        v("threshold", threshold);
    }
};

/// A move to another state, from one state or from any state.
struct AnimatorStateTransition
{
    std::string destinationState;
    std::vector<AnimatorCondition> conditions;
    /// The transition waits until the source state's normalized time reaches exitTime (below 1: once per
    /// loop).
    bool hasExitTime = false;
    float exitTime = 0.75f;
    float duration = 0.1f; // cross-fade length in seconds, 0 cuts
    float offset = 0;      // normalized time the destination starts at
    /// Any-state transitions only: whether the transition may restart its own destination.
    bool canTransitionToSelf = false;

    int destinationIndex = -1; // into the layer's states, set when prepared

    void Fields(FieldVisitor& v)
    {
        v("destinationState", destinationState);
        v("conditions", conditions);
        v("hasExitTime", hasExitTime);
        v("exitTime", exitTime, FieldMeta::Range(0));
        v("duration", duration, FieldMeta::Range(0));
        v("offset", offset, FieldMeta::Range(0, 1));
        v("canTransitionToSelf", canTransitionToSelf);
    }
};

/// A clip played at a speed, with the transitions that leave it.
struct AnimatorState
{
    std::string name;
    AnimationClip* motion =
        nullptr; // content: the clip's asset name, "animation/clips/idle"; none holds the pose
    float speed = 1;
    bool loop = true; // content: defaults to the clip's own loop flag
    std::vector<AnimatorStateTransition> transitions;

    int nameHash = 0; // Animator::StringToHash(name), set when prepared

    void Fields(FieldVisitor& v)
    {
        v("name", name);
        v("motion", motion);
        v("speed", speed, FieldMeta::Range(0));
        v("loop", loop);
        v("transitions", transitions);
    }
};

/// A state machine whose pose overrides the layers below it by its weight. Layer 0 always has weight 1.
struct AnimatorControllerLayer
{
    std::string name;
    std::string defaultState; // empty: the first state
    float defaultWeight = 1;
    std::vector<AnimatorState> states;
    /// Tested before the current state's own transitions, in order.
    std::vector<AnimatorStateTransition> anyStateTransitions;

    int defaultStateIndex = 0; // set when prepared

    void Fields(FieldVisitor& v)
    {
        v("name", name);
        v("defaultState", defaultState);
        v("defaultWeight", defaultWeight, FieldMeta::Range(0, 1));
        v("states", states);
        v("anyStateTransitions", anyStateTransitions);
    }
};

/// Parameters and layered state machines, shared by every animator that runs it (an asset).
///
/// Content: "animation/controllers/<name>.json" = {"parameters": [...], "layers": [{"name": "Base Layer",
/// "defaultState": "Idle", "states": [{"name": "Idle", "motion": "animation/clips/idle", "transitions": [
/// {"destinationState": "Walking", "conditions": [{"mode": "If", "parameter": "Run"}], "duration":
/// 0.2}]}]}]}.
class AnimatorController
{
public:
    std::string name;
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    void Fields(FieldVisitor& v)
    {
        v("parameters", parameters);
        v("layers", layers);
    }

    /// Resolves names to indices and hashes and checks the machine: at least one layer with a state, unique
    /// state and parameter names, transitions to existing states, conditions on existing parameters of a
    /// fitting type, and no transition that could fire every frame (neither exit time nor condition).
    /// Empty message when it is sound; must succeed before an animator runs the controller.
    ContentError Prepare();
    bool prepared() const { return prepared_; }

    /// Index of the parameter with this hash, -1 when none.
    int FindParameter(int nameHash) const;
    /// Index of the state with this hash in a layer, -1 when none.
    int FindState(int layer, int nameHash) const;

    /// Loads "<name>.json" below the content folder and prepares it (the loader behind Assets::Get).
    static Result<std::unique_ptr<AnimatorController>> Load(const std::string& name);

private:
    bool prepared_ = false;
};

} // namespace Engine
