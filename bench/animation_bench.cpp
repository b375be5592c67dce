// Animation hot path beside its baseline: 20 mannequins playing the enemy controller's "Walking" state,
// each with a rig of four two-bone IK constraints (both arms and legs, as the enemy rig builder makes them);
//  - BM_AnimationSystem: one frame of the animation step (20 animators, then 20 rig builders);
//  - BM_AnimatorsOnly: the 20 animators without the rigs;
//  - BM_PlainClipSampling: the same clip sampled at the same times with a plain loop into flat arrays
//    (no state machine, no transforms, no IK), the floor for the sampling itself.
// Each reports `per_animator` (time per animator and frame). The bones the IK does not touch must come out
// equal between the engine and the plain loop; the run stops with an error otherwise.
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/animation/Mannequin.h"
#include "engine/animation/Rig.h"
#include "engine/animation/TwoBoneIKConstraint.h"
#include "engine/content/Assets.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace Engine;

namespace {

constexpr int ANIMATORS = 20;
constexpr float FRAME = 1.0f / 60.0f;

volatile float sink;

struct Crowd
{
    std::vector<Animator*> animators;
    const AnimationClip* clip = nullptr;
    bool ok = false;
};

// Builds the crowd; every animator starts "Walking" at its own time so they are out of step.
Crowd BuildCrowd()
{
    Application::Reset();
    Assets::UnloadAll();
    Crowd crowd;
    AnimatorController* controller = Assets::Get<AnimatorController>("animation/controllers/enemy");
    if (!controller) return crowd;
    int walking = controller->FindState(0, Animator::StringToHash("Walking"));
    crowd.clip = controller->layers[0].states[static_cast<size_t>(walking)].motion;
    struct LimbDef
    {
        HumanBodyBones root, mid, tip;
        Vector3 goal;
    };
    const LimbDef LIMBS[] = {
        {HumanBodyBones::RightUpperArm,
         HumanBodyBones::RightLowerArm,
         HumanBodyBones::RightHand,
         {2.4f, 4.51f, -0.77f}},
        {HumanBodyBones::LeftUpperArm,
         HumanBodyBones::LeftLowerArm,
         HumanBodyBones::LeftHand,
         {-0.4f, 1.3f, 0.3f}},
        {HumanBodyBones::RightUpperLeg,
         HumanBodyBones::RightLowerLeg,
         HumanBodyBones::RightFoot,
         {0.33207694f, 0.13860068f, -0.06454241f}},
        {HumanBodyBones::LeftUpperLeg,
         HumanBodyBones::LeftLowerLeg,
         HumanBodyBones::LeftFoot,
         {-0.33207935f, 0.13860004f, -0.064531825f}},
    };
    for (int i = 0; i < ANIMATORS; ++i) {
        auto built = Mannequin::Build("models/mannequin");
        if (!built) return crowd;
        GameObject* model = built.value();
        model->transform()->SetPosition({static_cast<float>(i) * 1.5f, 0, 0});
        auto* animator = model->GetComponent<Animator>();
        animator->SetRuntimeAnimatorController(controller);
        animator->SetBool("Run", true);
        animator->Play("Walking", 0, static_cast<float>(i) / ANIMATORS);
        GameObject* rigObject = GameObject::Create("Main Rig", model->transform());
        auto* rig = rigObject->AddComponent<Rig>();
        auto* builder = model->AddComponent<RigBuilder>();
        builder->layers.push_back({rig, true});
        for (const LimbDef& l : LIMBS) {
            GameObject* ik = GameObject::Create("IK", rigObject->transform());
            auto* c = ik->AddComponent<TwoBoneIKConstraint>();
            c->root = animator->GetBoneTransform(l.root);
            c->mid = animator->GetBoneTransform(l.mid);
            c->tip = animator->GetBoneTransform(l.tip);
            GameObject* target = GameObject::Create("Controller", ik->transform());
            target->transform()->SetLocalPosition(l.goal);
            c->target = target->transform();
            c->weight = 0.8f;
        }
        crowd.animators.push_back(animator);
    }
    Application::Step(FRAME); // starts everything and shows the first pose
    Time::deltaTime = FRAME;
    crowd.ok = true;
    return crowd;
}

// The plain loop: per skeleton a clip time, per track a key search and a slerp into a flat array.
struct PlainCrowd
{
    std::vector<float> times;
    std::vector<Quaternion> rotations; // ANIMATORS x tracks
    std::vector<Vector3> positions;
};

void SamplePlain(const AnimationClip& clip, PlainCrowd& p, float dt)
{
    size_t tracks = clip.tracks.size();
    for (size_t a = 0; a < p.times.size(); ++a) {
        float t = p.times[a] + dt;
        t -= clip.length * static_cast<float>(static_cast<int>(t / clip.length));
        p.times[a] = t;
        for (size_t k = 0; k < tracks; ++k) {
            const BoneTrack& track = clip.tracks[k];
            const auto& keys = track.rotation;
            size_t n = keys.size();
            Quaternion q = keys[0].value;
            if (n > 1) {
                size_t i = 0;
                while (i + 1 < n && keys[i + 1].time <= t)
                    ++i;
                if (i + 1 < n) {
                    float u = (t - keys[i].time) / (keys[i + 1].time - keys[i].time);
                    q = Quaternion::Slerp(keys[i].value, keys[i + 1].value, u);
                } else {
                    float span = clip.length - keys[n - 1].time + keys[0].time;
                    q = Quaternion::Slerp(keys[n - 1].value, keys[0].value, (t - keys[n - 1].time) / span);
                }
            }
            p.rotations[a * tracks + k] = q;
            const auto& pk = track.position;
            if (!pk.empty()) {
                size_t i = 0;
                while (i + 1 < pk.size() && pk[i + 1].time <= t)
                    ++i;
                Vector3 v = pk[i].value;
                if (i + 1 < pk.size()) {
                    v = Vector3::LerpUnclamped(pk[i].value, pk[i + 1].value,
                                               (t - pk[i].time) / (pk[i + 1].time - pk[i].time));
                } else if (pk.size() > 1) {
                    float span = clip.length - pk.back().time + pk[0].time;
                    v = Vector3::LerpUnclamped(pk.back().value, pk[0].value, (t - pk.back().time) / span);
                }
                p.positions[a * tracks + k] = v;
            }
        }
    }
}

PlainCrowd MakePlain(const Crowd& crowd)
{
    PlainCrowd p;
    for (Animator* a : crowd.animators) {
        AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
        p.times.push_back(crowd.clip->WrapTime(info.normalizedTime * crowd.clip->length));
    }
    p.rotations.resize(crowd.animators.size() * crowd.clip->tracks.size());
    p.positions.resize(p.rotations.size());
    return p;
}

// The engine's pose of the bones no constraint moves must equal the plain loop's.
bool SameAsPlain(const Crowd& crowd, const PlainCrowd& p)
{
    const char* UNTOUCHED[] = {"Hips", "Spine", "Chest", "Head"};
    size_t tracks = crowd.clip->tracks.size();
    for (size_t a = 0; a < crowd.animators.size(); ++a) {
        for (size_t k = 0; k < tracks; ++k) {
            const std::string& bone = crowd.clip->tracks[k].bone;
            if (std::find(std::begin(UNTOUCHED), std::end(UNTOUCHED), bone) == std::end(UNTOUCHED)) continue;
            Transform* t = crowd.animators[a]->transform()->FindDeep(bone);
            if (Quaternion::Angle(t->localRotation(), p.rotations[a * tracks + k]) > 0.05f) return false;
        }
    }
    return true;
}

void Report(benchmark::State& state)
{
    state.counters["per_animator"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * ANIMATORS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Skips the benchmark when the content is missing.
bool Loaded(const Crowd& crowd, benchmark::State& state)
{
    if (!crowd.ok)
        state.SkipWithError(
            "the mannequin or the enemy controller could not be loaded (run from the repository)");
    return crowd.ok;
}

// The plain loop at the animators' current times must give the pose they show; then the figures.
void CheckAgainstPlain(const Crowd& crowd, benchmark::State& state)
{
    PlainCrowd plain = MakePlain(crowd);
    SamplePlain(*crowd.clip, plain, 0);
    if (!SameAsPlain(crowd, plain)) state.SkipWithError("engine and plain loop disagree");
    Report(state);
    Application::Reset();
}

void BM_AnimationSystem(benchmark::State& state)
{
    Crowd crowd = BuildCrowd();
    if (!Loaded(crowd, state)) return;
    for (auto _ : state)
        AnimationSystem::Instance().OnAnimate();
    sink = crowd.animators[0]->transform()->FindDeep("LeftFoot")->position().y;
    CheckAgainstPlain(crowd, state);
}

void BM_AnimatorsOnly(benchmark::State& state)
{
    Crowd crowd = BuildCrowd();
    if (!Loaded(crowd, state)) return;
    for (auto _ : state)
        for (Animator* a : crowd.animators)
            a->Evaluate(FRAME);
    sink = crowd.animators[0]->transform()->FindDeep("Chest")->localRotation().y;
    CheckAgainstPlain(crowd, state);
}

void BM_PlainClipSampling(benchmark::State& state)
{
    Crowd crowd = BuildCrowd();
    if (!Loaded(crowd, state)) return;
    PlainCrowd plain = MakePlain(crowd);
    for (auto _ : state) {
        SamplePlain(*crowd.clip, plain, FRAME);
        sink = plain.rotations[3].y;
    }
    Report(state);
    Application::Reset();
}

BENCHMARK(BM_AnimationSystem);
BENCHMARK(BM_AnimatorsOnly);
BENCHMARK(BM_PlainClipSampling);

} // namespace

BENCHMARK_MAIN();
