#include "engine/platform/web/WebStorage.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, SudsfirePersistStorage, (), {
    if (Module.sudsfireStorage) Module.sudsfireStorage.persist();
});
// clang-format on

namespace Engine {

void WebStorage::Persist()
{
    SudsfirePersistStorage();
}

} // namespace Engine
