/*
 * Turns an animator controller's JSON into checked data whose names are resolved to indices. Load
 * reads the fields, takes missing loop settings from the states' clips and then calls Prepare.
 * Prepare walks parameters, states and transitions in that order, because each step looks up names
 * the earlier ones have checked, and stops at the first fault. FindParameter and FindState turn
 * name hashes into indices, with -1 for no match.
 */
#include "engine/animation/AnimatorController.h"

#include "engine/base/Hash.h"
#include "engine/content/Assets.h"
#include "engine/content/Registry.h"

#include <cmath>

namespace Engine {

namespace {

using Type = AnimatorControllerParameterType;
using Mode = AnimatorConditionMode;

// Says whether a condition mode can test a parameter type. Equality is for integers alone, so
// Equals on a Float is refused while Greater on it passes; a Trigger can be tested for being set
// but not with IfNot.
bool ModeFitsType(Mode mode, Type type)
{
    switch (mode) {
    case Mode::If:
        return type == Type::Bool || type == Type::Trigger;
    case Mode::IfNot:
        return type == Type::Bool;
    case Mode::Greater:
    case Mode::Less:
        return type == Type::Float || type == Type::Int;
    case Mode::Equals:
    case Mode::NotEqual:
        return type == Type::Int;
    }
    return false;
}

// Resolves the destination and condition names of one transition to indices, in place. The layer's
// state names must already be known to be unique. An error with an empty message means success;
// its file part stays empty because only Load knows the file.
ContentError PrepareTransition(AnimatorController& controller, const AnimatorControllerLayer& layer,
                               AnimatorStateTransition& transition, const std::string& path)
{
    // Cleared first so that preparing again cannot keep an index from an earlier run.
    transition.destinationIndex = -1;
    for (size_t s = 0; s < layer.states.size(); ++s)
        if (layer.states[s].name == transition.destinationState)
            transition.destinationIndex = static_cast<int>(s);
    if (transition.destinationIndex < 0)
        return {"", path + ".destinationState",
                "no state named '" + transition.destinationState + "' in this layer"};
    // The finite test is needed besides the sign test: NaN < 0 is false, so NaN would otherwise
    // pass.
    if (!std::isfinite(transition.duration) || transition.duration < 0)
        return {"", path + ".duration", "must be 0 or more seconds"};
    if (!transition.hasExitTime && transition.conditions.empty())
        return {"", path, "a transition needs an exit time or at least one condition"};
    for (size_t c = 0; c < transition.conditions.size(); ++c) {
        AnimatorCondition& condition = transition.conditions[c];
        std::string at = path + ".conditions[" + std::to_string(c) + "]";
        condition.parameterIndex = controller.FindParameter(HashId(condition.parameter));
        if (condition.parameterIndex < 0)
            return {"", at + ".parameter", "no parameter named '" + condition.parameter + "'"};
        Type type = controller.parameters[static_cast<size_t>(condition.parameterIndex)].type;
        if (!ModeFitsType(condition.mode, type))
            return {"", at + ".mode", "this mode cannot test the parameter '" + condition.parameter + "'"};
    }
    return {};
}

// Constructing the namespace-scope object below registers Load as the loader for this type during
// static initialization, with no explicit call.
struct ControllerLoaderRegistrar
{
    ControllerLoaderRegistrar() { Assets::RegisterLoader<AnimatorController>(&AnimatorController::Load); }
};
const ControllerLoaderRegistrar controllerLoader;

} // namespace

REGISTER_DATA_ASSET(AnimatorController);

// Hashes each name afresh instead of reading the stored nameHash, so the result does not depend on
// Prepare having run.
int AnimatorController::FindParameter(int nameHash) const
{
    for (size_t i = 0; i < parameters.size(); ++i)
        if (HashId(parameters[i].name) == nameHash) return static_cast<int>(i);
    return -1;
}

// Compares the hashes stored by Prepare, so a state is found only once Prepare has reached it. A
// layer out of range gives -1.
int AnimatorController::FindState(int layer, int nameHash) const
{
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[static_cast<size_t>(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == nameHash) return static_cast<int>(i);
    return -1;
}

ContentError AnimatorController::Prepare()
{
    // Stays false on every early return, so a controller that fails a second Prepare no longer
    // counts as prepared.
    prepared_ = false;
    for (size_t p = 0; p < parameters.size(); ++p) {
        std::string path = "parameters[" + std::to_string(p) + "]";
        if (parameters[p].name.empty()) return {"", path + ".name", "empty parameter name"};
        parameters[p].nameHash = HashId(parameters[p].name);
        // Comparing with earlier entries alone still finds every pair and blames the later one:
        // for A, B, A the path is "parameters[2].name".
        for (size_t q = 0; q < p; ++q)
            if (parameters[q].name == parameters[p].name)
                return {"", path + ".name", "parameter '" + parameters[p].name + "' is declared twice"};
    }
    if (layers.empty()) return {"", "layers", "a controller needs at least one layer"};
    for (size_t l = 0; l < layers.size(); ++l) {
        AnimatorControllerLayer& layer = layers[l];
        std::string path = "layers[" + std::to_string(l) + "]";
        if (layer.states.empty()) return {"", path + ".states", "a layer needs at least one state"};
        // No default name selects state 0. Otherwise -1 marks "not found yet": with states Idle,
        // Run and default "Run" it becomes 1 in the loop below, and if still -1 afterwards the
        // name is unknown.
        layer.defaultStateIndex = layer.defaultState.empty() ? 0 : -1;
        for (size_t s = 0; s < layer.states.size(); ++s) {
            AnimatorState& state = layer.states[s];
            std::string at = path + ".states[" + std::to_string(s) + "]";
            if (state.name.empty()) return {"", at + ".name", "empty state name"};
            for (size_t t = 0; t < s; ++t)
                if (layer.states[t].name == state.name)
                    return {"", at + ".name", "state '" + state.name + "' is declared twice"};
            // Refuses NaN and infinities only; zero and negative speeds pass.
            if (!std::isfinite(state.speed)) return {"", at + ".speed", "must be a number"};
            state.nameHash = HashId(state.name);
            if (state.name == layer.defaultState) layer.defaultStateIndex = static_cast<int>(s);
        }
        if (layer.defaultStateIndex < 0)
            return {"", path + ".defaultState", "no state named '" + layer.defaultState + "' in this layer"};
        // A second pass, since a transition may lead to a state declared after its own.
        for (size_t s = 0; s < layer.states.size(); ++s) {
            auto& transitions = layer.states[s].transitions;
            for (size_t t = 0; t < transitions.size(); ++t) {
                std::string at =
                    path + ".states[" + std::to_string(s) + "].transitions[" + std::to_string(t) + "]";
                if (ContentError e = PrepareTransition(*this, layer, transitions[t], at); !e.message.empty())
                    return e;
            }
        }
        for (size_t t = 0; t < layer.anyStateTransitions.size(); ++t) {
            std::string at = path + ".anyStateTransitions[" + std::to_string(t) + "]";
            if (ContentError e = PrepareTransition(*this, layer, layer.anyStateTransitions[t], at);
                !e.message.empty())
                return e;
        }
    }
    prepared_ = true;
    return {};
}

Result<std::unique_ptr<AnimatorController>> AnimatorController::Load(const std::string& name)
{
    std::string file = name + ".json";
    auto json = Assets::ReadJson(file);
    if (!json) return json.error();
    std::string filePath = Assets::PathOf(file).string();
    auto controller = ReadDataAsset<AnimatorController>(json.value(), filePath);
    if (!controller) return controller.error();
    AnimatorController& c = *controller.value();
    // A state that does not say whether it loops plays its clip the way the clip is authored.
    for (size_t l = 0; l < c.layers.size(); ++l) {
        // The fields were read from here, so "layers" is a list of objects; a layer may leave out "states".
        const nlohmann::json& layer = json.value()["layers"][l];
        auto states = layer.find("states");
        if (states == layer.end()) continue;
        for (size_t s = 0; s < c.layers[l].states.size(); ++s) {
            AnimatorState& state = c.layers[l].states[s];
            // Only an absent "loop" key takes the clip's value: with a looping clip, a state
            // without the key loops, while an explicit false stays false. The field alone could
            // not tell the two apart, hence the look into the JSON. Both lists share the index s.
            if (state.motion && !(*states)[s].contains("loop")) state.loop = state.motion->loop;
        }
    }
    ContentError fault = c.Prepare();
    // Rebuilds the error with the file path, which Prepare leaves empty.
    if (!fault.message.empty()) return ContentError{filePath, fault.path, fault.message};
    c.name = name;
    return std::move(controller.value());
}

} // namespace Engine
