/*
 * Gives physics tests a headless scene, settings loaded from content and a fixed step of 0.02 s,
 * so that a count of steps stands for a known time (50 steps are one second). Step reads
 * Time::fixedDeltaTime on each call, so a test may change it midway. The builders create objects
 * in the current scene and keep no list of them.
 */
#pragma once

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "tests/support/HeadlessFixture.h"

#include <string>

namespace Engine::Testing {

/// A headless scene with the physics settings from content and a 0.02 s step, with builders for static
/// boxes and balls.
class PhysicsFixture : public HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        ASSERT_FALSE(Physics::LoadSettings().has_value());
        Time::fixedDeltaTime = 0.02f;
    }
    void TearDown() override
    {
        HeadlessFixture::TearDown();
        // Loaded once more after the scene is gone; an error is ignored here, while SetUp fails on
        // one.
        Physics::LoadSettings();
    }

    /// One physics step of the current fixed step.
    void Step(int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            Application::Step(Time::fixedDeltaTime);
    }

    GameObject* StaticBox(const std::string& name, Vector3 position, Vector3 size, int layer = 0)
    {
        GameObject* go = GameObject::Create(name);
        go->SetLayer(layer);
        go->transform()->SetPosition(position);
        go->AddComponent<BoxCollider>()->SetSize(size);
        return go;
    }

    // The top face lies at y = 0, so a ball at rest has its centre at its radius.
    GameObject* Floor() { return StaticBox("Floor", {0, -0.5f, 0}, {40, 1, 40}); }

    Rigidbody* Ball(const std::string& name, Vector3 position, float radius = 0.5f, float mass = 1.0f)
    {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->AddComponent<SphereCollider>()->SetRadius(radius);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetMass(mass);
        return rb;
    }
};

} // namespace Engine::Testing
