// A query between frames (the bot looking at the screen) must not change what the simulation computes: the
// work a query would apply is done at the end of every frame, so a run with queries and its replay without
// them end alike.
#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/scene/Transform.h"

#include <vector>

namespace Engine::Testing {
namespace {

// Put where it belongs by its own Start, as a spawned prefab places itself; that comes in the next frame,
// before its first physics step.
class PlacesItself : public Behaviour
{
public:
    Vector3 position;
    Quaternion rotation;
    void Start() override { transform()->SetPositionAndRotation(position, rotation); }
};

// Spawns a tilted box onto the pile from its Update, once, at the frame given.
class Spawner : public Behaviour
{
public:
    int atFrame = 0;
    void Update() override
    {
        if (Time::frameCount != atFrame) return;
        GameObject* go = GameObject::Create("Spawned");
        go->transform()->SetPosition({0.0f, 8.0f, 0.0f});
        go->AddComponent<BoxCollider>()->SetSize({1.0f, 0.5f, 1.0f});
        go->AddComponent<Rigidbody>()->SetMass(2.0f);
        auto* place = go->AddComponent<PlacesItself>();
        place->position = {0.3f, 2.5f, 0.1f};
        place->rotation = Quaternion::Euler(20.0f, 35.0f, 10.0f);
    }
};

class QueryTiming : public PhysicsFixture
{
protected:
    // The poses of every ball and the spawned box after a pile settles, with or without a ray cast before
    // every frame.
    std::vector<float> Run(bool look)
    {
        Floor();
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 4; ++i)
            bodies.push_back(Ball("Ball", {0.1f * i, 1.0f + 1.1f * i, 0.05f * i}));
        GameObject::Create("Spawner")->AddComponent<Spawner>()->atFrame = Time::frameCount + 30;
        for (int frame = 0; frame < 240; ++frame) {
            if (look) Physics::Raycast(Ray({0, 10, -10}, {0, -0.5f, 1}), 100.0f);
            Application::Step(1.0f / 60.0f);
        }
        std::vector<float> poses;
        for (GameObject* go : SceneManager::GetActiveScene().GetRootGameObjects()) {
            if (!go->GetComponent<Rigidbody>()) continue;
            Vector3 p = go->transform()->position();
            Quaternion q = go->transform()->rotation();
            poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return poses;
    }
};

} // namespace

TEST_F(QueryTiming, RaysBetweenFramesDoNotChangeTheSimulation)
{
    std::vector<float> unseen = Run(false);
    TearDown();
    SetUp();
    std::vector<float> seen = Run(true);
    ASSERT_EQ(unseen.size(), 5u * 7u);
    for (size_t i = 0; i < unseen.size(); ++i)
        EXPECT_EQ(unseen[i], seen[i]) << "value " << i << " of body " << i / 7;
}

} // namespace Engine::Testing
