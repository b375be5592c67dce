#pragma once

#include "engine/content/ContentError.h"
#include "engine/content/FieldVisitor.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/base/Log.h"

namespace Engine {

class GameObject;

/// The content folder's assets, loaded on first use and kept until UnloadAll. Names are paths below the
/// content folder without the extension: "databases/levels", "prefabs/projectile", "audio/shoot".
/// Data assets (structs with a Fields list) load from "<name>.json" without further set-up; other kinds
/// register a loader.
class Assets
{
public:
    template <class T>
    using Loader = std::function<Result<std::unique_ptr<T>>(const std::string& name)>;

    /// The content folder. Default: $SUDSFIRE_CONTENT_DIR, else the first "content" folder found from the
    /// working directory or the executable's folder upwards.
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& root();
    /// Full path of a file below the content folder.
    static std::filesystem::path PathOf(std::string_view relative);

    /// The asset, loading it if needed; on failure logs the ContentError and returns null.
    template <class T>
    static T* Get(std::string_view name);
    /// The asset or why it cannot be loaded.
    template <class T>
    static Result<T*> Load(std::string_view name);
    template <class T>
    static void RegisterLoader(Loader<T> loader);
    /// Adds an asset made by code (generated meshes, sprites); replaces one of the same name.
    template <class T>
    static T* Add(std::string name, std::unique_ptr<T> asset);
    /// The name an asset was loaded or added under ("" for unknown).
    template <class T>
    static std::string NameOf(const T* asset)
    {
        return Internal::AssetNameErased(typeid(T), asset);
    }

    /// A prefab template (never awake, in the template scene), loading it if needed.
    static Result<GameObject*> LoadPrefab(std::string_view name);
    static GameObject* GetPrefab(std::string_view name);

    /// Reads a JSON file below the content folder.
    static Result<nlohmann::json> ReadJson(std::string_view relativePath);
    /// Parses content text: one JSON value (comments allowed), nested at most MAX_JSON_DEPTH deep, nothing
    /// after it. `file` names the source in errors.
    static Result<nlohmann::json> ParseJson(std::string_view text, const std::string& file);
    static constexpr int MAX_JSON_DEPTH = 128;

    static void UnloadAll();
    /// Forgets the loads that failed (kept so that a broken file named from many places is read once), so
    /// that the next reference reads the file again: after content was edited.
    static void ForgetFailures();

    // Type-erased storage behind the templates.
    using ErasedLoader = std::function<Result<std::shared_ptr<void>>(const std::string& name)>;
    static void RegisterErased(std::type_index type, ErasedLoader loader);
    /// The JSON loader of a data asset type, used when the type is only known at run time (an asset field
    /// naming "databases/currencies" before anything loaded it). A loader registered for the type wins.
    static void RegisterDataAssetErased(std::type_index type, ErasedLoader loader);
    template <HasFields T>
    static ErasedLoader DataAssetLoader();
    static Result<void*> LoadErased(std::type_index type, const std::string& name, const ErasedLoader* fallback);
    static void* AddErased(std::type_index type, std::string name, std::shared_ptr<void> asset);
};

/// Reads a data asset's fields from a JSON object, then runs its `Validate(ReadContext&)` when it has one;
/// the error names file and path.
template <HasFields T>
Result<std::unique_ptr<T>> ReadDataAsset(const nlohmann::json& json, const std::string& file)
{
    auto asset = std::make_unique<T>();
    ReadContext ctx;
    ctx.file = file;
    ctx.findPrefab = [](std::string_view name, std::string& error) -> GameObject* {
        auto r = Assets::LoadPrefab(name);
        if (!r) error = r.error().ToString();
        return r ? r.value() : nullptr;
    };
    try {
        if (!json.is_object()) ctx.Fail("expected an object, got " + Internal::JsonTypeName(json));
        JsonReadVisitor reader(json, ctx, {"$type"});
        asset->Fields(reader);
        reader.Finish();
        // Rules across fields (a list that must not be empty ...) are the asset's own.
        if constexpr (requires(const T& a, ReadContext& c) { a.Validate(c); }) asset->Validate(ctx);
    } catch (const ContentException& e) {
        return e.error;
    }
    return asset;
}

template <HasFields T>
Assets::ErasedLoader Assets::DataAssetLoader()
{
    return [](const std::string& n) -> Result<std::shared_ptr<void>> {
        std::string file = n + ".json";
        auto json = ReadJson(file);
        if (!json) return json.error();
        auto asset = ReadDataAsset<T>(json.value(), PathOf(file).string());
        if (!asset) return asset.error();
        return std::shared_ptr<void>(std::move(asset.value()));
    };
}

template <class T>
Result<T*> Assets::Load(std::string_view name)
{
    ErasedLoader fallback;
    if constexpr (HasFields<T> && std::is_default_constructible_v<T>) fallback = DataAssetLoader<T>();
    auto r = LoadErased(typeid(T), std::string(name), fallback ? &fallback : nullptr);
    if (!r) return r.error();
    return static_cast<T*>(r.value());
}

template <class T>
T* Assets::Get(std::string_view name)
{
    auto r = Load<T>(name);
    if (!r) {
        Log::Error(r.error().ToString());
        return nullptr;
    }
    return r.value();
}

template <class T>
void Assets::RegisterLoader(Loader<T> loader)
{
    RegisterErased(typeid(T), [loader](const std::string& name) -> Result<std::shared_ptr<void>> {
        auto r = loader(name);
        if (!r) return r.error();
        return std::shared_ptr<void>(std::move(r.value()));
    });
}

template <class T>
T* Assets::Add(std::string name, std::unique_ptr<T> asset)
{
    return static_cast<T*>(AddErased(typeid(T), std::move(name), std::shared_ptr<void>(std::move(asset))));
}

} // namespace Engine
