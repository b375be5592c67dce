// What the emotions look like: each effect drawn from a few metres at the enemies' scale, its face where it
// was spawned and its accent (anger marks, tears, dizzy stars) beside it.
#include "engine/content/Assets.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "game/enemies/CharacterEnemy.h"
#include "tests/support/RenderFixture.h"

#include <algorithm>
#include <functional>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;

using EmotionsRenderTest = Engine::Testing::RenderFixture<WIDTH, HEIGHT>;

TEST_F(EmotionsRenderTest, EachEmotionShowsItsFaceWithItsAccent)
{
    GameObject* eye = GameObject::Create("Main Camera");
    eye->tag = "MainCamera";
    eye->transform()->SetPosition({0, 1.6f, -5});
    Camera* camera = eye->AddComponent<Camera>();
    // Black adds nothing to the colour sums, so a lit pixel counted below comes from an effect and
    // not from the background.
    camera->backgroundColor = Color::black();

    using Pixel = Engine::Testing::Pixel;
    // The three channels are summed against 200: (70, 70, 70) gives 210 and counts as lit, (60,
    // 60, 60) gives 180 and does not.
    const auto lit = [](Pixel p) { return p.r + p.g + p.b > 200; };
    const auto red = [](Pixel p) { return p.r > 170 && p.g < 90 && p.b < 90; };
    const auto blue = [](Pixel p) { return p.b > 170 && p.r < 130; };
    const auto yellow = [](Pixel p) { return p.r > 180 && p.g > 150 && p.b < 90; };
    const struct
    {
        const char* prefab;
        Vector3 at;
        Vector3 accent; // where the accent shows, from the face, in world units at scale 2.2
        // Empty for happy and poop, which have no accent; the loop then checks their face alone.
        std::function<bool(Pixel)> accentColour;
    } EMOTIONS[] = {
        {"prefabs/emotions/angry", {-0.8f, 3.2f, 0}, {0.33f, 0.33f, 0}, red},
        {"prefabs/emotions/cry", {0.8f, 3.2f, 0}, {0, -0.25f, 0}, blue},
        {"prefabs/emotions/sad", {-0.8f, 1.6f, 0}, {0.33f, 0.2f, 0}, blue},
        {"prefabs/emotions/dead", {0.8f, 1.6f, 0}, {0, 0.46f, 0}, yellow},
        {"prefabs/emotions/happy", {-0.8f, 0, 0}, {}, nullptr},
        {"prefabs/emotions/poop", {0.8f, 0, 0}, {}, nullptr},
    };
    std::vector<ParticleSystem*> shown;
    for (const auto& e : EMOTIONS) {
        GameObject* t = Assets::GetPrefab(e.prefab);
        ASSERT_NE(t, nullptr) << e.prefab;
        GameObject* emotion = Object::Instantiate(t);
        emotion->transform()->SetPosition(e.at);
        // The accent offsets in the table are world units measured at scale 2.2, so a change of
        // EMOTION_SCALE means measuring them again.
        float s = CharacterEnemy::EMOTION_SCALE;
        emotion->transform()->SetLocalScale({s, s, s});
        ParticleSystem* particles = emotion->GetComponent<ParticleSystem>();
        ASSERT_NE(particles, nullptr) << e.prefab;
        particles->Play();
        shown.push_back(particles);
    }
    // All six effects were started together, so this one moment must catch the face and accent of
    // each before any has finished.
    StepSeconds(0.45f);
    Render("emotions");
    for (size_t i = 0; i < std::size(EMOTIONS); ++i) {
        const auto& e = EMOTIONS[i];
        SCOPED_TRACE(e.prefab);
        EXPECT_TRUE(shown[i]->gameObject()->activeSelf()) << "still playing";
        EXPECT_GT(CountNear(e.at, 20, lit), 800) << "the face fills its place";
        // An empty std::function converts to false, and calling it would throw. For angry the spot
        // looked at is (-0.8, 3.2, 0) + (0.33, 0.33, 0) = (-0.47, 3.53, 0).
        if (e.accentColour) {
            EXPECT_GT(CountNear(e.at + e.accent, 30, e.accentColour), 40) << "its accent shows";
        }
    }

    // By now 1.95 seconds have passed since Play, and each effect must have switched its own
    // object off; nothing here stops them.
    StepSeconds(1.5f);
    for (ParticleSystem* p : shown)
        EXPECT_FALSE(p->gameObject()->activeSelf()) << p->gameObject()->name << " gives itself back";
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
