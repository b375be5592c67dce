#pragma once

#include "core/save/GlobalSave.h"
#include "core/save/Serializer.h"
#include "engine/base/Log.h"
#include "engine/scene/Event.h"
#include "engine/scene/Routine.h"

#include <memory>
#include <string>
#include <string_view>

namespace Lumora {

/// The save system: one file, "save", in the persistent data folder, holding the GlobalSave record and
/// every save object as a JSON snapshot. Class-wide: its state survives scene loads and the file is read
/// once per process.
///
/// Callers ask once for their save object by key and type, keep it and change it in place; a change is
/// written at the next save point after someone called MarkAsSaveIsRequired. The record is flushed and
/// encoded on the main thread; one worker thread writes the snapshots in order, each atomically (a
/// temporary file renamed over the old one), so a crash or a full disk never destroys the previous save.
/// Where the platform has no threads (the browser) the same writes run on the main thread at the end of the
/// frame that asked for them, or at once when someone waits (WaitForPendingWrites, the quit path).
/// A damaged file is kept as "save.corrupt" before the game starts afresh.
class SaveController
{
public:
    static constexpr Serializer::SerializeType SAVE_SERIALIZE_TYPE = Serializer::SerializeType::Binary;
    static constexpr const char* SAVE_FILE_NAME = "save";
    /// Seconds of scaled time between two attempts of the auto-save routine.
    static constexpr float SAVE_DELAY = 30.0f;
    /// Where a damaged save file is kept (beside the save file) when the game replaces it.
    static constexpr const char* CORRUPT_FILE_NAME = "save.corrupt";

    /// Raised once, when Initialise has read the save (not for a clear save).
    static inline Engine::Event<> OnSaveLoaded;

    /// Loads the save (or starts a clear one with `clearSave`) and, with `useAutoSave`, starts the auto-save
    /// routine on the tween engine's routine host. `overrideTime` -1 takes the scaled game clock.
    /// Called again (after a scene load), it changes nothing unless `clearSave` is set.
    static void Initialise(bool useAutoSave, bool clearSave, float overrideTime = -1.0f);
    /// True once a save is loaded or created.
    static bool IsSaveLoaded() { return isSaveLoaded; }

    /// The live save object for the key text; the same object for the rest of the process. Nothing, with
    /// an error log, before Initialise or when the object was first made with another type.
    template <SaveObjectType T>
    static std::shared_ptr<T> GetSaveObject(std::string_view uniqueName)
    {
        return GetSaveObject<T>(SaveKeyHash(uniqueName));
    }

    /// The live save object with this hash, created or restored on demand.
    template <SaveObjectType T>
    static std::shared_ptr<T> GetSaveObject(int32_t hash)
    {
        if (!isSaveLoaded) {
            Engine::Log::Error("Save controller has not been initialized");
            return nullptr;
        }
        return globalSave.GetSaveObject<T>(hash);
    }

    /// Asks for the file to be written at the next Save.
    static void MarkAsSaveIsRequired() { isSaveRequired = true; }
    /// Writes the file (on the worker) if a save was asked for.
    static void Save();
    /// Writes the file (on the worker) whether or not a save was asked for.
    static void ForceSave();
    /// Flushes the given record and writes it as the save file now, on the calling thread.
    static void SaveCustom(GlobalSave* record);
    /// Flushes the live record and writes it (on the worker) to another file of the persistent data folder.
    static void PresetsSave(const std::string& fullFileName);
    /// Reports the game clock, seconds.
    static void UpdateTime(float time) { globalSave.SetTime(time); }

    static int32_t LevelId() { return globalSave.levelId; }
    static void SetLevelId(int32_t levelId) { globalSave.levelId = levelId; }
    /// Game-clock seconds played, including those since the last save.
    static float GameTime() { return globalSave.GameTime(); }
    /// Local time of the last save.
    static DateTime LastExitTime() { return globalSave.lastExitTime; }

    /// A separate copy of the record read from the file now, after the writes queued so far.
    static GlobalSave GetGlobalSave();
    /// Deletes the save file (queued writes of it are dropped first).
    static void DeleteSaveFile();
    /// Logs every container of the live record.
    static void Info();

    /// Blocks until every queued write is on the disk, then logs the writes that failed.
    static void WaitForPendingWrites();
    /// Forgets the loaded record and stops the auto-save routine; the next Initialise reads the file again.
    /// For tools and tests: the game itself loads once per process.
    static void Unload();

private:
    static void Load(float time);
    static void InitClear(float time);
    static void StartAutoSave();
    static void QueueWrite(const std::string& path);
    static void ReportWriteErrors();
    static std::string SavePath();

    static inline GlobalSave globalSave;
    static inline bool isSaveLoaded = false;
    static inline bool isSaveRequired = false;
    static inline std::string tempSaveFileName;
    static inline Engine::RoutineHandle autoSaveRoutine;
};

} // namespace Lumora
