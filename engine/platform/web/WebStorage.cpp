#include "engine/platform/web/WebStorage.h"

#include <emscripten.h>

EM_JS(void, SudsfirePersistStorage, (), {
    if (Module.sudsfireStorage) Module.sudsfireStorage.persist();
});

namespace Engine {

void WebStorage::Persist() { SudsfirePersistStorage(); }

} // namespace Engine
