/*
 * Carries the save record through a run: Init rebuilds the live list from the stored array, and
 * Flush puts the live state back into stored form. Both collections share their containers, so a
 * refreshed snapshot shows in both. Init has to come first after loading, because Flush replaces
 * the stored array with the live list.
 */
#include "core/save/GlobalSave.h"

#include "engine/base/Log.h"

#include <cxxabi.h>
#include <typeinfo>

namespace Lumora {

namespace {

std::string TypeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangled name is allocated with malloc and belongs to the caller; free does nothing
    // when it is null.
    std::free(demangled);
    return name;
}

} // namespace

SavedDataList SavedDataList::CopyOf(const std::vector<std::shared_ptr<SavedDataContainer>>& containers)
{
    SavedDataList list;
    list.items = containers;
    list.capacity = static_cast<int32_t>(containers.size());
    return list;
}

void SavedDataList::Add(std::shared_ptr<SavedDataContainer> container)
{
    // A full list doubles, so a copied list of 3 goes to 6, while an empty one starts at 4.
    if (static_cast<int32_t>(items.size()) >= capacity) capacity = capacity == 0 ? 4 : capacity * 2;
    items.push_back(std::move(container));
    ++version;
}

void GlobalSave::Init(float startTime)
{
    saveObjectsList = saveObjects ? SavedDataList::CopyOf(*saveObjects) : SavedDataList{};
    // Live objects are made again from the snapshots when they are first asked for.
    for (const auto& container : saveObjectsList.items)
        if (container) container->SetRestored(false);
    lastFlushTime = time = startTime;
}

void GlobalSave::Flush()
{
    saveObjects = saveObjectsList.items;
    for (const auto& container : saveObjectsList.items)
        if (container) container->Flush();
    // The elapsed time is added before lastFlushTime moves up, so GameTime() gives the same
    // reading before and after a flush and no interval counts twice.
    gameTime += time - lastFlushTime;
    lastFlushTime = time;
    lastExitTime = DateTime::Now();
}

void GlobalSave::Info() const
{
    for (const auto& container : saveObjectsList.items) {
        if (!container) continue;
        Engine::Log::Info("Hash: " + std::to_string(container->hash));
        Engine::Log::Info("Save Object: " + (container->SaveObject() ? container->SaveObject()->ToString() : ""));
    }
}

void GlobalSave::LogTypeError(int32_t hash, const ISaveObject& live, const std::type_info& requested)
{
    Engine::Log::Error("[Save Controller]: save object " + std::to_string(hash) + " is a " + TypeName(typeid(live)) +
                       ", not a " + TypeName(requested) + "; ask for it with the type it was first made with.");
}

} // namespace Lumora
