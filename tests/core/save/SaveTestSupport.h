#pragma once

#include "core/save/ISaveObject.h"
#include "engine/platform/DataFolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumora::Testing {

/// A fixture file of tests/fixtures/save, written by the Mono binary formatter (tools/nrbf-fixtures).
inline std::vector<uint8_t> Fixture(const std::string& name)
{
    auto bytes = Engine::DataFolder::ReadFile(std::string(SUDSFIRE_SOURCE_DIR) + "/tests/fixtures/save/" + name);
    return bytes ? *bytes : std::vector<uint8_t>{};
}

/// A store product's save object, as the store declares it: two fields.
class ProductSave : public ISaveObject
{
public:
    bool isUnlocked = false;
    int32_t rewardedVideoWatchedAmount = 0;

    void Flush() override {}
    void Fields(SaveFields& fields) override
    {
        fields("isUnlocked", isUnlocked);
        fields("rewardedVideoWatchedAmount", rewardedVideoWatchedAmount);
    }
};

} // namespace Lumora::Testing
