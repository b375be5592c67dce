/*
 * Turns save files into readable JSON and creates fresh ones from the command line. RunSaveTool
 * picks the command from its words; Dump reads the file's bytes, decodes them into a GlobalSave
 * and prints that, while New builds a record in memory, flushes it and writes its encoded form.
 * Results go to `out` and reasons for failure to `err`, with exit code 0 for success, 1 for a
 * failed command and 2 for words that match no command.
 */
#include "core/save/SaveTool.h"

#include "core/save/SaveFileFormat.h"
#include "core/save/SimpleSaveObjects.h"
#include "engine/platform/DataFolder.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace Lumora {

namespace {

using Json = nlohmann::ordered_json;

const char* USAGE = "usage: sudsfire-content save dump FILE            print a save file as JSON\n"
                    "       sudsfire-content save new FILE [--force]   write a fresh default save\n";

const char* KindName(DateTime::Kind kind)
{
    switch (kind) {
    case DateTime::Kind::Utc: return "Utc";
    case DateTime::Kind::Local: return "Local";
    case DateTime::Kind::LocalAmbiguousDst: return "Local";
    default: return "Unspecified";
    }
}

Json Text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// Each pointer is dereferenced untested, so the array must hold no empty slots; a decoded record
// meets this because the reader skips them.
Json Containers(const GlobalSave::ContainerArray& containers)
{
    Json list = Json::array();
    for (const auto& c : containers) {
        Json entry;
        entry["hash"] = c->hash;
        entry["restored"] = c->Restored();
        entry["json"] = Text(c->json);
        list.push_back(std::move(entry));
    }
    return list;
}

int Dump(const std::string& file, std::FILE* out, std::FILE* err)
{
    std::string error;
    auto bytes = Engine::DataFolder::ReadFile(file, &error);
    if (!bytes) {
        std::fprintf(err, "%s\n", error.c_str());
        return 1;
    }
    SaveFileFormat::DecodeResult result = SaveFileFormat::Decode(*bytes);
    if (!result.save) {
        std::fprintf(err, "%s: %s\n", file.c_str(), result.error.c_str());
        return 1;
    }
    const GlobalSave& save = *result.save;
    Json root;
    root["buildId"] = Text(save.buildId);
    root["levelId"] = save.levelId;
    root["gameTime"] = save.gameTime;
    // The ticks in the zone the kind names; the offset of that zone is not in the file.
    root["lastExitTime"] = save.lastExitTime.ToRoundTripString().substr(0, 27);
    root["lastExitTimeKind"] = KindName(save.lastExitTime.kind);
    root["lastFlushTime"] = save.lastFlushTime;
    root["time"] = save.Time();
    root["saveObjects"] = save.saveObjects ? Containers(*save.saveObjects) : Json(nullptr);
    const SavedDataList& list = save.saveObjectsList;
    // Compares the pointers, not the contents: two separate containers with equal hash and text
    // give false. The size test comes first because std::equal takes its length from the list
    // alone and would run past a shorter array.
    bool same = save.saveObjects && save.saveObjects->size() == list.items.size() &&
                std::equal(list.items.begin(), list.items.end(), save.saveObjects->begin());
    Json listInfo;
    listInfo["size"] = list.items.size();
    listInfo["capacity"] = list.capacity;
    listInfo["version"] = list.version;
    listInfo["sameContainersAsSaveObjects"] = same;
    if (!same) listInfo["items"] = Containers(list.items);
    root["saveObjectsList"] = std::move(listInfo);
    // With the replace handler, invalid UTF-8 in a stored text prints as U+FFFD; the default
    // handler would throw and nothing would be dumped.
    std::string text = root.dump(2, ' ', false, Json::error_handler_t::replace);
    std::fprintf(out, "%s\n", text.c_str());
    return 0;
}

int New(const std::string& file, bool force, std::FILE* out, std::FILE* err)
{
    std::error_code ec;
    if (!force && std::filesystem::exists(file, ec)) {
        std::fprintf(err, "%s exists; add --force to replace it\n", file.c_str());
        return 1;
    }
    GlobalSave save;
    save.Init(0.0f);
    // Asking for the object puts its container into the record. The flush must come after it and
    // before Encode, since Encode writes snapshots and never live objects.
    save.GetSaveObject<SimpleIntSave>("level_index");
    save.Flush();
    std::string error;
    if (!Engine::DataFolder::WriteFileAtomic(file, SaveFileFormat::Encode(save), &error)) {
        std::fprintf(err, "%s\n", error.c_str());
        return 1;
    }
    std::fprintf(out, "%s: new save written\n", file.c_str());
    return 0;
}

} // namespace

int RunSaveTool(const std::vector<std::string>& words, std::FILE* out, std::FILE* err)
{
    std::vector<std::string> args = words;
    // Also accept the words including "save" itself.
    if (args.size() >= 2 && args[0] == "save" && (args[1] == "dump" || args[1] == "new")) args.erase(args.begin());
    if (args.size() == 2 && args[0] == "dump") return Dump(args[1], out, err);
    if (args.size() == 2 && args[0] == "new") return New(args[1], false, out, err);
    // The flag may stand before or after the file name: "new --force a.sav" takes args[2], "new
    // a.sav --force" takes args[1].
    if (args.size() == 3 && args[0] == "new" && (args[1] == "--force" || args[2] == "--force"))
        return New(args[1] == "--force" ? args[2] : args[1], true, out, err);
    std::fprintf(err, "%s", USAGE);
    return 2;
}

} // namespace Lumora
