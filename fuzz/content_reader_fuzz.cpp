// Fuzzes the content reader: any bytes read as a prefab, a data asset or a description must either load or be
// refused with a ContentError that names the file; never a crash, a hang or an abort. Nested prefabs and asset
// names resolve against the game's content folder ($SUDSFIRE_CONTENT_DIR), so inputs reach the real
// components and loaders. Seeds: content/prefabs and content/databases; dictionary: fuzz/content.dict.
#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshBuilder.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <cstdlib>
#include <string>

using namespace Engine;

namespace {

const std::string FILE_NAME = "fuzz.json";

void Check(bool condition)
{
    if (!condition) std::abort();
}

void CheckError(const ContentError& e)
{
    // A refusal says where and why.
    Check(!e.message.empty());
    Check(!e.ToString().empty());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Log::SetSink([](LogLevel, std::string_view) {});
    Physics::RegisterLayerNames();
    // Linked whole, so the game's components are there to be named.
    Check(Internal::FindComponentType(std::string_view("BoxCollider")) != nullptr);
    // The loaded templates go before the scene and component stores they live in (made here, so they are
    // destroyed after this handler runs), as the game ends its run.
    Object::DestroyImmediate(GameObject::CreateIn(SceneManager::templateScene(), "Warm-up"));
    std::atexit([] {
        Assets::UnloadAll();
        Application::Reset();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto json = Assets::ParseJson(text, FILE_NAME);
    if (!json) {
        CheckError(json.error());
        return 0;
    }
    // As a prefab.
    auto built = Prefab::Build(json.value(), SceneManager::templateScene(), nullptr, FILE_NAME);
    if (built) {
        // What loads writes back out and copies.
        nlohmann::json written = Prefab::Write(*built.value());
        (void)written.dump();
        Object::DestroyImmediate(built.value());
    } else {
        CheckError(built.error());
    }
    // As a mesh description (a field value that is not a file of its own).
    std::string error;
    auto mesh = MeshBuilder::FromDescription(json.value(), error);
    Check(mesh || !error.empty());
    // Failed loads are kept; a fresh start per input keeps runs independent of their order.
    Assets::ForgetFailures();
    return 0;
}
