/*
 * Checks the tweens for audio, cameras, materials, property blocks, particle effects, async
 * operations and animators on a running tween host. Each test starts cases, steps the frame loop
 * with Frames and reads the target back. A frame lasts 0.125 s, so Frames(4) is half of a
 * one-second case and Frames(8) its end. Value cases must land exactly on their end value, while
 * the waits have no value and are judged by whether their completion callback ran.
 */
#include "core/tween/EngineTweens.h"
#include "core/tween/Tween.h"
#include "engine/render/Shader.h"
#include "tests/core/tween/TweenFixtures.h"

#include <memory>
#include <string>

using namespace Lumora;
using Engine::Color;
using Engine::GameObject;

namespace {

using EngineTweens = Testing::TweenHostFixture;

TEST_F(EngineTweens, VolumeAndCameraValuesInterpolateAndEndExactly)
{
    auto* source = GameObject::Create("Music")->AddComponent<Engine::AudioSource>();
    auto* camera = GameObject::Create("Camera")->AddComponent<Engine::Camera>();
    camera->fieldOfView = 60;
    camera->orthographicSize = 5;
    DOVolume(source, 0.0f, 1.0f);
    DOFieldOfView(camera, 40.0f, 1.0f);
    DOSize(camera, 7.0f, 1.0f);
    Frames(4);
    EXPECT_NEAR(source->volume(), 0.5f, 1e-5f);
    EXPECT_NEAR(camera->fieldOfView, 50.0f, 1e-4f);
    EXPECT_NEAR(camera->orthographicSize, 6.0f, 1e-5f);
    Frames(4);
    // No tolerance at the end: the last step has to leave the target value itself, not an
    // interpolated one near it.
    EXPECT_EQ(source->volume(), 0.0f);
    EXPECT_EQ(camera->fieldOfView, 40.0f);
    EXPECT_EQ(camera->orthographicSize, 7.0f);
}

TEST_F(EngineTweens, MaterialPropertiesByIdAndTheMaterialIsKeptAlive)
{
    const int COLOR = Engine::Shader::PropertyToID("_Color");
    const int GRAYSCALE = Engine::Shader::PropertyToID("_Grayscale");
    auto material = std::make_shared<Engine::Material>();
    material->SetColor(COLOR, Color(0, 0, 0, 1));
    std::weak_ptr<Engine::Material> watch = material;
    DOColor(material, COLOR, Color(1, 1, 0, 1), 0.5f);
    DoFloat(material, GRAYSCALE, 1.0f, 0.5f);
    // From the reset below, the running cases are the material's owners. The raw pointer is good
    // just as long as they hold it, hence the check on `watch` before it is read.
    Engine::Material* raw = material.get();
    material.reset();
    Frames(2);
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(raw->GetColor(COLOR), Color(0.5f, 0.5f, 0, 1));
    EXPECT_NEAR(raw->GetFloat(GRAYSCALE), 0.5f, 1e-5f);
    // The case has reached its 0.5 s here but still holds the material; it lets go in the next
    // frame, after which `raw` must not be used.
    Frames(2);
    EXPECT_EQ(raw->GetColor(COLOR), Color(1, 1, 0, 1));
    Frames(1);
    EXPECT_TRUE(watch.expired()); // released with the finished cases
    EXPECT_FALSE(DOColor(nullptr, COLOR, Color(), 1.0f));
}

TEST_F(EngineTweens, PropertyBlockFloatStartsFromTheBlockAndKeepsOtherOverrides)
{
    const int GRAYSCALE = Engine::Shader::PropertyToID("_Grayscale");
    const int COLOR = Engine::Shader::PropertyToID("_Color");
    auto* renderer = GameObject::Create("Body")->AddComponent<Engine::MeshRenderer>();
    Engine::MaterialPropertyBlock block;
    block.SetFloat(GRAYSCALE, 0.2f);
    DOPropertyBlockFloat(renderer, GRAYSCALE, block, 1.0f, 1.0f);
    // An empty block makes this colour start from (0, 0, 0, 0), so half way to (1, 0, 0, 1) it is
    // (0.5, 0, 0, 0.5). The float starts from 0.2 in its block and is at 0.6 by then.
    DOPropertyBlockColor(renderer, COLOR, Engine::MaterialPropertyBlock(), Color(1, 0, 0, 1), 1.0f);
    Frames(4);
    Engine::MaterialPropertyBlock now;
    renderer->GetPropertyBlock(now);
    EXPECT_NEAR(now.GetFloat(GRAYSCALE), 0.6f, 1e-5f);
    // Both cases write the same overrides; neither wipes the other's value.
    EXPECT_EQ(now.GetColor(COLOR), Color(0.5f, 0, 0, 0.5f));
    Frames(4);
    renderer->GetPropertyBlock(now);
    EXPECT_EQ(now.GetFloat(GRAYSCALE), 1.0f);
    EXPECT_EQ(now.GetColor(COLOR), Color(1, 0, 0, 1));
}

TEST_F(EngineTweens, WaitsCompleteWhenTheirSubjectIsDone)
{
    auto* effect = GameObject::Create("Splash")->AddComponent<Engine::ParticleSystem>();
    effect->Play();
    int ended = 0, loaded = 0;
    WaitForEnd(effect)->OnComplete([&] { ended++; });
    auto operation = std::make_shared<Engine::AsyncOperation>();
    OnCompleted(operation, [&] { loaded++; });
    Frames(2);
    // Makes sure the effect is still playing, or the zero counts below would prove nothing.
    ASSERT_TRUE(effect->IsAlive());
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(loaded, 0);
    effect->Stop(true);
    operation->isDone = true;
    Frames(1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(loaded, 1);

    // A destroyed effect stops the wait without completing it.
    auto* other = GameObject::Create("Other")->AddComponent<Engine::ParticleSystem>();
    other->Play();
    // The reference is kept so that the state of the case can still be read after it stops:
    // inactive and not completed means it was cut short.
    TweenCaseRef<> wait = WaitForEnd(other);
    Engine::Object::Destroy(other->gameObject());
    Frames(2);
    EXPECT_FALSE(wait->isActive);
    EXPECT_FALSE(wait->isCompleted);
}

TEST_F(EngineTweens, AnimationWaitEndsWithAStateThatDoesNotLoopOrWhenTheAnimatorStops)
{
    Engine::AnimationClip clip;
    clip.length = 1;
    Engine::AnimatorController controller;
    Engine::AnimatorControllerLayer layer;
    layer.name = "Base Layer";
    layer.defaultState = "Loop";
    for (const char* name : {"Loop", "Once"}) {
        Engine::AnimatorState state;
        state.name = name;
        state.motion = &clip;
        // Compares the text, not the pointers. Both states share the one-second clip and differ in
        // name and looping alone.
        state.loop = std::string(name) == "Loop";
        layer.states.push_back(state);
    }
    controller.layers.push_back(layer);
    ASSERT_EQ(controller.Prepare().message, "");
    auto* animator = GameObject::Create("Model")->AddComponent<Engine::Animator>();
    animator->SetRuntimeAnimatorController(&controller);

    int ended = 0;
    WaitForEnd(animator)->OnComplete([&] { ended++; });
    // 1.5 s is longer than the clip, so a wait that looked just at elapsed time would have ended
    // by now.
    Frames(12); // a looping state plays on
    EXPECT_EQ(ended, 0);
    // The wait begun during "Loop" carries on into this state. After 6 frames it is at 0.75 s of 1
    // s, after 10 at 1.25 s.
    animator->Play("Once", 0, 0);
    Frames(6);
    EXPECT_EQ(ended, 0);
    Frames(4); // one second of "Once" has passed
    EXPECT_EQ(ended, 1);

    // A disabled animator has stopped playing.
    animator->Play("Loop", 0, 0);
    // The count stands at 1 from the first wait, so this one brings it to 2.
    WaitForEnd(animator)->OnComplete([&] { ended++; });
    Frames(2);
    animator->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(ended, 2);
}

} // namespace
