#pragma once

#include "engine/content/FieldVisitor.h"

#include <string>

namespace Lumora {

class Initialiser;

/// A start-up module: creates one long-lived service when the runner starts.
class InitModule
{
public:
    std::string moduleName = "Default Module";

    virtual ~InitModule() = default;
    /// First half of start-up: create the service.
    virtual void CreateComponent(Initialiser& initialiser) = 0;
    /// Second half of start-up, before the runner's first frame.
    virtual void StartInit(Initialiser&) {}
    virtual void Fields(Engine::FieldVisitor& v) { v("moduleName", moduleName); }
};

} // namespace Lumora
