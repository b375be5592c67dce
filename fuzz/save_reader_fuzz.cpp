// Fuzzes the save-file reader: any input must be rejected with a reason or read into a record that writes
// out and reads back unchanged. Seeds: tests/fixtures/save; dictionary: fuzz/save.dict.
#include "core/save/SaveFileFormat.h"
#include "core/save/SimpleSaveObjects.h"
#include "engine/base/Log.h"

#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The restore path logs unreadable snapshots; keep the run quiet.
    Engine::Log::SetSink([](Engine::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Lumora::SaveFileFormat::DecodeResult result = Lumora::SaveFileFormat::Decode({data, size});
    if (!result.save) {
        Check(!result.error.empty());
        return 0;
    }
    // What was read writes out and reads back to the same bytes.
    std::vector<uint8_t> written = Lumora::SaveFileFormat::Encode(*result.save);
    Lumora::SaveFileFormat::DecodeResult again = Lumora::SaveFileFormat::Decode(written);
    Check(again.save.has_value());
    Check(Lumora::SaveFileFormat::Encode(*again.save) == written);

    // And the game can start from it: restore every snapshot as the simplest save object, then save.
    Lumora::GlobalSave& save = *result.save;
    save.Init(0.0f);
    if (save.saveObjects)
        for (const auto& container : *save.saveObjects)
            save.GetSaveObject<Lumora::SimpleStringSave>(container->hash);
    save.Flush();
    Check(Lumora::SaveFileFormat::Decode(Lumora::SaveFileFormat::Encode(save)).save.has_value());
    return 0;
}
