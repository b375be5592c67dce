#pragma once

#include "engine/content/Assets.h"
#include "engine/content/FieldVisitor.h"
#include "engine/content/Subtypes.h" // REGISTER_SUBTYPE
#include "engine/scene/GameObject.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

namespace Internal {
/// Checks rules across a component's fields once content has been read into it (a list that names a kind
/// twice ...); reports through ReadContext::Fail.
using ComponentValidator = void (*)(const Component& component, ReadContext& ctx);
/// The validator of a component type with a `void Validate(ReadContext&) const`, or none.
template <class T> constexpr ComponentValidator ComponentValidatorOf()
{
    if constexpr (requires(const T& t, ReadContext& c) { t.Validate(c); })
        return [](const Component& c, ReadContext& ctx) { static_cast<const T&>(c).Validate(ctx); };
    else
        return nullptr;
}
/// The validator registered for a component type, or none.
ComponentValidator FindComponentValidator(std::type_index type);

struct ComponentRegistrar
{
    ComponentRegistrar(std::type_index type, const char* name, std::unique_ptr<Component> (*create)(),
                       ComponentValidator validate = nullptr);
};
struct ActionRegistrar
{
    ActionRegistrar(const char* component, const char* method, std::function<void(Component&)> call);
};
} // namespace Internal

/// Makes a component type loadable from content by its name. Put it in the type's .cpp file. A type with
/// `void Validate(ReadContext&) const` has it run after its fields are read from a prefab.
#define REGISTER_COMPONENT(Type)                                                                             \
    static ::Engine::Internal::ComponentRegistrar sudsfireRegister_##Type(                                   \
        typeid(Type), #Type, &::Engine::Internal::CreateComponent<Type>,                                     \
        ::Engine::Internal::ComponentValidatorOf<Type>())

/// Lets content call a parameterless method of a component (wall buttons, authoring buttons).
#define REGISTER_ACTION(Type, Method)                                                                        \
    static ::Engine::Internal::ActionRegistrar sudsfireAction_##Type##_##Method(                             \
        #Type, #Method, [](::Engine::Component& c) { static_cast<Type&>(c).Method(); })

namespace Internal {
struct DataAssetRegistrar
{
    DataAssetRegistrar(const char* typeName, std::function<std::string(const std::string& name)> load);
};
struct FolderRegistrar
{
    FolderRegistrar(const char* folder, std::function<std::string(const std::string& name)> load);
};
} // namespace Internal

/// Lets `sudsfire-content validate` load JSON files that say "$type": "Type" as this data asset type, and
/// asset fields of this type load it by name.
#define REGISTER_DATA_ASSET(Type)                                                                            \
    static ::Engine::Internal::DataAssetRegistrar sudsfireDataAsset_##Type(#Type, [](const std::string& n) { \
        auto r = ::Engine::Assets::Load<Type>(n);                                                            \
        return r ? std::string() : r.error().ToString();                                                     \
    });                                                                                                      \
    static const bool sudsfireDataAssetLoader_##Type =                                                       \
        (::Engine::Assets::RegisterDataAssetErased(typeid(Type), ::Engine::Assets::DataAssetLoader<Type>()), true)

/// Lets `sudsfire-content validate` load every file below a content folder as this asset type.
#define REGISTER_CONTENT_FOLDER(Folder, Type)                                                                \
    static ::Engine::Internal::FolderRegistrar sudsfireFolder_##Type(Folder, [](const std::string& n) {      \
        auto r = ::Engine::Assets::Load<Type>(n);                                                            \
        return r ? std::string() : r.error().ToString();                                                     \
    })

namespace Internal {
struct RequiredAssetRegistrar
{
    RequiredAssetRegistrar(const char* typeName, const char* name,
                           std::optional<ContentError> (*load)(const char*));
};
/// Loads a required asset; a GameObject is a prefab.
template <class T> std::optional<ContentError> LoadRequired(const char* name)
{
    if constexpr (std::is_same_v<T, GameObject>) {
        auto r = Assets::LoadPrefab(name);
        if (!r) return r.error();
    } else {
        auto r = Assets::Load<T>(name);
        if (!r) return r.error();
    }
    return std::nullopt;
}
} // namespace Internal

/// Declares that the code beside it loads this asset by name, so that `sudsfire-content validate` and the
/// game's start-up check load it too and a missing or broken file is found before play:
///     REQUIRE_ASSET(AnimatorController, "animation/controllers/enemy");
/// Name is a string literal or a constant of static storage.
#define REQUIRE_ASSET(Type, Name) SUDSFIRE_REQUIRE_ASSET_AT(Type, Name, __LINE__)
#define SUDSFIRE_REQUIRE_ASSET_AT(Type, Name, Line) SUDSFIRE_REQUIRE_ASSET_JOIN(Type, Name, Line)
#define SUDSFIRE_REQUIRE_ASSET_JOIN(Type, Name, Line)                                                        \
    static ::Engine::Internal::RequiredAssetRegistrar sudsfireRequired_##Line(                               \
        #Type, Name, [](const char* n) { return ::Engine::Internal::LoadRequired<Type>(n); })

/// An asset the code loads by name (REQUIRE_ASSET).
struct RequiredAsset
{
    std::string type; // the C++ type as written at the registration
    std::string name; // content name, "animation/controllers/enemy"
    std::optional<ContentError> (*load)(const char* name) = nullptr;
};

/// Every REQUIRE_ASSET of the program, in registration order.
const std::vector<RequiredAsset>& RequiredAssets();

namespace Internal {
/// Validation entry points by data asset type name and by folder ("" when unknown).
const std::function<std::string(const std::string&)>* FindDataAssetValidator(std::string_view typeName);
const std::function<std::string(const std::string&)>* FindFolderValidator(std::string_view folder);
} // namespace Internal

/// Component types known to content, by name.
struct ComponentRegistry
{
    static const Internal::ComponentType* Find(std::string_view name)
    {
        return Internal::FindComponentType(name);
    }
    static std::vector<std::string> Names();
    /// The registered parameterless method, or an empty function.
    static std::function<void(Component&)> FindAction(std::string_view component, std::string_view method);
    static std::vector<std::string> ActionsOf(std::string_view component);
};

/// One authored call: a method of a component on an object of the same prefab.
struct ActionEntry
{
    Ref<GameObject> target;
    std::string component;
    std::string method;
};

/// An authored list of calls (a button's onButtonActivated ...), invoked in order.
struct ActionList
{
    std::vector<ActionEntry> entries;

    /// Calls every entry whose target is alive and still has the component.
    void Invoke() const;
    bool empty() const { return entries.empty(); }
};

template <> struct FieldTraits<ActionList>
{
    static std::string Name() { return "action list"; }
    static void Read(const nlohmann::json& j, ActionList& v, ReadContext& ctx);
    static nlohmann::json Write(const ActionList& v, WriteContext& ctx);
    static void Remap(ActionList& v, const RemapTable& table);
};

} // namespace Engine
