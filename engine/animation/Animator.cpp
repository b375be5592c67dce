/*
 * Turns an animator controller's state machines into bone transforms. Calls that touch layers or
 * parameters first go through EnsureBound, which maps clip tracks to shared bone slots and sizes
 * the per-layer and per-parameter arrays for the current controller. Evaluate then runs the layers
 * in index order: UpdateLayer moves the times and may start a transition, SampleState fills the
 * layer buffers, and the result is blended over the pose buffers. WritePose copies the finished
 * pose to the transforms once, after the last layer. Parameter values are shared by the layers, so
 * a trigger used up by one layer is already clear for the next.
 */
#include "engine/animation/Animator.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace Engine {

REGISTER_COMPONENT(Animator);

namespace {
using Type = AnimatorControllerParameterType;
using Mode = AnimatorConditionMode;

constexpr uint8_t FROM_SET = 1; // the pose of the state being faded out
constexpr uint8_t TO_SET = 2;   // the pose of the current state
// Rotation and position have separate bits because a clip may key only one of them on a bone, and
// the other must then stay as it is.
constexpr uint8_t POSITION_FROM = 4;
constexpr uint8_t POSITION_TO = 8;

// Names given to StringToHash, by id. Ids are kept in code as numbers; the names make warnings readable.
std::unordered_map<int, std::string>& HashedNames()
{
    // A function-local static is built on first use, so StringToHash also works from initializers
    // of other static objects. The table is shared by all animators.
    static std::unordered_map<int, std::string> names;
    return names;
}

Transform* FindBone(Transform* root, const std::string& name)
{
    // The root is tested before the search goes deeper, so a track may name the animator's own
    // object.
    if (root->gameObject()->name == name) return root;
    return root->FindDeep(name);
}
} // namespace

Animator::~Animator()
{
    // The index starts at -1, so an animator that was never handed to the system skips the
    // removal. Otherwise the system has to drop its pointer before the object goes away.
    if (systemIndex_ >= 0) AnimationSystem::Instance().Remove(this, systemIndex_);
}

void Animator::OnEnable()
{
    AnimationSystem::Instance().Add(this, systemIndex_);
}

void Animator::OnDisable()
{
    AnimationSystem::Instance().Remove(this, systemIndex_);
}

void Animator::Fields(FieldVisitor& v)
{
    // A visitor that changes controller_ goes past the setter. EnsureBound notices that the
    // pointer differs from boundController_, and Bind checks prepared() again for this path.
    v("runtimeAnimatorController", controller_);
    v("avatar", avatar_);
    v("speed", speed, FieldMeta::Range(0));
}

void Animator::SetRuntimeAnimatorController(AnimatorController* controller)
{
    // Null passes this test and leaves the animator without layers or parameters. A refused
    // controller returns before anything changes, so the old one keeps playing.
    if (controller && !controller->prepared()) {
        Log::Error("[Animator]: controller '" + controller->name + "' on '" + gameObject()->name +
                   "' is not prepared; call AnimatorController::Prepare first");
        return;
    }
    controller_ = controller;
    // Clearing the flag forces a new Bind even when the same controller is set again, which resets
    // its parameters and layers.
    bound_ = false;
    EnsureBound();
}

void Animator::SetAvatar(Avatar* avatar)
{
    avatar_ = avatar;
    humanBound_ = false;
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone)
{
    auto index = static_cast<size_t>(bone);
    // A negative enum value becomes a huge size_t in the cast, so the one upper bound rejects it
    // too.
    if (!avatar_ || !avatar_->isHuman() || index >= static_cast<size_t>(HumanBodyBones::LastBone))
        return nullptr;
    if (!humanBound_) {
        // All roles are looked up in one go and cached. Unmapped roles and bones that were not
        // found stay null and are not searched for again until SetAvatar or Rebind clears
        // humanBound_.
        humanBones_.assign(static_cast<size_t>(HumanBodyBones::LastBone), Ref<Transform>());
        for (size_t i = 0; i < humanBones_.size(); ++i) {
            const std::string& name = avatar_->GetBoneName(static_cast<HumanBodyBones>(i));
            if (!name.empty()) humanBones_[i] = FindBone(transform(), name);
        }
        humanBound_ = true;
    }
    return humanBones_[index].Get();
}

// ---- binding ----

void Animator::EnsureBound() const
{
    if (bound_ && boundController_ == controller_) return;
    // Binding is lazy and can be set off by const getters such as GetFloat or layerCount, hence
    // the cast.
    const_cast<Animator*>(this)->Bind();
}

void Animator::Bind()
{
    bound_ = true;
    boundController_ = controller_;
    slots_.clear();
    bindings_.clear();
    restRotation_.clear();
    restPosition_.clear();
    if (controller_ && !controller_->prepared()) {
        Log::Error("[Animator]: controller '" + controller_->name + "' on '" + gameObject()->name +
                   "' is not prepared; the animator plays nothing");
        // Dropping the controller makes later calls take the null path, so the error is logged
        // once and not on each evaluation.
        controller_ = nullptr;
        boundController_ = nullptr;
    }
    if (!controller_) {
        // With no layers and no parameters, the range checks in the layer methods fail and
        // ParameterIndex returns -1, so nothing indexes into a missing controller.
        layers_.clear();
        floats_.clear();
        ints_.clear();
        return;
    }
    // Maps each bone to one slot across all states and layers. If a walk clip and a wave clip both
    // key the same arm, both write to one slot, which is what lets fades and layers blend them.
    std::unordered_map<Transform*, int> slotOf;
    bindings_.resize(controller_->layers.size());
    for (size_t l = 0; l < controller_->layers.size(); ++l) {
        const auto& states = controller_->layers[l].states;
        bindings_[l].resize(states.size());
        for (size_t s = 0; s < states.size(); ++s) {
            const AnimationClip* clip = states[s].motion;
            if (!clip) continue;
            auto& slots = bindings_[l][s].slotOfTrack;
            // The list has one entry per track, in track order, because SampleState indexes it by
            // track number. Tracks whose bone is not found keep -1 and are skipped there.
            slots.assign(clip->tracks.size(), -1);
            for (size_t t = 0; t < clip->tracks.size(); ++t) {
                Transform* bone = FindBone(transform(), clip->tracks[t].bone);
                if (!bone) continue;
                // emplace leaves an existing entry alone, so the new index is used only for a bone
                // seen for the first time. With 3 slots present, a new bone gets slot 3.
                auto [it, added] = slotOf.emplace(bone, static_cast<int>(slots_.size()));
                if (added) {
                    slots_.emplace_back(bone);
                    // The rest pose is whatever the bone holds at the moment of binding. Fades and
                    // partial layer weights blend from or towards it when nothing else keys the
                    // bone.
                    restRotation_.push_back(bone->localRotation());
                    restPosition_.push_back(bone->localPosition());
                }
                slots[t] = it->second;
            }
        }
    }
    size_t n = slots_.size();
    poseRotation_.assign(n, Quaternion::identity());
    posePosition_.assign(n, Vector3::zero());
    poseFlags_.assign(n, 0);
    layerRotation_.assign(n, Quaternion::identity());
    layerPosition_.assign(n, Vector3::zero());
    layerFlags_.assign(n, 0);
    ResetLayers();
    const auto& params = controller_->parameters;
    // Both arrays have one element per parameter whatever its type, so a single parameter index is
    // valid in either. Triggers start at 0.
    floats_.assign(params.size(), 0.0f);
    ints_.assign(params.size(), 0);
    for (size_t p = 0; p < params.size(); ++p) {
        floats_[p] = params[p].defaultFloat;
        ints_[p] = params[p].type == Type::Int    ? params[p].defaultInt
                   : params[p].type == Type::Bool ? (params[p].defaultBool ? 1 : 0)
                                                  : 0;
    }
}

void Animator::ResetLayers()
{
    layers_.assign(controller_->layers.size(), Layer{});
    for (size_t l = 0; l < layers_.size(); ++l) {
        layers_[l].state = controller_->layers[l].defaultStateIndex;
        // Without the hold, the first evaluation would add its frame time before sampling and the
        // start of the default state would not be shown.
        layers_[l].holdTime = true;
        layers_[l].weight = l == 0 ? 1.0f : controller_->layers[l].defaultWeight;
    }
}

void Animator::Rebind()
{
    if (!controller_) {
        humanBound_ = false;
        return;
    }
    // Bind resets layers and parameters to their defaults, so the running values are copied first
    // and put back afterwards.
    std::vector<Layer> layers = layers_;
    std::vector<float> floats = floats_;
    std::vector<int> ints = ints_;
    bool wasBound = bound_ && boundController_ == controller_;
    Bind();
    // The copies fit only if they were made for this same controller. After a change of controller
    // their sizes and state indices could belong to the old one, so the defaults from Bind stay.
    if (wasBound) {
        layers_ = std::move(layers);
        floats_ = std::move(floats);
        ints_ = std::move(ints);
    }
    humanBound_ = false;
}

int Animator::StringToHash(std::string_view name)
{
    int id = HashId(name);
    auto& names = HashedNames();
    // The first name stored for an id is kept; a second name with the same hash does not replace
    // it.
    if (names.find(id) == names.end()) names.emplace(id, std::string(name));
    return id;
}

std::string Animator::DescribeId(int id) const
{
    // The controller's own names come first, parameters before states. The shared table helps with
    // names the controller lacks, such as a misspelled one, and the bare number is the last
    // resort.
    if (controller_) {
        for (const AnimatorControllerParameter& p : controller_->parameters)
            if (HashId(p.name) == id) return "'" + p.name + "'";
        for (const AnimatorControllerLayer& layer : controller_->layers)
            for (const AnimatorState& state : layer.states)
                if (HashId(state.name) == id) return "'" + state.name + "'";
    }
    auto it = HashedNames().find(id);
    if (it != HashedNames().end()) return "'" + it->second + "'";
    return "with hash " + std::to_string(id);
}

void Animator::WarnNoState(int stateHash, int layer) const
{
    Log::Warning("Animator '" + gameObject()->name + "': no state " + DescribeId(stateHash) +
                 (layer >= 0 ? " in layer " + std::to_string(layer) : std::string()));
}

// ---- state control ----

int Animator::ResolveLayer(int stateHash, int layer) const
{
    if (!controller_) return -1;
    // An explicit layer is never swapped for another one. FindState returns -1 for a layer that is
    // out of range, so no separate check is needed.
    if (layer >= 0) return controller_->FindState(layer, stateHash) >= 0 ? layer : -1;
    for (int l = 0; l < static_cast<int>(controller_->layers.size()); ++l)
        if (controller_->FindState(l, stateHash) >= 0) return l;
    return -1;
}

void Animator::Play(int stateHash, int layer, float normalizedTime)
{
    EnsureBound();
    int l = ResolveLayer(stateHash, layer);
    if (l < 0) {
        WarnNoState(stateHash, layer);
        return;
    }
    Layer& L = layers_[static_cast<size_t>(l)];
    int state = controller_->FindState(l, stateHash);
    // The fade is cancelled before the KEEP_TIME test, so playing the state that is already
    // current still ends a running fade at once but leaves its time alone.
    L.fromState = -1;
    L.fadeDuration = L.fadeElapsed = 0;
    // KEEP_TIME is negative infinity, which compares equal to itself exactly. NaN and positive
    // infinity do not match and become 0 below.
    if (normalizedTime == KEEP_TIME) {
        if (L.state == state) return;
        normalizedTime = 0;
    }
    L.state = state;
    L.time = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    L.holdTime = true;
}

void Animator::CrossFade(int stateHash, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset)
{
    EnsureBound();
    int l = ResolveLayer(stateHash, layer);
    if (l < 0) {
        WarnNoState(stateHash, layer);
        return;
    }
    int state = controller_->FindState(l, stateHash);
    // Converts a share of the destination's cycle to seconds: 0.25 of a 2 second clip is a 0.5
    // second fade. A state without a clip has length 0, so the switch is immediate. The resolved
    // layer is passed on so that it is not chosen again.
    CrossFadeInFixedTime(stateHash, std::max(0.0f, normalizedTransitionDuration) * StateLength(l, state), l,
                         normalizedTimeOffset);
}

void Animator::CrossFadeInFixedTime(int stateHash, float fixedTransitionDuration, int layer,
                                    float normalizedTimeOffset)
{
    EnsureBound();
    int l = ResolveLayer(stateHash, layer);
    if (l < 0) {
        WarnNoState(stateHash, layer);
        return;
    }
    Layer& L = layers_[static_cast<size_t>(l)];
    int state = controller_->FindState(l, stateHash);
    if (normalizedTimeOffset == KEEP_TIME) {
        if (L.state == state && L.fromState < 0) return;
        normalizedTimeOffset = 0;
    }
    // With 0 as the first argument, std::max also turns a NaN duration into 0, which means an
    // immediate switch.
    StartTransition(L, state, std::max(0.0f, fixedTransitionDuration), normalizedTimeOffset);
}

void Animator::StartTransition(Layer& L, int destination, float duration, float offset)
{
    if (duration > 0) {
        // The old state and time must be saved before they are overwritten below. Only one
        // outgoing state is kept, so a transition started during a fade drops the older source and
        // fades from the state that was fading in.
        L.fromState = L.state;
        L.fromTime = L.time;
        L.fadeDuration = duration;
        L.fadeElapsed = 0;
    } else {
        L.fromState = -1;
        L.fadeDuration = L.fadeElapsed = 0;
    }
    L.state = destination;
    L.time = std::isfinite(offset) ? offset : 0.0f;
}

// ---- parameters ----

int Animator::ParameterIndex(int id, Type type, const char* what) const
{
    EnsureBound();
    int index = controller_ ? controller_->FindParameter(id) : -1;
    // A trigger is accepted where a bool is asked for, which is how IsTriggerSet can read it
    // through GetBool. The reverse does not hold: SetTrigger on a bool warns and does nothing.
    bool fits =
        index >= 0 &&
        (controller_->parameters[static_cast<size_t>(index)].type == type ||
         (type == Type::Bool && controller_->parameters[static_cast<size_t>(index)].type == Type::Trigger));
    if (fits) return index;
    // Remembering the id keeps a call made every frame from flooding the log. The list belongs to
    // this animator, so another one with the same mistake warns for itself.
    if (std::find(warnedParameters_.begin(), warnedParameters_.end(), id) == warnedParameters_.end()) {
        warnedParameters_.push_back(id);
        Log::Warning("Animator '" + gameObject()->name + "': " +
                     (index < 0 ? "no parameter " + DescribeId(id)
                                : "parameter '" + controller_->parameters[static_cast<size_t>(index)].name +
                                      "' is not a " + what));
    }
    return -1;
}

void Animator::SetBool(int id, bool value)
{
    int i = ParameterIndex(id, Type::Bool, "bool");
    if (i >= 0) ints_[static_cast<size_t>(i)] = value ? 1 : 0;
}

bool Animator::GetBool(int id) const
{
    int i = ParameterIndex(id, Type::Bool, "bool");
    return i >= 0 && ints_[static_cast<size_t>(i)] != 0;
}

void Animator::SetFloat(int id, float value)
{
    int i = ParameterIndex(id, Type::Float, "float");
    if (i >= 0) floats_[static_cast<size_t>(i)] = value;
}

float Animator::GetFloat(int id) const
{
    int i = ParameterIndex(id, Type::Float, "float");
    return i >= 0 ? floats_[static_cast<size_t>(i)] : 0.0f;
}

void Animator::SetInteger(int id, int value)
{
    int i = ParameterIndex(id, Type::Int, "int");
    if (i >= 0) ints_[static_cast<size_t>(i)] = value;
}

int Animator::GetInteger(int id) const
{
    int i = ParameterIndex(id, Type::Int, "int");
    return i >= 0 ? ints_[static_cast<size_t>(i)] : 0;
}

void Animator::SetTrigger(int id)
{
    int i = ParameterIndex(id, Type::Trigger, "trigger");
    if (i >= 0) ints_[static_cast<size_t>(i)] = 1;
}

void Animator::ResetTrigger(int id)
{
    int i = ParameterIndex(id, Type::Trigger, "trigger");
    if (i >= 0) ints_[static_cast<size_t>(i)] = 0;
}

// ---- layers and state info ----

int Animator::layerCount() const
{
    EnsureBound();
    return static_cast<int>(layers_.size());
}

float Animator::GetLayerWeight(int layer) const
{
    EnsureBound();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
    return layers_[static_cast<size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight)
{
    EnsureBound();
    // Layer 0 is refused along with negative indices, because Evaluate treats it as the
    // full-weight base.
    if (layer <= 0 || layer >= static_cast<int>(layers_.size())) return;
    layers_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::StateLength(int layer, int state) const
{
    const AnimatorState& s =
        controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    // Callers must pass valid indices. The 0 for a missing clip is for reporting and fade lengths;
    // UpdateLayer uses 1 second instead, since it divides by the length.
    return s.motion ? s.motion->length : 0.0f;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const
{
    EnsureBound();
    AnimatorStateInfo info;
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return info;
    // During a fade this describes the destination, because StartTransition makes it the current
    // state at once. The time is not wrapped, so it keeps growing over the loops.
    const Layer& L = layers_[static_cast<size_t>(layer)];
    const AnimatorState& s =
        controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(L.state)];
    info.shortNameHash = s.nameHash;
    info.normalizedTime = L.time;
    info.length = StateLength(layer, L.state);
    info.speed = s.speed;
    info.loop = s.loop;
    return info;
}

bool Animator::IsInTransition(int layer) const
{
    EnsureBound();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
    return layers_[static_cast<size_t>(layer)].fromState >= 0;
}

// ---- evaluation ----

bool Animator::TransitionFires(const Layer& L, const AnimatorStateTransition& t, float previousTime,
                               bool looping) const
{
    if (t.hasExitTime) {
        // Below 1 a looping state reaches its exit time once per cycle; otherwise from then on.
        bool reached;
        // The floor rises when the time passes the exit point. With exit time 0.75, going from
        // 0.70 to 0.80 moves the floor from -1 to 0 and fires; going from 0.80 to 0.90 stays at 0
        // and does not. From 1.70 to 1.80 it rises again, from 0 to 1.
        if (t.exitTime < 1.0f && looping)
            reached = std::floor(L.time - t.exitTime) > std::floor(previousTime - t.exitTime);
        else
            reached = L.time >= t.exitTime;
        if (!reached) return false;
    }
    for (const AnimatorCondition& c : t.conditions) {
        // The index is used unchecked; Prepare has resolved it and matched the mode to the type,
        // so the integer-only modes below never see a float parameter.
        auto p = static_cast<size_t>(c.parameterIndex);
        bool isFloat = controller_->parameters[p].type == Type::Float;
        float value = isFloat ? floats_[p] : static_cast<float>(ints_[p]);
        bool holds = false;
        switch (c.mode) {
        case Mode::If:
            holds = ints_[p] != 0;
            break;
        case Mode::IfNot:
            holds = ints_[p] == 0;
            break;
        case Mode::Greater:
            holds = value > c.threshold;
            break;
        case Mode::Less:
            holds = value < c.threshold;
            break;
        case Mode::Equals:
            // The threshold is stored as a float, so it is rounded to the nearest integer before
            // the comparison: 2.6 tests for 3.
            holds = ints_[p] == static_cast<int>(std::lround(c.threshold));
            break;
        case Mode::NotEqual:
            holds = ints_[p] != static_cast<int>(std::lround(c.threshold));
            break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::UpdateLayer(int index, float deltaTime)
{
    Layer& L = layers_[static_cast<size_t>(index)];
    const AnimatorControllerLayer& layer = controller_->layers[static_cast<size_t>(index)];
    auto advance = [&](int state, float& time) {
        const AnimatorState& s = layer.states[static_cast<size_t>(state)];
        float length = s.motion ? s.motion->length : 1.0f;
        // Time is counted in cycles: 0.1 seconds at state speed 2 on a 0.5 second clip adds 0.4. A
        // state without a clip counts one cycle per second, so exit times still work on it.
        time += deltaTime * s.speed / length;
    };
    float previous = L.time;
    if (L.holdTime) {
        // The hold lasts one evaluation and also stops a running fade from advancing. previous
        // then equals the current time, so a looping state's exit time below 1 cannot be crossed
        // in this step.
        L.holdTime = false;
    } else {
        advance(L.state, L.time);
        if (L.fromState >= 0) {
            advance(L.fromState, L.fromTime);
            L.fadeElapsed += deltaTime;
            if (L.fadeElapsed >= L.fadeDuration) {
                // A finished fade falls through to the transition tests below, so the next
                // transition can start in the same evaluation.
                L.fromState = -1;
                L.fadeDuration = L.fadeElapsed = 0;
            }
        }
    }
    if (L.fromState >= 0) return;
    const AnimatorState& current = layer.states[static_cast<size_t>(L.state)];
    auto tryFire = [&](const AnimatorStateTransition& t) {
        if (!TransitionFires(L, t, previous, current.loop)) return false;
        // Triggers are cleared only after all conditions held. A transition that fails on another
        // condition leaves its triggers set for a later try.
        for (const AnimatorCondition& c : t.conditions) {
            auto p = static_cast<size_t>(c.parameterIndex);
            if (controller_->parameters[p].type == Type::Trigger) ints_[p] = 0;
        }
        StartTransition(L, t.destinationIndex, t.duration, t.offset);
        return true;
    };
    for (const AnimatorStateTransition& t : layer.anyStateTransitions) {
        if (t.destinationIndex == L.state && !t.canTransitionToSelf) continue;
        if (tryFire(t)) return;
    }
    for (const AnimatorStateTransition& t : current.transitions)
        if (tryFire(t)) return;
}

void Animator::SampleState(int layer, int state, float normalizedTime, float weight, bool fadingOut)
{
    const AnimatorState& s =
        controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    const AnimationClip* clip = s.motion;
    if (!clip) return;
    const auto& slots = bindings_[static_cast<size_t>(layer)][static_cast<size_t>(state)].slotOfTrack;
    float clipTime = clip->WrapTime(normalizedTime * clip->length, s.loop);
    uint8_t rotationBit = fadingOut ? FROM_SET : TO_SET;
    uint8_t positionBit = fadingOut ? POSITION_FROM : POSITION_TO;
    for (size_t t = 0; t < clip->tracks.size(); ++t) {
        int slot = slots[t];
        if (slot < 0) continue;
        auto i = static_cast<size_t>(slot);
        const BoneTrack& track = clip->tracks[t];
        if (!track.rotation.empty()) {
            Quaternion q = clip->SampleRotation(track, clipTime, s.loop);
            if (weight < 1.0f) {
                // In a fade the old state is sampled first at full weight, so its value is the
                // base here. From 40 degrees to 80 at weight 0.25 gives 50. A bone that only the
                // new state keys fades in from rest.
                Quaternion base = (layerFlags_[i] & FROM_SET) ? layerRotation_[i] : restRotation_[i];
                q = Quaternion::Slerp(base, q, weight);
            }
            layerRotation_[i] = q;
            layerFlags_[i] |= rotationBit;
        }
        Vector3 p;
        if (clip->SamplePosition(track, clipTime, s.loop, p)) {
            if (weight < 1.0f) {
                Vector3 base = (layerFlags_[i] & POSITION_FROM) ? layerPosition_[i] : restPosition_[i];
                p = Vector3::LerpUnclamped(base, p, weight);
            }
            layerPosition_[i] = p;
            layerFlags_[i] |= positionBit;
        }
    }
}

void Animator::Evaluate(float deltaTime)
{
    EnsureBound();
    if (!controller_) return;
    float dt = deltaTime * speed;
    // poseFlags_: FROM_SET marks a rotation to write, POSITION_FROM a position.
    std::fill(poseFlags_.begin(), poseFlags_.end(), 0);
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
        // The state machine is updated before the weight test, so a layer at weight 0 keeps its
        // time running and still reacts to parameters.
        UpdateLayer(l, dt);
        Layer& L = layers_[static_cast<size_t>(l)];
        float layerWeight = l == 0 ? 1.0f : L.weight;
        if (layerWeight <= 0) continue;
        std::fill(layerFlags_.begin(), layerFlags_.end(), 0);
        if (L.fromState >= 0) {
            float w = L.fadeDuration > 0 ? std::clamp(L.fadeElapsed / L.fadeDuration, 0.0f, 1.0f) : 1.0f;
            // The order matters: the second call blends over what the first one left in the layer
            // buffers.
            SampleState(l, L.fromState, L.fromTime, 1.0f, true);
            SampleState(l, L.state, L.time, w, false);
            // Bones only the old state keys fade back to their rest pose.
            for (size_t i = 0; i < layerFlags_.size(); ++i) {
                if ((layerFlags_[i] & FROM_SET) && !(layerFlags_[i] & TO_SET))
                    layerRotation_[i] = Quaternion::Slerp(layerRotation_[i], restRotation_[i], w);
                if ((layerFlags_[i] & POSITION_FROM) && !(layerFlags_[i] & POSITION_TO))
                    layerPosition_[i] = Vector3::LerpUnclamped(layerPosition_[i], restPosition_[i], w);
            }
        } else {
            SampleState(l, L.state, L.time, 1.0f, false);
        }
        for (size_t i = 0; i < layerFlags_.size(); ++i) {
            if (layerFlags_[i] & (FROM_SET | TO_SET)) {
                // At full weight the layer replaces what lies below. At partial weight it blends
                // from the lower layers' rotation, or from rest if none keyed the bone: 20 degrees
                // below and 60 here at weight 0.5 give 40.
                if (layerWeight >= 1.0f || !(poseFlags_[i] & FROM_SET))
                    poseRotation_[i] =
                        layerWeight >= 1.0f
                            ? layerRotation_[i]
                            : Quaternion::Slerp(restRotation_[i], layerRotation_[i], layerWeight);
                else
                    poseRotation_[i] = Quaternion::Slerp(poseRotation_[i], layerRotation_[i], layerWeight);
                poseFlags_[i] |= FROM_SET;
            }
            if (layerFlags_[i] & (POSITION_FROM | POSITION_TO)) {
                Vector3 base = (poseFlags_[i] & POSITION_FROM) ? posePosition_[i] : restPosition_[i];
                posePosition_[i] = Vector3::LerpUnclamped(base, layerPosition_[i], layerWeight);
                poseFlags_[i] |= POSITION_FROM;
            }
        }
    }
    WritePose();
}

void Animator::WritePose()
{
    for (size_t i = 0; i < slots_.size(); ++i) {
        uint8_t f = poseFlags_[i];
        if (!f) continue;
        Transform* bone = slots_[i].Get();
        // The transform may be gone since binding, so the reference is resolved on each write.
        if (!bone) continue;
        if ((f & FROM_SET) && (f & POSITION_FROM))
            bone->SetLocalPositionAndRotation(posePosition_[i], poseRotation_[i]);
        else if (f & FROM_SET)
            bone->SetLocalRotation(poseRotation_[i]);
        else
            bone->SetLocalPosition(posePosition_[i]);
    }
}

} // namespace Engine
