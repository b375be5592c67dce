#pragma once

#include "core/startup/InitModule.h"
#include "engine/scene/GameObject.h"

#include <vector>

namespace Lumora {

/// The start-up module for custom objects ("Custom Prefab Initialization"): puts a copy of every template
/// under the start-up object, so they live as long as the process. Templates are prefab references
/// ("@prefabs/debug_overlay"); an empty entry logs an error and is skipped.
class TemplateInitModule : public InitModule
{
public:
    std::vector<Engine::Ref<Engine::GameObject>> prefabs;

    TemplateInitModule() { moduleName = "Custom Prefab Initialization"; }

    void CreateComponent(Initialiser& initialiser) override;

    void Fields(Engine::FieldVisitor& v) override
    {
        InitModule::Fields(v);
        v("prefabs", prefabs);
    }
};

} // namespace Lumora
