// A headless run is reproducible: the same seed gives bit-identical poses after many frames of physics,
// routines and random pushes; another seed gives another run.
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/HeadlessFixture.h"

#include <cstring>

using namespace Engine;

namespace {

// Keeps drawing from the shared random stream while physics runs, so one draw more or less changes
// the rest of the run.
class Pusher : public Behaviour
{
public:
    std::vector<Rigidbody*> bodies;
    void Start() override { StartRoutine(Push()); }

    Routine Push()
    {
        for (;;) {
            co_await WaitForSeconds{0.25f};
            // The list must not be empty, and the index relies on the integer Range leaving out
            // its upper end.
            Rigidbody* b = bodies[Random::Range(0, static_cast<int>(bodies.size()))];
            b->AddForce(Random::onUnitSphere() * Random::Range(1.0f, 4.0f), ForceMode::Impulse);
        }
    }
};

class Determinism : public Testing::HeadlessFixture
{
protected:
    // Points into the scene of the latest Build; Hash reaches the bodies through it.
    static inline Pusher* pusher = nullptr;

    static void Build()
    {
        GameObject* floor = GameObject::Create("Floor");
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({30, 1, 30});
        pusher = GameObject::Create("Pusher")->AddComponent<Pusher>();
        for (int i = 0; i < 20; ++i) {
            GameObject* box = GameObject::Create("Box");
            // Draws inside braces are evaluated left to right, so x, y and z take their numbers in
            // a fixed order.
            box->transform()->SetPosition({Random::Range(-3.0f, 3.0f), Random::Range(1.0f, 6.0f), Random::Range(-3.0f, 3.0f)});
            box->transform()->SetRotation(Random::rotationUniform());
            box->AddComponent<BoxCollider>()->SetSize(Vector3::one() * Random::Range(0.3f, 0.8f));
            pusher->bodies.push_back(box->AddComponent<Rigidbody>());
        }
    }

    uint64_t Run(uint64_t seed)
    {
        Application::Reset();
        // Seeded after the reset and before Build, which already draws poses and sizes from the
        // stream.
        Random::InitState(seed);
        Build();
        StepFrames(300);
        return Hash();
    }

    uint64_t Hash()
    {
        // FNV-1a over the exact bits of every pose.
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](float f) {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            for (int i = 0; i < 4; ++i) {
                // Shifting feeds the low byte first on any machine: 1.0f, 0x3f800000, goes in as
                // 00, 00, 80, 3f.
                h ^= (bits >> (8 * i)) & 0xff;
                h *= 1099511628211ull;
            }
        };
        for (Rigidbody* b : pusher->bodies) {
            Vector3 p = b->transform()->position();
            Quaternion q = b->transform()->rotation();
            for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) mix(f);
        }
        return h;
    }
};

TEST_F(Determinism, SameSeedSamePosesOtherSeedOtherPoses)
{
    // The repeated seed also shows that nothing from the first run leaks into the second.
    uint64_t a = Run(7);
    uint64_t b = Run(7);
    uint64_t c = Run(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

} // namespace
