#pragma once

#include "core/save/DateTime.h"
#include "core/save/SaveKeyHash.h"
#include "core/save/SavedDataContainer.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lumora {

/// The live collection of containers, kept the way a growable list keeps it in the save file: the items,
/// the length of its backing array (`capacity`, doubling from 4 as items are added) and its change count
/// (`version`). Files written by another build then come out byte for byte the same.
class SavedDataList
{
public:
    std::vector<std::shared_ptr<SavedDataContainer>> items;
    int32_t capacity = 0; // backing array length, at least items.size()
    int32_t version = 0;  // changes made since the list was created

    /// A new list holding the given containers, with a backing array of exactly that size.
    static SavedDataList CopyOf(const std::vector<std::shared_ptr<SavedDataContainer>>& containers);
    void Add(std::shared_ptr<SavedDataContainer> container);
};

/// The root record of the save file: a level number, the game clock and the collection of save objects.
/// Containers are shared between `saveObjects` and `saveObjectsList`, as in the file. Not copyable (a copy
/// would share live objects); Serializer::CreateDeepCopy makes a separate one.
class GlobalSave
{
public:
    using ContainerArray = std::vector<std::shared_ptr<SavedDataContainer>>;

    GlobalSave() = default;
    GlobalSave(GlobalSave&&) = default;
    GlobalSave& operator=(GlobalSave&&) = default;
    GlobalSave(const GlobalSave&) = delete;
    GlobalSave& operator=(const GlobalSave&) = delete;

    std::optional<std::string> buildId;         // never set by the game
    int32_t levelId = 0;                        // level number at root level (SaveController::LevelId)
    std::optional<ContainerArray> saveObjects;  // stored form of the collection, refreshed at every save
    SavedDataList saveObjectsList;              // the live collection, rebuilt from saveObjects by Init
    float gameTime = 0.0f;                      // game-clock seconds accumulated up to the last save
    DateTime lastExitTime;                      // local wall-clock time of the last save
    float lastFlushTime = 0.0f;                 // game-clock reading at the last save

    /// The game-clock reading last reported through SaveController::UpdateTime (or given to Init), seconds.
    float Time() const { return time; }
    void SetTime(float value) { time = value; }
    /// gameTime + (Time - lastFlushTime): game seconds including those since the last save.
    float GameTime() const { return gameTime + (time - lastFlushTime); }

    /// Starts a run: the live list from saveObjects, every entry not restored, the clock at `time`.
    void Init(float time);
    /// Prepares the record for writing: saveObjects from the live list, fresh snapshots, clock and exit time.
    void Flush();

    /// The live save object with this hash, restored from its snapshot or created on first request.
    /// Nothing (with an error log) when the entry's live object is of another type than T.
    template <SaveObjectType T>
    std::shared_ptr<T> GetSaveObject(int32_t hash)
    {
        for (const std::shared_ptr<SavedDataContainer>& container : saveObjectsList.items) {
            if (!container || container->hash != hash) continue;
            if (!container->Restored() || !container->SaveObject()) return container->Restore<T>();
            std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(container->SaveObject());
            if (!typed) LogTypeError(hash, *container->SaveObject(), typeid(T));
            return typed;
        }
        auto object = std::make_shared<T>();
        saveObjectsList.Add(std::make_shared<SavedDataContainer>(hash, object));
        return object;
    }

    template <SaveObjectType T>
    std::shared_ptr<T> GetSaveObject(std::string_view uniqueName)
    {
        return GetSaveObject<T>(SaveKeyHash(uniqueName));
    }

    /// Logs every container: "Hash: " + hash, then "Save Object: " + the live object's text form.
    void Info() const;

private:
    static void LogTypeError(int32_t hash, const ISaveObject& live, const std::type_info& requested);

    float time = 0.0f;
};

} // namespace Lumora
