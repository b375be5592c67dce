#pragma once

#include "core/save/ISaveObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Lumora {

/// One entry of the save file's collection: a save object's key hash, its JSON snapshot as of the last
/// save, and, while the game runs, the live object made from that snapshot.
class SavedDataContainer
{
public:
    /// An entry as read from a file: no live object.
    SavedDataContainer() = default;
    /// An entry for a new live object: restored, no snapshot until the next save.
    SavedDataContainer(int32_t hash, std::shared_ptr<ISaveObject> saveObject);

    int32_t hash = 0;                // SaveKeyHash of the key text
    std::optional<std::string> json; // snapshot as of the last save; none for a new entry

    int32_t Hash() const { return hash; }
    /// True while a live object exists for this entry in this run (also stored in the file).
    bool Restored() const { return restored; }
    void SetRestored(bool value) { restored = value; }
    /// The live object, or none.
    const std::shared_ptr<ISaveObject>& SaveObject() const { return saveObject; }

    /// Lets the live object flush, then takes its snapshot. An entry not restored keeps its snapshot, and so
    /// does one whose snapshot did not read: what could not be read is never overwritten.
    void Flush();
    /// The snapshot did not read: the live object plays with its defaults and the file keeps the old bytes.
    bool SnapshotUnreadable() const { return snapshotUnreadable; }

    /// Makes the live object from the snapshot: a default T with the members of `json` read into it.
    template <SaveObjectType T> std::shared_ptr<T> Restore()
    {
        auto object = std::make_shared<T>();
        ReadSnapshotInto(*object);
        saveObject = object;
        restored = true;
        return object;
    }

private:
    // Reads `json` into the object; an unreadable snapshot is logged, leaves the defaults and is kept.
    void ReadSnapshotInto(ISaveObject& object);

    bool restored = false;
    bool snapshotUnreadable = false;
    std::shared_ptr<ISaveObject> saveObject; // never stored in the file
};

} // namespace Lumora
