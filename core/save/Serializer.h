#pragma once

#include "core/save/GlobalSave.h"
#include "core/save/SaveFileFormat.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Lumora {

/// How a record type is turned into file contents and back; specialised for every type the Serializer
/// handles (GlobalSave below).
template <typename T>
struct SerializerTraits;

/// A type the Serializer can write and read.
template <typename T>
concept Serializable = requires(const T& value, std::span<const uint8_t> bytes, std::string_view library,
                                std::string* error) {
    { SerializerTraits<T>::EncodeBinary(value, library) } -> std::same_as<std::vector<uint8_t>>;
    { SerializerTraits<T>::DecodeBinary(bytes, error) } -> std::same_as<std::optional<T>>;
    { SerializerTraits<T>::EncodeXml(value) } -> std::same_as<std::string>;
    { SerializerTraits<T>::DecodeXml(bytes, error) } -> std::same_as<std::optional<T>>;
};

/// File utility beneath the save system: object graphs to and from files of the persistent data folder,
/// file queries, and password enciphering of texts. All class-wide; main thread unless noted.
///
/// Every write goes through DataFolder::WriteFileAtomic, so an interrupted write leaves the old file.
class Serializer
{
public:
    enum class SerializeType
    {
        Binary = 0,
        Xml = 1,
    };

    /// Library name written into binary files for the game's classes.
    static inline std::string libraryName{SaveFileFormat::DEFAULT_LIBRARY_NAME};
    /// The 13-byte salt of Encrypt and Decrypt.
    static inline std::array<uint8_t, 13> encryptionSalt = {'S', 'u', 'd', 's', 'f', 'i', 'r', 'e', ' ', 's', 'a', 'l', 't'};

    /// The persistent data folder followed by "/", computed on first use.
    static const std::string& PersistentDataPath();

    /// The outcome of a read that says why it failed.
    template <typename T>
    struct ReadResult
    {
        enum class Status { Ok, Missing, Damaged };
        Status status = Status::Missing;
        std::optional<T> value; // set when status is Ok
        std::string error;      // why the file could not be read
    };

    // --- object graphs --------------------------------------------------------------------------------

    /// Reads PersistentDataPath() + fileName; a missing or unreadable file gives a default T.
    template <Serializable T>
    static T DeserializeFromPDP(const std::string& fileName, SerializeType type, bool logIfFileNotExists = true)
    {
        return FromPath<T>(PersistentDataPath() + fileName, CheckedType(type), logIfFileNotExists);
    }

    /// Writes PersistentDataPath() + fileName. Returns false (with an error log) when the write failed.
    template <Serializable T>
    static bool SerializeToPDP(const T& objectToSerialize, const std::string& fileName, SerializeType type)
    {
        return ToPath(objectToSerialize, PersistentDataPath() + fileName, CheckedType(type));
    }

    /// Reads one object graph in the binary form from the file; a missing or unreadable file gives a default
    /// T, the latter with its reason logged as an error, the former with a warning when `logIfFileNotExists`.
    template <Serializable T>
    static T BinaryDeserializeFromPath(const std::string& absolutePath, bool logIfFileNotExists = true)
    {
        return FromPath<T>(absolutePath, SerializeType::Binary, logIfFileNotExists);
    }

    /// Writes the object graph in the binary form, replacing the file.
    template <Serializable T>
    static bool BinarySerializeToPath(const T& objectToSerialize, const std::string& absolutePath)
    {
        return ToPath(objectToSerialize, absolutePath, SerializeType::Binary);
    }

    /// The same as the binary pair with an XML form of the record's public members.
    template <Serializable T>
    static T XmlDeserializeFromPath(const std::string& absolutePath, bool logIfFileNotExists = true)
    {
        return FromPath<T>(absolutePath, SerializeType::Xml, logIfFileNotExists);
    }

    template <Serializable T>
    static bool XmlSerializeToPath(const T& objectToSerialize, const std::string& absolutePath)
    {
        return ToPath(objectToSerialize, absolutePath, SerializeType::Xml);
    }

    /// As DeserializeFromPDP with directoryPath + "/" + fileName.
    template <Serializable T>
    static T DesirializeFromPath(const std::string& directoryPath, const std::string& fileName, SerializeType type)
    {
        return FromPath<T>(directoryPath + "/" + fileName, CheckedType(type), true);
    }

    /// As SerializeToPDP with directoryPath + "/" + fileName.
    template <Serializable T>
    static bool SerializeToPath(const T& obj, const std::string& directoryPath, const std::string& fileName,
                                SerializeType type)
    {
        return ToPath(obj, directoryPath + "/" + fileName, CheckedType(type));
    }

    /// Reads a file and says why it could not be read: missing, or damaged with the reader's reason.
    template <Serializable T>
    static ReadResult<T> TryDeserializeFromPath(const std::string& absolutePath, SerializeType type)
    {
        ReadResult<T> result;
        std::optional<std::vector<uint8_t>> bytes = ReadBytes(absolutePath, result.error);
        if (!bytes) {
            result.status = FileExistsAtPath(absolutePath) ? ReadResult<T>::Status::Damaged : ReadResult<T>::Status::Missing;
            return result;
        }
        result.value = type == SerializeType::Xml ? SerializerTraits<T>::DecodeXml(*bytes, &result.error)
                                                  : SerializerTraits<T>::DecodeBinary(*bytes, &result.error);
        result.status = result.value ? ReadResult<T>::Status::Ok : ReadResult<T>::Status::Damaged;
        return result;
    }

    /// A separate copy, made by writing the graph to memory in the binary form and reading it back.
    template <Serializable T>
    static T CreateDeepCopy(const T& obj)
    {
        std::string error;
        std::optional<T> copy = SerializerTraits<T>::DecodeBinary(SerializerTraits<T>::EncodeBinary(obj, libraryName), &error);
        return copy ? std::move(*copy) : T{};
    }

    // --- files ----------------------------------------------------------------------------------------

    static bool FileExistsAtPDP(const std::string& fileName);
    static bool FileExistsAtPath(const std::string& absolutePath);
    static bool FileExistsAtPath(const std::string& directoryPath, const std::string& fileName);
    static void DeleteFileAtPDP(const std::string& fileName);
    static void DeleteFileAtPath(const std::string& absolutePath);
    static void DeleteFileAtPath(const std::string& directoryPath, const std::string& fileName);
    /// The whole file as text; nothing (with an error log) when it cannot be read.
    static std::optional<std::string> LoadTextFileAtPath(const std::string& absolutePath);

    // --- texts ----------------------------------------------------------------------------------------

    /// Enciphers the text (as UTF-16LE) with AES-256-CBC and PKCS#7 padding under a key and vector derived
    /// from the password with PBKDF2-HMAC-SHA1 (1000 rounds, encryptionSalt); returns Base64.
    static std::string Encrypt(std::string_view clearText, std::string_view encryptionKey);
    /// Reverses Encrypt (spaces in the text are read as "+"). Nothing, with an error log, when the text is
    /// not Base64, the password is wrong or the result is not text.
    static std::optional<std::string> Decrypt(std::string_view cipherText, std::string_view encryptionKey);

    /// The warning for a missing file: File at path : "PATH" does not exist.
    static void LogMissing(const std::string& path);
    /// The error for an unreadable file, with the reader's reason.
    static void LogDamaged(const std::string& path, const std::string& error);

private:
    static SerializeType CheckedType(SerializeType type);
    static std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path, std::string& error);
    static bool WriteBytes(const std::string& path, std::span<const uint8_t> bytes);

    template <Serializable T>
    static T FromPath(const std::string& path, SerializeType type, bool logIfFileNotExists)
    {
        ReadResult<T> result = TryDeserializeFromPath<T>(path, type);
        if (result.status == ReadResult<T>::Status::Ok) return std::move(*result.value);
        if (result.status == ReadResult<T>::Status::Missing) {
            if (logIfFileNotExists) LogMissing(path);
        } else {
            LogDamaged(path, result.error);
        }
        return T{};
    }

    template <Serializable T>
    static bool ToPath(const T& value, const std::string& path, SerializeType type)
    {
        if (type == SerializeType::Xml) {
            std::string text = SerializerTraits<T>::EncodeXml(value);
            return WriteBytes(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        }
        return WriteBytes(path, SerializerTraits<T>::EncodeBinary(value, libraryName));
    }
};

/// The save file's record: binary through SaveFileFormat, XML as elements named after its fields.
template <>
struct SerializerTraits<GlobalSave>
{
    static std::vector<uint8_t> EncodeBinary(const GlobalSave& save, std::string_view libraryName);
    static std::optional<GlobalSave> DecodeBinary(std::span<const uint8_t> bytes, std::string* error);
    static std::string EncodeXml(const GlobalSave& save);
    static std::optional<GlobalSave> DecodeXml(std::span<const uint8_t> bytes, std::string* error);
};

} // namespace Lumora
