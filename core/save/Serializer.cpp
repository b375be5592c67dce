/*
 * Handles files in the persistent data folder or at given paths, and converts GlobalSave to and
 * from bytes. The binary form is passed on to SaveFileFormat; the XML form is built and parsed
 * here with tinyxml2, where XmlReader collects problems and DecodeXml rejects the whole record at
 * the end if there was one. Reading and atomic writing go through DataFolder, and failures are
 * logged or returned to the caller. Encrypt and Decrypt are inverse operations on text, and both
 * get their key and vector from the password through CipherKey.
 */
#include "core/save/Serializer.h"

#include "core/save/internal/SaveCrypto.h"
#include "core/save/internal/Utf.h"
#include "engine/base/Log.h"
#include "engine/platform/CharConv.h"
#include "engine/platform/DataFolder.h"

#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace Lumora {

using Engine::Log;

namespace {

namespace SaveCrypto = Internal::SaveCrypto;

// Part of the key derivation: another count gives another key and vector, and text encrypted
// before the change would no longer decrypt.
constexpr uint32_t PBKDF2_ITERATIONS = 1000;
constexpr size_t KEY_SIZE = SaveCrypto::AES_KEY_SIZE;
constexpr size_t IV_SIZE = SaveCrypto::AES_BLOCK_SIZE;

std::string FloatText(float value)
{
    char text[32];
    auto [end, ec] = Engine::ToChars(text, text + sizeof text, value);
    // If the conversion fails, "0" still leaves an element that reads back as a number.
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// The AES key and vector, derived from the password as the password-based key derivation of RFC 2898 does.
class CipherKey
{
public:
    explicit CipherKey(std::string_view password)
    {
        // Fills one run of 48 bytes: the first 32 are the key, the last 16 the vector. The same
        // password and salt give the same pair again, so the encrypted text does not carry the
        // vector.
        SaveCrypto::Pbkdf2HmacSha1({reinterpret_cast<const uint8_t*>(password.data()), password.size()},
                                   Serializer::encryptionSalt, PBKDF2_ITERATIONS, keyAndIv);
    }
    ~CipherKey() { SaveCrypto::Wipe(keyAndIv); }
    // Without copies, the derived bytes stay in the one buffer that the destructor wipes.
    CipherKey(const CipherKey&) = delete;
    CipherKey& operator=(const CipherKey&) = delete;

    // The span points into this object, so it must not outlive the CipherKey.
    std::span<const uint8_t, KEY_SIZE> Key() const
    {
        return std::span<const uint8_t, KEY_SIZE>(keyAndIv, KEY_SIZE);
    }
    std::span<const uint8_t, IV_SIZE> Iv() const
    {
        return std::span<const uint8_t, IV_SIZE>(keyAndIv + KEY_SIZE, IV_SIZE);
    }

private:
    uint8_t keyAndIv[KEY_SIZE + IV_SIZE];
};

// --- XML form of the save record ---------------------------------------------------------------------------

void AddText(tinyxml2::XMLElement* parent, const char* name, const std::string& text)
{
    parent->InsertNewChildElement(name)->SetText(text.c_str());
}

void AddContainers(tinyxml2::XMLElement* parent, const char* name, const GlobalSave::ContainerArray& containers)
{
    tinyxml2::XMLElement* list = parent->InsertNewChildElement(name);
    for (const auto& container : containers) {
        // Empty slots are dropped, so an array read back can be shorter than the one written.
        if (!container) continue;
        tinyxml2::XMLElement* element = list->InsertNewChildElement("SavedDataContainer");
        AddText(element, "hash", std::to_string(container->hash));
        // Left out when there is no snapshot, so that reading gives none again and not an empty
        // text.
        if (container->json) AddText(element, "json", *container->json);
        AddText(element, "Restored", container->Restored() ? "true" : "false");
    }
}

// Tolerates absence but not bad content: a missing element leaves the caller's value as it was,
// while a malformed one records a problem and reading goes on. The caller must check `problem`
// before it uses the values.
struct XmlReader
{
    std::string problem;

    const char* Text(const tinyxml2::XMLElement* parent, const char* name)
    {
        const tinyxml2::XMLElement* element = parent->FirstChildElement(name);
        if (!element) return nullptr;
        // GetText gives null for an element without text. Returning "" keeps an empty <json/>
        // distinct from an absent one, for which the result is null.
        return element->GetText() ? element->GetText() : "";
    }

    template <typename Number>
    void Read(const tinyxml2::XMLElement* parent, const char* name, Number& value)
    {
        const char* text = Text(parent, name);
        if (!text) return;
        std::string_view view(text);
        auto [end, ec] = Engine::FromChars(view.data(), view.data() + view.size(), value);
        // The number must use up the whole text: "12x" stops at the x and is refused, and an empty
        // element is refused too. An earlier problem is not replaced.
        if (ec != std::errc() || end != view.data() + view.size())
            if (problem.empty()) problem = std::string("<") + name + "> is not a number";
    }

    void Read(const tinyxml2::XMLElement* parent, const char* name, bool& value)
    {
        const char* text = Text(parent, name);
        if (!text) return;
        // These are the spellings XML Schema allows for a boolean. The comparison is
        // case-sensitive, so "True" is recorded as a problem.
        if (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0)
            value = true;
        else if (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0)
            value = false;
        else if (problem.empty())
            problem = std::string("<") + name + "> is not true or false";
    }

    std::optional<GlobalSave::ContainerArray> Containers(const tinyxml2::XMLElement* parent, const char* name)
    {
        const tinyxml2::XMLElement* list = parent->FirstChildElement(name);
        // An absent list gives none, a list element without entries gives an empty array.
        // EncodeXml keeps the same difference for saveObjects.
        if (!list) return std::nullopt;
        GlobalSave::ContainerArray containers;
        for (const tinyxml2::XMLElement* element = list->FirstChildElement("SavedDataContainer"); element;
             element = element->NextSiblingElement("SavedDataContainer")) {
            auto container = std::make_shared<SavedDataContainer>();
            Read(element, "hash", container->hash);
            if (const char* json = Text(element, "json")) container->json = json;
            bool restored = false;
            Read(element, "Restored", restored);
            // Only the flag is copied; there is no live object yet, so the container's Flush
            // leaves the json as read until Restore makes one.
            container->SetRestored(restored);
            containers.push_back(std::move(container));
        }
        return containers;
    }
};

} // namespace

const std::string& Serializer::PersistentDataPath()
{
    // Worked out at the first call and kept for the rest of the process. The trailing slash lets
    // callers append a file name directly.
    static const std::string path = Engine::DataFolder::Path() + "/";
    return path;
}

Serializer::SerializeType Serializer::CheckedType(SerializeType type)
{
    if (type == SerializeType::Binary || type == SerializeType::Xml) return type;
    // An unknown value is logged and then handled as Binary, so the result is one of the two known
    // formats.
    Log::Error("Serialization type is not found.");
    return SerializeType::Binary;
}

std::optional<std::vector<uint8_t>> Serializer::ReadBytes(const std::string& path, std::string& error)
{
    return Engine::DataFolder::ReadFile(path, &error);
}

bool Serializer::WriteBytes(const std::string& path, std::span<const uint8_t> bytes)
{
    std::string error;
    if (Engine::DataFolder::WriteFileAtomic(path, bytes, &error)) return true;
    // The failure is logged here, so a caller that gets false need not report the reason again.
    Log::Error("[Serializer]: " + error);
    return false;
}

void Serializer::LogMissing(const std::string& path)
{
    Log::Warning("File at path : \"" + path + "\" does not exist.");
}

void Serializer::LogDamaged(const std::string& path, const std::string& error)
{
    Log::Error("[Serializer]: \"" + path + "\" is unreadable or damaged: " + error);
}

bool Serializer::FileExistsAtPDP(const std::string& fileName) { return FileExistsAtPath(PersistentDataPath() + fileName); }

bool Serializer::FileExistsAtPath(const std::string& absolutePath)
{
    std::error_code ec;
    // With the error code overload, a missing file or a failed lookup gives false and does not
    // throw. A folder of that name gives false too.
    return std::filesystem::is_regular_file(absolutePath, ec);
}

bool Serializer::FileExistsAtPath(const std::string& directoryPath, const std::string& fileName)
{
    return FileExistsAtPath(directoryPath + "/" + fileName);
}

void Serializer::DeleteFileAtPDP(const std::string& fileName) { DeleteFileAtPath(PersistentDataPath() + fileName); }

void Serializer::DeleteFileAtPath(const std::string& absolutePath)
{
    std::error_code ec;
    // Removing a file that does not exist sets no error, so deleting twice is silent and only real
    // failures are logged.
    std::filesystem::remove(absolutePath, ec);
    if (ec) Log::Error("[Serializer]: cannot delete \"" + absolutePath + "\": " + ec.message());
}

void Serializer::DeleteFileAtPath(const std::string& directoryPath, const std::string& fileName)
{
    DeleteFileAtPath(directoryPath + "/" + fileName);
}

std::optional<std::string> Serializer::LoadTextFileAtPath(const std::string& absolutePath)
{
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = ReadBytes(absolutePath, error);
    if (!bytes) {
        Log::Error("[Serializer]: " + error);
        return std::nullopt;
    }
    // The bytes are taken as they are: the encoding is not checked, and a byte order mark would
    // stay in the text.
    return std::string(bytes->begin(), bytes->end());
}

std::string Serializer::Encrypt(std::string_view clearText, std::string_view encryptionKey)
{
    std::u16string units = Internal::Utf8ToUtf16(clearText);
    std::vector<uint8_t> bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t unit : units) {
        // Each unit becomes two bytes, low byte first: "A" (0x0041) gives 41 00. Decrypt joins
        // them in the same order, so the two must change together.
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    CipherKey key(encryptionKey);
    return SaveCrypto::Base64Encode(SaveCrypto::Aes256CbcEncrypt(key.Key(), key.Iv(), bytes));
}

std::optional<std::string> Serializer::Decrypt(std::string_view cipherText, std::string_view encryptionKey)
{
    std::string base64(cipherText);
    // Base64 has '+' but no space, and form-style URL decoding turns '+' into a space; this undoes
    // it.
    for (char& c : base64)
        if (c == ' ') c = '+';
    // A non-empty length divisible by 4 means at least four characters, which the look at the last
    // two below relies on.
    if (base64.empty() || base64.size() % 4 != 0) {
        Log::Error("[Serializer]: cannot decrypt: the text is not Base64");
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> cipher = SaveCrypto::Base64DecodeBlock(base64);
    if (!cipher) {
        Log::Error("[Serializer]: cannot decrypt: the text is not Base64");
        return std::nullopt;
    }
    // The block decoder counts padding characters as data.
    size_t padding = base64.back() == '=' ? (base64[base64.size() - 2] == '=' ? 2 : 1) : 0;
    // Restores the true cipher length: 16 bytes are 24 characters ending in "==", which decode to
    // 18 bytes, and removing 2 gives 16 again, a whole AES block. The min keeps the unsigned
    // subtraction from wrapping.
    cipher->resize(cipher->size() - std::min(padding, cipher->size()));
    CipherKey key(encryptionKey);
    std::optional<std::vector<uint8_t>> clear = SaveCrypto::Aes256CbcDecrypt(key.Key(), key.Iv(), *cipher);
    // An odd number of bytes cannot be UTF-16 text, and the loop below reads them in pairs.
    if (!clear || clear->size() % 2 != 0) {
        Log::Error("[Serializer]: cannot decrypt: wrong password or damaged text");
        return std::nullopt;
    }
    std::u16string units(clear->size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>((*clear)[2 * i] | ((*clear)[2 * i + 1] << 8));
    return Internal::Utf16ToUtf8(units);
}

// --- GlobalSave -------------------------------------------------------------------------------------------

std::vector<uint8_t> SerializerTraits<GlobalSave>::EncodeBinary(const GlobalSave& save, std::string_view libraryName)
{
    return SaveFileFormat::Encode(save, libraryName);
}

std::optional<GlobalSave> SerializerTraits<GlobalSave>::DecodeBinary(std::span<const uint8_t> bytes, std::string* error)
{
    SaveFileFormat::DecodeResult result = SaveFileFormat::Decode(bytes);
    // The caller's error text is written only on rejection; after a success it keeps whatever it
    // held.
    if (!result.save && error) *error = result.error;
    return std::move(result.save);
}

// Does not flush, so the containers are written with the JSON texts of their last Flush, not with
// the present state of live objects.
std::string SerializerTraits<GlobalSave>::EncodeXml(const GlobalSave& save)
{
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\" encoding=\"utf-8\""));
    tinyxml2::XMLElement* root = document.NewElement("GlobalSave");
    root->SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    root->SetAttribute("xmlns:xsd", "http://www.w3.org/2001/XMLSchema");
    document.InsertEndChild(root);
    // Members that are none get no element, and DecodeXml then leaves them none.
    if (save.buildId) AddText(root, "buildId", *save.buildId);
    AddText(root, "levelId", std::to_string(save.levelId));
    if (save.saveObjects) AddContainers(root, "saveObjects", *save.saveObjects);
    AddContainers(root, "saveObjectsList", save.saveObjectsList.items);
    AddText(root, "gameTime", FloatText(save.gameTime));
    AddText(root, "lastExitTime", save.lastExitTime.ToRoundTripString());
    AddText(root, "lastFlushTime", FloatText(save.lastFlushTime));
    AddText(root, "Time", FloatText(save.Time()));
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // The text belongs to the printer, and the returned string copies it before the printer is
    // destroyed.
    return printer.CStr();
}

std::optional<GlobalSave> SerializerTraits<GlobalSave>::DecodeXml(std::span<const uint8_t> bytes, std::string* error)
{
    tinyxml2::XMLDocument document;
    // The size is passed because the bytes have no terminating null.
    if (document.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size()) != tinyxml2::XML_SUCCESS) {
        if (error) *error = std::string("not XML: ") + (document.ErrorStr() ? document.ErrorStr() : "");
        return std::nullopt;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || std::strcmp(root->Name(), "GlobalSave") != 0) {
        if (error) *error = "the root element is not <GlobalSave>";
        return std::nullopt;
    }
    XmlReader reader;
    // Starts from the defaults, which stay in place for scalar elements such as levelId when the
    // text lacks them.
    GlobalSave save;
    if (const char* buildId = reader.Text(root, "buildId")) save.buildId = buildId;
    reader.Read(root, "levelId", save.levelId);
    save.saveObjects = reader.Containers(root, "saveObjects");
    // Without this element the record keeps its default list.
    if (auto list = reader.Containers(root, "saveObjectsList")) save.saveObjectsList = SavedDataList::CopyOf(*list);
    reader.Read(root, "gameTime", save.gameTime);
    if (const char* exit = reader.Text(root, "lastExitTime")) {
        if (auto time = DateTime::ParseRoundTrip(exit))
            save.lastExitTime = *time;
        else
            reader.problem = "<lastExitTime> is not a date";
    }
    reader.Read(root, "lastFlushTime", save.lastFlushTime);
    // A missing <Time> sets the clock to 0.
    float time = 0.0f;
    reader.Read(root, "Time", time);
    save.SetTime(time);
    // One check after all the fields: a bad value anywhere, even inside a single container,
    // discards the record, so a half-read save is not returned.
    if (!reader.problem.empty()) {
        if (error) *error = reader.problem;
        return std::nullopt;
    }
    return save;
}

} // namespace Lumora
