/*
 * Checks that a save record comes back unchanged from binary and XML files, that a deep copy is
 * independent, and that text encryption can be reversed. The file tests share a fixture folder
 * below the persistent data path, so one file can be reached by full path or through the PDP
 * calls. Sample builds the record to write and ExpectSameRecord compares it with what was read.
 * Failures are checked through the returned value and, where a message is due, through a
 * LogCapture that has to exist before the call under test.
 */
#include "core/save/Serializer.h"

#include "core/save/SimpleSaveObjects.h"
#include "engine/base/Log.h"
#include "tests/core/save/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Lumora;
using Engine::LogCapture;
using Engine::LogLevel;

namespace {

class SerializerFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests that use PDP calls must start their names with "serializer-test/", or their files
        // land outside this folder and TearDown leaves them behind.
        folder = Serializer::PersistentDataPath() + "serializer-test";
        // Clears what an aborted run may have left, since TearDown did not get to it.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The values are chosen to strain the formats: XML markup and quotes in a string, and a float
    // that has no exact binary form. Flush comes last so that the values and the time set before
    // it are part of the record.
    static GlobalSave Sample()
    {
        GlobalSave save;
        save.Init(5.0f);
        save.GetSaveObject<SimpleIntSave>("level_index")->SetValue(4);
        save.GetSaveObject<SimpleStringSave>("Store Type: Gun")->SetValue("gun <&> \"2\"");
        save.GetSaveObject<SimpleFloatSave>("volume")->SetValue(0.1f);
        save.buildId = "b";
        save.levelId = 9;
        save.SetTime(7.5f);
        save.Flush();
        return save;
    }

    // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
    // statement. The two ASSERTs protect the loop from a null array and from indexing past the
    // shorter one. Floats are compared exactly, because neither format may round them.
    static void ExpectSameRecord(const GlobalSave& a, const GlobalSave& b)
    {
        EXPECT_EQ(a.buildId, b.buildId);
        EXPECT_EQ(a.levelId, b.levelId);
        EXPECT_EQ(a.gameTime, b.gameTime);
        EXPECT_EQ(a.lastFlushTime, b.lastFlushTime);
        EXPECT_EQ(a.Time(), b.Time());
        EXPECT_EQ(a.lastExitTime.ticks, b.lastExitTime.ticks);
        ASSERT_TRUE(a.saveObjects && b.saveObjects);
        ASSERT_EQ(a.saveObjects->size(), b.saveObjects->size());
        for (size_t i = 0; i < a.saveObjects->size(); ++i) {
            EXPECT_EQ((*a.saveObjects)[i]->hash, (*b.saveObjects)[i]->hash);
            EXPECT_EQ((*a.saveObjects)[i]->json, (*b.saveObjects)[i]->json);
            EXPECT_EQ((*a.saveObjects)[i]->Restored(), (*b.saveObjects)[i]->Restored());
        }
    }

    std::string folder;
};

} // namespace

TEST_F(SerializerFiles, BinaryAndXmlFilesRoundTrip)
{
    GlobalSave original = Sample();
    // Both passes write the same file, so the second replaces the first. XML has to stay last, as
    // the text checks after the loop read that file.
    for (Serializer::SerializeType type : {Serializer::SerializeType::Binary, Serializer::SerializeType::Xml}) {
        SCOPED_TRACE(static_cast<int>(type));
        ASSERT_TRUE(Serializer::SerializeToPath(original, folder, "record", type));
        EXPECT_TRUE(Serializer::FileExistsAtPath(folder, "record"));
        GlobalSave read = Serializer::DesirializeFromPath<GlobalSave>(folder, "record", type);
        ExpectSameRecord(original, read);
    }
    std::optional<std::string> xml = Serializer::LoadTextFileAtPath(folder + "/record");
    ASSERT_TRUE(xml);
    EXPECT_NE(xml->find("<levelId>9</levelId>"), std::string::npos) << *xml;
    // Two layers of escaping meet here. JSON turns the inner quotes into \" first, then XML turns
    // < & > into entities and leaves the quotes alone.
    EXPECT_NE(xml->find("<json>{\"value\":\"gun &lt;&amp;&gt; \\\"2\\\"\"}</json>"), std::string::npos) << *xml;
    // Widened to double, 0.1f would print as 0.10000000149011612; the text has to be the short
    // form.
    EXPECT_NE(xml->find("{\"value\":0.1}"), std::string::npos) << *xml;
}

TEST_F(SerializerFiles, PdpOperationsUseTheDataFolder)
{
    GlobalSave original = Sample();
    ASSERT_TRUE(Serializer::SerializeToPDP(original, "serializer-test/pdp", Serializer::SerializeType::Binary));
    EXPECT_TRUE(Serializer::FileExistsAtPDP("serializer-test/pdp"));
    // Finding the file by its full path shows that the PDP name is taken relative to the
    // persistent data path.
    EXPECT_TRUE(Serializer::FileExistsAtPath(folder + "/pdp"));
    ExpectSameRecord(original, Serializer::DeserializeFromPDP<GlobalSave>("serializer-test/pdp",
                                                                          Serializer::SerializeType::Binary));
    Serializer::DeleteFileAtPDP("serializer-test/pdp");
    EXPECT_FALSE(Serializer::FileExistsAtPDP("serializer-test/pdp"));
}

TEST_F(SerializerFiles, MissingAndDamagedFilesGiveADefaultRecord)
{
    LogCapture log;
    const std::string missing = folder + "/missing";
    GlobalSave read = Serializer::BinaryDeserializeFromPath<GlobalSave>(missing, true);
    // An unset saveObjects is what tells a default record from a loaded one.
    EXPECT_FALSE(read.saveObjects);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "File at path : \"" + missing + "\" does not exist."));

    // Without this the warning from the first call would still be in the log and the check for an
    // empty log would fail.
    log.Clear();
    Serializer::BinaryDeserializeFromPath<GlobalSave>(missing, false);
    EXPECT_TRUE(log.entries().empty());

    ASSERT_TRUE(Engine::DataFolder::WriteFileAtomic(folder + "/damaged", std::string_view("not a save")));
    // The false flag silences the message for a missing file, but a file that exists and cannot be
    // decoded is still logged as an error.
    read = Serializer::BinaryDeserializeFromPath<GlobalSave>(folder + "/damaged", false);
    EXPECT_FALSE(read.saveObjects);
    EXPECT_TRUE(log.ContainsFragment("does not begin with a serialization header"));
    EXPECT_EQ(log.entries().back().level, LogLevel::Error);
}

TEST_F(SerializerFiles, AnUnknownSerializationTypeFallsBackToBinary)
{
    LogCapture log;
    GlobalSave original = Sample();
    // The value 7 matches no format. The call still succeeds, and reading the file as binary below
    // proves which format was written.
    ASSERT_TRUE(Serializer::SerializeToPDP(original, "serializer-test/odd", static_cast<Serializer::SerializeType>(7)));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Serialization type is not found."));
    ExpectSameRecord(original, Serializer::BinaryDeserializeFromPath<GlobalSave>(folder + "/odd"));
}

TEST(Serializer, DeepCopySharesNothing)
{
    GlobalSave save;
    save.Init(0.0f);
    save.GetSaveObject<SimpleIntSave>("level_index")->SetValue(3);
    save.Flush();
    GlobalSave copy = Serializer::CreateDeepCopy(save);
    ASSERT_TRUE(copy.saveObjects);
    ASSERT_EQ(copy.saveObjects->size(), 1u);
    // Compares pointers: the copy must own a container of its own, or a change to one record would
    // show up in the other.
    EXPECT_NE(copy.saveObjects->front(), save.saveObjects->front());
    EXPECT_EQ(copy.saveObjects->front()->json, "{\"value\":3}");
    // The copy's array and list still share their containers, as the original's do.
    EXPECT_EQ(copy.saveObjects->front(), copy.saveObjectsList.items.front());
    // The copied container holds the value as json, without the live save object that the original
    // has.
    EXPECT_FALSE(copy.saveObjects->front()->SaveObject());
}

TEST(Serializer, EncryptMatchesTheMonoRuntimeAndDecryptReverses)
{
    // Known answers from tools/nrbf-fixtures (Mono's key derivation and AES with the same salt).
    struct Case
    {
        const char* clear;
        const char* password;
        const char* cipher;
    };
    const Case CASES[] = {
        {"Hello, w\xC3\xB6rld \xF0\x9F\x98\x80", "correct horse", "7p8n5mzzfgr1QpEqagVKq045x3mGqf38qpfI6OY0A64="},
        {"", "pw", "yTXJ2zEes8h3IBM0BjWZzw=="},
    };
    for (const Case& c : CASES) {
        EXPECT_EQ(Serializer::Encrypt(c.clear, c.password), c.cipher) << c.clear;
        EXPECT_EQ(Serializer::Decrypt(c.cipher, c.password), c.clear) << c.clear;
    }
    // A Base64 text that went through a URL has spaces for its plus signs.
    std::string clear, cipher;
    // Not every cipher text contains a plus sign, so numbered texts are tried until one does, at
    // most 1000 of them. Assigning clear inside the call keeps it paired with the cipher the loop
    // stops on.
    for (int i = 0; cipher.find('+') == std::string::npos && i < 1000; ++i)
        cipher = Serializer::Encrypt(clear = "text " + std::to_string(i), "k");
    ASSERT_NE(cipher.find('+'), std::string::npos);
    std::string spaced = cipher;
    for (char& ch : spaced)
        if (ch == '+') ch = ' ';
    EXPECT_EQ(Serializer::Decrypt(spaced, "k"), clear);
}

TEST(Serializer, DecryptRejectsBadInput)
{
    LogCapture log;
    for (const char* bad : {"", "abc", "!!!!", "yTXJ2zEes8h3IBM0BjWZzw=="}) {
        EXPECT_FALSE(Serializer::Decrypt(bad, "wrong password")) << bad;
    }
    // Four inputs are refused but three log this message: the last one is valid Base64 and fails
    // later, because of the password.
    EXPECT_EQ(log.Count("[Serializer]: cannot decrypt: the text is not Base64"), 3);
}

TEST(Serializer, SaltIsASetting)
{
    // The salt is shared by the whole process. It is put back before the test ends, or the known
    // answers in the encryption test would no longer match if that test ran later.
    auto saved = Serializer::encryptionSalt;
    std::string withDefault = Serializer::Encrypt("text", "pw");
    Serializer::encryptionSalt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    std::string withOther = Serializer::Encrypt("text", "pw");
    // Has to run while the second salt is still set: Decrypt is given no salt and uses the current
    // setting.
    EXPECT_EQ(Serializer::Decrypt(withOther, "pw"), "text");
    Serializer::encryptionSalt = saved;
    EXPECT_NE(withDefault, withOther);
}
