#pragma once

#include "core/pool/PoolManager.h"
#include "engine/content/FieldVisitor.h"
#include "tests/support/HeadlessFixture.h"

#include <string>

namespace Lumora::Testing {

/// A component that pool templates carry; its field is listed so that copies keep it.
class PoolProbe : public Engine::Behaviour
{
public:
    int value = 0;
    void Fields(Engine::FieldVisitor& v) override { v("value", value); }
};

/// A second component type, for pools of the wrong type.
class PoolOtherProbe : public Engine::Behaviour
{
public:
    float amount = 0;
    void Fields(Engine::FieldVisitor& v) override { v("amount", amount); }
};

/// A headless engine with a live pool registry in the active scene and helpers for templates.
class PoolFixture : public Engine::Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        registry = Engine::GameObject::Create("Pool Manager")->AddComponent<PoolManager>();
    }

    /// A template in the template scene with a PoolProbe holding `value`.
    static Engine::GameObject* MakeTemplate(const std::string& name, int value = 0)
    {
        Engine::GameObject* t = Engine::GameObject::CreateIn(Engine::SceneManager::templateScene(), name);
        t->AddComponent<PoolProbe>()->value = value;
        return t;
    }

    static int ProbeValue(const Engine::GameObject* object)
    {
        const PoolProbe* probe = object ? object->GetComponent<PoolProbe>() : nullptr;
        return probe ? probe->value : -1;
    }

    PoolManager* registry = nullptr;
};

} // namespace Lumora::Testing
