/*
 * Moves a save object's state between the live object and its JSON text, with a flag that stops an
 * unreadable text from being replaced.
 */
#include "core/save/SavedDataContainer.h"

#include "engine/base/Log.h"

namespace Lumora {

SavedDataContainer::SavedDataContainer(int32_t hash, std::shared_ptr<ISaveObject> saveObject)
    : hash(hash), restored(true), saveObject(std::move(saveObject))
{}

void SavedDataContainer::Flush()
{
    if (saveObject) saveObject->Flush();
    if (restored && saveObject && !snapshotUnreadable) json = ToSaveJson(*saveObject);
}

void SavedDataContainer::ReadSnapshotInto(ISaveObject& object)
{
    snapshotUnreadable = false;
    // No text, or an empty one, is not an error: the object keeps its defaults and the next Flush
    // writes a first snapshot.
    if (!json || json->empty()) return;
    std::string error;
    if (FromSaveJson(object, *json, &error)) return;
    snapshotUnreadable = true;
    Engine::Log::Error(
        "[Save Controller]: save object " + std::to_string(hash) + " has an unreadable snapshot (" + error +
        "): " + *json +
        "; it plays with its defaults and is written back unchanged, so this run's changes to it "
        "are not saved.");
}

} // namespace Lumora
