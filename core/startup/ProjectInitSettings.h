#pragma once

#include "core/startup/InitModule.h"

#include <memory>
#include <vector>

namespace Lumora {

/// The start-up module list, "databases/project_init_settings":
///     {"$type": "ProjectInitSettings", "initModules": [{"$type": "TweenInitModule", ...}, ...]}
struct ProjectInitSettings
{
    /// Run in this order; the preference settings must come before the audio controller.
    std::vector<std::unique_ptr<InitModule>> initModules;

    void Fields(Engine::FieldVisitor& v) { v("initModules", initModules); }
};

} // namespace Lumora
