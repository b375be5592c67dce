/*
 * Owns the one live GlobalSave record and moves it between memory and the save file. Initialise
 * fills the record, by reading the file or by starting a clear one, and ForceSave and PresetsSave
 * refuse to write before that. Changes pass through a request flag: Save writes nothing until it
 * is set, ForceSave clears it, and a failed background write sets it again. Encoding happens on
 * the calling thread, so SaveWriter receives finished bytes. A file from a newer format version
 * makes ForceSave and SaveCustom refuse to write.
 */
#include "core/save/SaveController.h"

#include "core/ResetOrder.h"
#include "core/save/internal/SaveWriter.h"
#include "core/tween/Tween.h"
#include "engine/platform/DataFolder.h"
#include "engine/scene/Application.h"
#include "engine/scene/Time.h"

#include <filesystem>
#include <fstream>

namespace Lumora {

using Engine::Log;
using Internal::SaveWriter;

namespace {

// The loop has no exit of its own; Unload stops the routine. It waits before saving, so the first
// attempt comes 30 scaled seconds after the start, and a round without a save request writes
// nothing.
Engine::Routine AutoSave()
{
    // One wait, reused for every round.
    const Engine::WaitForSeconds wait{SaveController::SAVE_DELAY};
    for (;;) {
        co_await wait;
        SaveController::Save();
    }
}

// Between test cases: every write lands, the next case reads the file afresh and hears its own loads only.
const bool RESET_REGISTERED = (Engine::Application::AddResetHook("SaveController", RESET_ORDER_SAVE,
                                                                 [] {
                                                                     SaveController::Unload();
                                                                     SaveController::OnSaveLoaded.Clear();
                                                                 }),
                               true);

} // namespace

std::string SaveController::SavePath()
{
    // The folder path already ends in a slash, so the name is simply appended.
    return Serializer::PersistentDataPath() + SAVE_FILE_NAME;
}

void SaveController::Initialise(bool useAutoSave, bool clearSave, float overrideTime)
{
    // -1 is exact in a float, so == reliably detects the default argument; any other value, 0
    // included, is taken as the clock.
    float time = overrideTime == -1.0f ? static_cast<float>(Engine::Time::time) : overrideTime;
    if (clearSave)
        InitClear(time);
    else
        Load(time);
    if (useAutoSave) StartAutoSave();
}

void SaveController::Load(float time)
{
    if (isSaveLoaded) return;

    const std::string path = SavePath();
    savingRefused.clear();
    CheckStorage(path);
    auto result = Serializer::TryDeserializeFromPath<GlobalSave>(path, SAVE_SERIALIZE_TYPE);
    using Status = Serializer::ReadResult<GlobalSave>::Status;
    if (result.status == Status::Ok) {
        globalSave = std::move(*result.value);
    } else {
        // A status that is neither Ok nor Damaged matches no branch below and simply starts from
        // this default record.
        globalSave = GlobalSave{};
        // The version test must come before the general damage branch, which moves the file aside
        // and would take the newer progress out of its place.
        if (result.status == Status::Damaged && IsNewerSave(path)) {
            savingRefused = "\"" + path + "\" was written by a newer version of the game";
            Log::Error(
                "[Save Controller]: " + savingRefused + " (" + result.error +
                "). It is kept as it is and this run plays without saving; update the game to go on with "
                "that progress.");
        } else if (result.status == Status::Damaged) {
            Serializer::LogDamaged(path, result.error);
            // The next save point would overwrite it: keep it (and any kept before) for support to look at.
            std::string error;
            if (std::optional<std::string> kept = Engine::DataFolder::SetAside(path, &error))
                Log::Warning("[Save Controller]: the damaged save is kept as \"" + *kept +
                             "\"; starting a new one.");
            else
                Log::Error("[Save Controller]: cannot keep the damaged save: " + error);
        }
    }
    globalSave.Init(time);
    Log::Info("[Save Controller]: Save is loaded!");
    // Set before the event, so that handlers can already call GetSaveObject, which returns nothing
    // while this is false.
    isSaveLoaded = true;
    OnSaveLoaded.Invoke();
}

void SaveController::CheckStorage(const std::string& path)
{
    // This check only reports; Load goes on either way. With no usable folder, a look at the path
    // inside it would add nothing.
    if (std::optional<std::string> problem = Engine::DataFolder::Problem()) {
        Log::Error("[Save Controller]: " + *problem +
                   "; progress cannot be saved. Set SUDSFIRE_DATA_DIR to a "
                   "folder the game can write.");
        return;
    }
    std::error_code ec;
    // symlink_status looks at the entry itself, so a symbolic link is reported as well, whatever
    // it points to. A missing file does not count as existing and logs nothing.
    std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        Log::Error("[Save Controller]: \"" + path +
                   "\" is not a file (a folder or something else has its name); "
                   "progress cannot be saved until it is moved away.");
}

bool SaveController::IsNewerSave(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> header(SaveFileFormat::HEADER_SIZE);
    file.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
    // A file shorter than the header makes the read fail and the stream test false, so it counts
    // as damaged, not as newer.
    return file && SaveFileFormat::IsNewerVersion(header);
}

bool SaveController::WriteRefused()
{
    if (savingRefused.empty()) return false;
    Log::Warning("[Save Controller]: not saved: " + savingRefused + ".");
    return true;
}

void SaveController::InitClear(float time)
{
    // Only memory is reset here; the file keeps its content until a later write replaces it.
    globalSave = GlobalSave{};
    globalSave.Init(time);
    Log::Info("[Save Controller]: Created clear save!");
    isSaveLoaded = true;
}

void SaveController::StartAutoSave()
{
    // A second Initialise would otherwise stack a second routine on the same host.
    if (autoSaveRoutine.IsRunning()) return;
    autoSaveRoutine = Tween::InvokeRoutine(AutoSave());
}

void SaveController::QueueWrite(const std::string& path)
{
    // The flush must come first: Encode writes the stored JSON texts, which would otherwise date
    // from the previous save.
    globalSave.Flush();
    SaveWriter::Instance().Enqueue(path, SaveFileFormat::Encode(globalSave, Serializer::libraryName));
}

void SaveController::Save()
{
    // Runs before the flag test because a failed earlier write sets isSaveRequired, so this same
    // call tries again even if nobody marked a new change.
    ReportWriteErrors();
    if (!isSaveRequired) return;
    ForceSave();
}

void SaveController::ForceSave()
{
    ReportWriteErrors();
    // Writing before the file was read would replace the player's progress with an empty record.
    if (!isSaveLoaded) {
        Log::Error("Save controller has not been initialized");
        return;
    }
    // Cleared before the refusal check, so a run that may not save warns once per request and not
    // at every auto-save round.
    isSaveRequired = false;
    if (WriteRefused()) return;
    QueueWrite(SavePath());
    Log::Info("[Save Controller]: Game is saved!");
}

void SaveController::SaveCustom(GlobalSave* record)
{
    if (!record || WriteRefused()) return;
    record->Flush();
    const std::string path = SavePath();
    // An older snapshot still queued must not land on top of this one.
    SaveWriter::Instance().Cancel(path);
    std::string error;
    // The result is known on return, unlike a queued write. A failure is logged but does not set
    // isSaveRequired.
    if (!Engine::DataFolder::WriteFileAtomic(path, SaveFileFormat::Encode(*record, Serializer::libraryName),
                                             &error))
        Log::Error("[Save Controller]: the game could not be saved: " + error);
}

void SaveController::PresetsSave(const std::string& fullFileName)
{
    if (!isSaveLoaded) {
        Log::Error("Save controller has not been initialized");
        return;
    }
    tempSaveFileName = fullFileName;
    // isSaveRequired is left alone, since a pending request concerns the main save file and still
    // stands after this write.
    QueueWrite(Serializer::PersistentDataPath() + tempSaveFileName);
}

GlobalSave SaveController::GetGlobalSave()
{
    // Without the wait, the read could return the file as it was before the queued writes.
    WaitForPendingWrites();
    return Serializer::DeserializeFromPDP<GlobalSave>(SAVE_FILE_NAME, SAVE_SERIALIZE_TYPE);
}

void SaveController::DeleteSaveFile()
{
    // A write still queued would bring the file back after the deletion. The live record is
    // untouched, so a later save creates the file again.
    SaveWriter::Instance().Cancel(SavePath());
    Serializer::DeleteFileAtPDP(SAVE_FILE_NAME);
}

void SaveController::Info()
{
    globalSave.Info();
}

void SaveController::WaitForPendingWrites()
{
    SaveWriter::Instance().WaitIdle();
    ReportWriteErrors();
}

void SaveController::ReportWriteErrors()
{
    std::vector<std::string> errors = SaveWriter::Instance().TakeErrors();
    for (const std::string& error : errors)
        Log::Error("[Save Controller]: the game could not be saved: " + error);
    // The changes are still only in memory: the next save point tries again.
    if (!errors.empty() && isSaveLoaded) isSaveRequired = true;
}

void SaveController::Unload()
{
    // This waits only for snapshots already queued; changes made since the last save are dropped
    // with the record. It comes before the resets because reporting a failed write can set
    // isSaveRequired again.
    WaitForPendingWrites();
    if (autoSaveRoutine.IsRunning()) Tween::StopCustomRoutine(autoSaveRoutine);
    autoSaveRoutine = {};
    globalSave = GlobalSave{};
    isSaveLoaded = false;
    isSaveRequired = false;
    tempSaveFileName.clear();
    savingRefused.clear();
}

} // namespace Lumora
