#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

/// The key-value preference store: user settings and choices that outlive the process.
///
/// Entries are typed (32-bit int, 32-bit float or text) and live in one file of the data folder,
/// "preferences.json". Every change writes the file at once, atomically (see DataFolder::WriteFileAtomic).
/// A damaged file is kept beside it as "preferences.json.corrupt" (".corrupt.1" ... when one is kept
/// already), logged as an error and read as empty. Main thread only.
class PreferenceStore
{
public:
    static constexpr const char* FILE_NAME = "preferences.json";

    /// The store of the data folder, loaded on first use.
    static PreferenceStore& Shared();

    /// A store kept in the given file, loaded now (a missing file is an empty store).
    explicit PreferenceStore(std::string filePath);

    /// The entry's value, or `defaultValue` when the entry is missing or holds another type.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    /// Sets the entry (replacing one of any type) and writes the file.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    /// Whether an entry of any type exists under the key.
    bool HasKey(std::string_view key) const;
    /// Removes the entry, if any, and writes the file.
    void DeleteKey(std::string_view key);
    /// Removes every entry and writes the file.
    void DeleteAll();

    /// Writes the file now; returns false (with an error log) when it could not be written.
    bool Save();
    /// Drops the entries in memory and reads the file again.
    void Reload();

    const std::string& FilePath() const { return filePath; }

private:
    using Value = std::variant<int, float, std::string>;

    void Set(std::string_view key, Value value);

    std::string filePath;
    std::map<std::string, Value, std::less<>> entries;
};

} // namespace Engine
