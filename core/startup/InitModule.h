#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/content/Subtypes.h"

#include <string>

namespace Lumora {

class Initialiser;

/// A start-up module: a data asset that creates one long-lived service on the start-up object. The
/// runner calls CreateComponent on every module of its list when it is created, then StartInit on every
/// module before its first frame, both in list order. A module type registers itself for content with
/// `REGISTER_SUBTYPE(InitModule, MyInitModule)` and is named in the list as "$type": "MyInitModule".
class InitModule
{
public:
    std::string moduleName = "Default Module";

    virtual ~InitModule() = default;
    /// Creates the service (on `initialiser.gameObject()` or below it).
    virtual void CreateComponent(Initialiser& initialiser) = 0;
    /// The second half of start-up, once every module has created its service.
    virtual void StartInit(Initialiser&) {}
    virtual void Fields(Engine::FieldVisitor& v) { v("moduleName", moduleName); }
};

} // namespace Lumora
