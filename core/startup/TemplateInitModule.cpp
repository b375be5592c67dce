/*
 * Copies each listed prefab under the start-up object in list order; an empty entry does not keep
 * the later ones from being created.
 */
#include "core/startup/TemplateInitModule.h"

#include "core/startup/Initialiser.h"
#include "engine/base/Log.h"

namespace Lumora {

REGISTER_SUBTYPE(InitModule, TemplateInitModule);

void TemplateInitModule::CreateComponent(Initialiser& initialiser)
{
    for (const Engine::Ref<Engine::GameObject>& prefab : prefabs) {
        if (!prefab) {
            Engine::Log::Error("[Initialiser]: Custom prefab can't be null!");
            continue;
        }
        Engine::Object::Instantiate(prefab.Get(), initialiser.transform());
    }
}

} // namespace Lumora
