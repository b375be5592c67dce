/*
 * Holds SaveFileFormat to the byte layout of fixture files from another runtime: their content
 * must be read correctly and, shared texts aside, written back byte for byte. Decode yields either
 * a save or an error text, so result.save has to be checked before it is dereferenced. Live
 * GlobalSave objects go through Init, GetSaveObject and Flush before Encode, to show that running
 * code arrives at the same bytes. The rejection tests damage copies of a good fixture and match
 * the error text. Files with empty slots come from PeerSave.
 */
#include "core/save/SaveFileFormat.h"

#include "core/save/SimpleSaveObjects.h"
#include "tests/core/save/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Lumora;
using Lumora::Testing::Fixture;
using Lumora::Testing::ProductSave;

namespace {

using Bytes = std::vector<uint8_t>;

// The exit time every fixture carries: 2026-12-23 07:20:53.1234567, local.
const DateTime FIXTURE_EXIT_TIME{0x08DF60C547514F07, DateTime::Kind::Local};

// Returns the offset of the first match. A missing pattern records a test failure but does not
// stop the test, and the result is then bytes.size().
size_t Find(const Bytes& bytes, const Bytes& pattern)
{
    auto it = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    EXPECT_NE(it, bytes.end()) << "pattern not in the fixture";
    return static_cast<size_t>(it - bytes.begin());
}

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::vector<int32_t> Hashes(const GlobalSave::ContainerArray& containers)
{
    std::vector<int32_t> hashes;
    for (const auto& c : containers)
        hashes.push_back(c->hash);
    return hashes;
}

} // namespace

TEST(SaveFileFormat, FixtureExitTimeIsTheDateTheGeneratorWrote)
{
    auto parsed = DateTime::ParseRoundTrip("2026-12-23T07:20:53.1234567");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->ticks, FIXTURE_EXIT_TIME.ticks);
    // The first 27 characters are the date, the T, the time and seven decimals. Anything after
    // them for a Local time is left out, because a UTC offset would depend on the machine.
    EXPECT_EQ(FIXTURE_EXIT_TIME.ToRoundTripString().substr(0, 27), "2026-12-23T07:20:53.1234567");
}

TEST(SaveFileFormat, ReadsTheFilesOfTheMonoFormatter)
{
    struct Case
    {
        const char* file;
        std::function<void(const GlobalSave&)> check;
    };
    const Case CASES[] = {
        {"empty.save",
         [](const GlobalSave& s) {
             ASSERT_TRUE(s.saveObjects);
             EXPECT_TRUE(s.saveObjects->empty());
             EXPECT_EQ(s.saveObjectsList.capacity, 0);
             EXPECT_FALSE(s.buildId);
         }},
        {"level_index.save",
         [](const GlobalSave& s) {
             ASSERT_TRUE(s.saveObjects);
             ASSERT_EQ(s.saveObjects->size(), 1u);
             const SavedDataContainer& c = *s.saveObjects->front();
             EXPECT_EQ(c.hash, -2082467077);
             EXPECT_EQ(c.json, "{\"value\":0}");
             EXPECT_TRUE(c.Restored());
             EXPECT_EQ(s.saveObjectsList.items.size(), 1u);
             // Capacity is the length of the list's backing array, not the item count: one
             // container in four slots leaves three empty ones that must be written again.
             EXPECT_EQ(s.saveObjectsList.capacity, 4);
             EXPECT_EQ(s.saveObjectsList.version, 1);
             EXPECT_EQ(s.lastExitTime, FIXTURE_EXIT_TIME);
             EXPECT_EQ(s.levelId, 0);
         }},
        {"played.save",
         [](const GlobalSave& s) {
             EXPECT_EQ(s.buildId, "build 1.4.2 \xC3\xA9\xE4\xB8\xAD");
             EXPECT_EQ(s.levelId, 12);
             EXPECT_EQ(s.gameTime, 1000.5f);
             EXPECT_EQ(s.lastFlushTime, 312.75f);
             EXPECT_EQ(s.Time(), 420.25f);
             ASSERT_TRUE(s.saveObjects);
             EXPECT_EQ(Hashes(*s.saveObjects),
                       (std::vector<int32_t>{SaveKeyHash("level_index"), SaveKeyHash("currency:0"),
                                             SaveKeyHash("Store Product:gun_2"), SaveKeyHash("Store Type: Gun"),
                                             SaveKeyHash("Store Type: Hat")}));
             EXPECT_FALSE((*s.saveObjects)[1]->Restored());
             EXPECT_EQ((*s.saveObjects)[1]->json, "{\"amount\":1250}");
             // The array and the list hold the very same containers.
             ASSERT_EQ(s.saveObjectsList.items.size(), 5u);
             // These are pointers, so equality here means the same object and not merely equal
             // contents.
             for (size_t i = 0; i < 5; ++i)
                 EXPECT_EQ(s.saveObjectsList.items[i], (*s.saveObjects)[i]) << "entry " << i;
             EXPECT_EQ(s.saveObjectsList.capacity, 8);
             // Three and not five: as AReloadedAndGrownSaveIsTheMonoOne shows, two of the
             // containers were loaded and three were added afterwards.
             EXPECT_EQ(s.saveObjectsList.version, 3);
         }},
        {"shared_string.save",
         [](const GlobalSave& s) {
             // An empty text has to be read as a value, unlike buildId in empty.save, which has
             // none.
             EXPECT_EQ(s.buildId, "");
             ASSERT_EQ(s.saveObjects->size(), 2u);
             EXPECT_EQ((*s.saveObjects)[0]->json, "{\"value\":3}");
             EXPECT_EQ((*s.saveObjects)[1]->json, "{\"value\":3}");
         }},
        {"null_json.save",
         [](const GlobalSave& s) {
             ASSERT_EQ(s.saveObjects->size(), 1u);
             EXPECT_FALSE(s.saveObjects->front()->json);
         }},
        {"wide_list.save",
         [](const GlobalSave& s) {
             // One item in 300 slots leaves a run of 299 empty ones, too many for a one-byte
             // count, so this file covers the record with a 32-bit count.
             EXPECT_EQ(s.saveObjectsList.capacity, 300);
             EXPECT_EQ(s.saveObjectsList.items.size(), 1u);
         }},
        {"many.save",
         [](const GlobalSave& s) {
             ASSERT_EQ(s.saveObjects->size(), 40u);
             EXPECT_EQ((*s.saveObjects)[39]->hash, SaveKeyHash("key_39"));
             EXPECT_EQ((*s.saveObjects)[39]->json, "{\"value\":39}");
             EXPECT_TRUE((*s.saveObjects)[39]->Restored());
             EXPECT_FALSE((*s.saveObjects)[38]->Restored());
         }},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.file);
        SaveFileFormat::DecodeResult result = SaveFileFormat::Decode(Fixture(c.file));
        ASSERT_TRUE(result.save) << result.error;
        c.check(*result.save);
    }
}

TEST(SaveFileFormat, WritesTheSameBytesAsTheMonoFormatter)
{
    // Everything but shared texts: the formatter shares one text object between two members, which our
    // separate snapshots never are.
    for (const char* file : {"empty.save", "level_index.save", "played.save", "null_json.save", "wide_list.save",
                             "many.save"}) {
        Bytes original = Fixture(file);
        SaveFileFormat::DecodeResult result = SaveFileFormat::Decode(original);
        ASSERT_TRUE(result.save) << file << ": " << result.error;
        EXPECT_EQ(SaveFileFormat::Encode(*result.save), original) << file;
    }
    SaveFileFormat::DecodeResult shared = SaveFileFormat::Decode(Fixture("shared_string.save"));
    ASSERT_TRUE(shared.save);
    SaveFileFormat::DecodeResult again = SaveFileFormat::Decode(SaveFileFormat::Encode(*shared.save));
    ASSERT_TRUE(again.save) << again.error;
    EXPECT_EQ((*again.save->saveObjects)[1]->json, "{\"value\":3}");
}

TEST(SaveFileFormat, TheGamesFirstSaveIsTheMonoFirstSave)
{
    GlobalSave save;
    save.Init(0.0f);
    save.GetSaveObject<SimpleIntSave>("level_index");
    save.Flush();
    save.lastExitTime = FIXTURE_EXIT_TIME;
    EXPECT_EQ(SaveFileFormat::Encode(save), Fixture("level_index.save"));
}

TEST(SaveFileFormat, AReloadedAndGrownSaveIsTheMonoOne)
{
    // Two containers read from an earlier file, one of them asked for again, three new ones.
    GlobalSave save;
    auto level = std::make_shared<SavedDataContainer>();
    level->hash = SaveKeyHash("level_index");
    level->json = "{\"value\":7}";
    auto money = std::make_shared<SavedDataContainer>();
    money->hash = SaveKeyHash("currency:0");
    money->json = "{\"amount\":1250}";
    save.saveObjects = GlobalSave::ContainerArray{level, money};
    save.Init(312.75f);

    // The stored text gives 7 here, not the default of 0. currency:0 is not asked for in this
    // test, and played.save accordingly has it unrestored with its text unchanged.
    EXPECT_EQ(save.GetSaveObject<SimpleIntSave>("level_index")->Value(), 7);
    auto product = save.GetSaveObject<ProductSave>("Store Product:gun_2");
    product->isUnlocked = true;
    product->rewardedVideoWatchedAmount = 2;
    save.GetSaveObject<SimpleStringSave>("Store Type: Gun")->SetValue("gun_2");
    // Asking for a key is enough to add a container, even if no value is set. The order of first
    // requests is the order of the entries, so these calls cannot be swapped.
    save.GetSaveObject<SimpleStringSave>("Store Type: Hat");
    save.Flush();

    save.buildId = "build 1.4.2 \xC3\xA9\xE4\xB8\xAD";
    save.levelId = 12;
    save.gameTime = 1000.5f;
    save.SetTime(420.25f);
    save.lastExitTime = FIXTURE_EXIT_TIME;
    EXPECT_EQ(SaveFileFormat::Encode(save), Fixture("played.save"));
}

TEST(SaveFileFormat, LibraryNameIsASetting)
{
    GlobalSave save;
    save.Init(0.0f);
    save.GetSaveObject<SimpleIntSave>("level_index");
    save.Flush();
    Bytes bytes = SaveFileFormat::Encode(save, "Sudsfire.Core, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null");
    const Bytes name = Text("Sudsfire.Core, Version=2.0.0.0");
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), name.begin(), name.end()), bytes.end());
    SaveFileFormat::DecodeResult result = SaveFileFormat::Decode(bytes);
    // Decode is not told the name, so a file with a different library has to be accepted as it is.
    ASSERT_TRUE(result.save) << result.error;
    EXPECT_EQ(result.save->saveObjects->front()->json, "{\"value\":0}");
}

TEST(SaveFileFormat, RejectsEveryTruncation)
{
    for (const char* file : {"level_index.save", "played.save", "shared_string.save"}) {
        Bytes bytes = Fixture(file);
        // Every shorter length is tried, from no bytes up to a file that lacks just its last byte,
        // so a cut inside any record must end in an error that gives its position.
        for (size_t size = 0; size < bytes.size(); ++size) {
            SaveFileFormat::DecodeResult result = SaveFileFormat::Decode(std::span(bytes.data(), size));
            EXPECT_FALSE(result.save) << file << " cut at " << size;
            EXPECT_NE(result.error.find("at byte"), std::string::npos) << result.error;
        }
    }
}

TEST(SaveFileFormat, RejectsDamagedData)
{
    const Bytes original = Fixture("level_index.save");
    // Offsets found by content, so that a regenerated fixture still lines up.
    const size_t rootValues = Find(original, {0x0A, 0, 0, 0, 0, 0x09, 3, 0, 0, 0});
    const size_t saveObjectsRecord = Find(original, {0x07, 3, 0, 0, 0, 0x00, 1, 0, 0, 0});
    // Ten bytes come before the array length: one for the record type, four for the id, one for
    // the array kind and four for the rank.
    const size_t itemsLength = Find(original, {0x07, 6, 0, 0, 0, 0x00, 1, 0, 0, 0}) + 10;
    const size_t containerRecord = Find(original, {0x05, 5, 0, 0, 0});
    // Find stops at the first reference to object 5, which is the entry in saveObjects; the list's
    // array refers to it again later.
    const size_t firstEntry = Find(original, {0x09, 5, 0, 0, 0});
    // The pattern covers four of the eight member type bytes. Skipping all eight leads to the
    // extra type information, which begins with levelId's.
    const size_t levelIdType = Find(original, {0x01, 0x00, 0x04, 0x03}) + 8;
    // The text {"value":0} is 11 bytes long and the Restored flag is the byte right after it.
    const size_t restoredValue = Find(original, Text("{\"value\":0}")) + 11;

    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* reason;
    };
    // Bytes 0 to 16 are the header, with the major version at 9. The library record follows with a
    // type byte and a four-byte id, which puts the length of its name at 0x16. The last three
    // bytes of the file are 0x0D, a count of 3 and the end marker, so raising the count to 4 makes
    // five entries for four slots.
    const Case CASES[] = {
        {"wrong header", [](Bytes& b) { b[0] = 0x01; }, "does not begin with a serialization header"},
        {"newer version", [](Bytes& b) { b[9] = 2; }, "unsupported format version 2.0"},
        {"unknown record", [&](Bytes& b) { b[saveObjectsRecord] = 0x63; }, "unknown record type 99"},
        {"record of another graph", [&](Bytes& b) { b[saveObjectsRecord] = 0x10; }, "ArraySingleObject record"},
        {"huge text length",
         [](Bytes& b) {
             // Seven bits count from each byte, lowest first: FF FF FF FF 07 is 2147483647, a
             // valid length that this file is far too short for.
             b[0x16] = 0xFF;
             b.insert(b.begin() + 0x17, {0xFF, 0xFF, 0xFF, 0x07});
         },
         "runs past the end of the data"},
        {"length prefix over 32 bits",
         [](Bytes& b) {
             // The same four bytes ending in 7F need 35 bits, so the prefix cannot be held in 32.
             b[0x16] = 0xFF;
             b.insert(b.begin() + 0x17, {0xFF, 0xFF, 0xFF, 0x7F});
         },
         "is out of range"},
        {"negative array length", [&](Bytes& b) { b[itemsLength + 3] = 0x80; }, "is negative"},
        {"run of nones longer than the array", [&](Bytes& b) { b[b.size() - 2] = 0x04; }, "does not fit the array"},
        {"reference to an undefined object", [&](Bytes& b) { b[firstEntry + 1] = 99; }, "object 99, which is not defined"},
        {"reference cycle: the array is the record itself", [&](Bytes& b) { b[rootValues + 6] = 1; },
         "saveObjects refers to object 1, which is not an array"},
        {"object defined twice", [&](Bytes& b) { b[containerRecord + 1] = 3; }, "object id 3 is defined twice"},
        {"unknown class", [](Bytes& b) { b[Find(b, Text("Lumora.GlobalSave")) + 16] = 'f'; },
         "unexpected class \"Lumora.GlobalSavf\""},
        {"unknown member", [](Bytes& b) { b[Find(b, Text("levelId")) + 6] = 'x'; }, "unexpected member \"levelIx\""},
        {"member of another type", [&](Bytes& b) { b[levelIdType] = 9; }, "member \"levelId\" has an unexpected type"},
        {"bool that is neither", [&](Bytes& b) { b[restoredValue] = 2; }, "neither 0 nor 1"},
        {"data after the end", [](Bytes& b) { b.push_back(0); }, "1 bytes of data after the end of the message"},
        {"empty file", [](Bytes& b) { b.clear(); }, "unexpected end of data"},
    };
    for (const Case& c : CASES) {
        Bytes bytes = original;
        c.damage(bytes);
        SaveFileFormat::DecodeResult result = SaveFileFormat::Decode(bytes);
        EXPECT_FALSE(result.save) << c.what;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << c.what << ": " << result.error;
    }
}

TEST(SaveFileFormat, RejectsOverDeepNesting)
{
    const Bytes original = Fixture("level_index.save");
    const size_t rootValues = Find(original, {0x0A, 0, 0, 0, 0, 0x09, 3, 0, 0, 0});
    // buildId, levelId, then saveObjects as arrays written inside arrays, far deeper than any real file.
    Bytes bytes(original.begin(), original.begin() + static_cast<long>(rootValues) + 5);
    // Each of the 300 arrays has length 1, and its single entry is the next array written in
    // place. Ids start at 100 to stay clear of those already used and need two bytes from 256 on.
    for (int32_t id = 100; id < 400; ++id) {
        Bytes array = {0x07, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 0, 0, 0x00, 1, 0, 0, 0, 1, 0, 0, 0, 0x04};
        array.push_back(static_cast<uint8_t>(25));
        bytes.insert(bytes.end(), array.begin(), array.end());
        Bytes name = Text("Lumora.SavedDataContainer");
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.insert(bytes.end(), {2, 0, 0, 0});
    }
    SaveFileFormat::DecodeResult result = SaveFileFormat::Decode(bytes);
    EXPECT_FALSE(result.save);
    EXPECT_NE(result.error.find("nested deeper than 16"), std::string::npos) << result.error;
}

TEST(SaveFileFormat, AHugeListArrayCostsNothing)
{
    // A list whose backing array claims two billion entries, nearly all of them one run of nones.
    Bytes bytes = Fixture("level_index.save");
    const size_t itemsLength = Find(bytes, {0x07, 6, 0, 0, 0, 0x00, 1, 0, 0, 0}) + 10;
    bytes[itemsLength] = 0xFF, bytes[itemsLength + 1] = 0xFF, bytes[itemsLength + 2] = 0xFF, bytes[itemsLength + 3] = 0x7F;
    const size_t run = Find(bytes, {0x0D, 0x03, 0x0B});
    bytes.erase(bytes.begin() + static_cast<long>(run), bytes.begin() + static_cast<long>(run) + 2);
    // One real entry and a run of 0x7FFFFFFE make up the 0x7FFFFFFF slots. The two bytes of the
    // short run are replaced, because its one-byte count cannot go beyond 255.
    bytes.insert(bytes.begin() + static_cast<long>(run), {0x0E, 0xFE, 0xFF, 0xFF, 0x7F});

    SaveFileFormat::DecodeResult result = SaveFileFormat::Decode(bytes);
    ASSERT_TRUE(result.save) << result.error;
    EXPECT_EQ(result.save->saveObjectsList.capacity, 2147483647);
    // The run must be rebuilt from the capacity and the item count, as a list with two billion
    // null pointers would take many gigabytes.
    EXPECT_EQ(SaveFileFormat::Encode(*result.save), bytes);
}

using Lumora::Testing::PeerSave;

namespace {

std::vector<int32_t> NonEmpty(const std::vector<int32_t>& slots)
{
    std::vector<int32_t> hashes;
    for (int32_t hash : slots)
        if (hash != PeerSave::NONE) hashes.push_back(hash);
    return hashes;
}

} // namespace

TEST(SaveFileFormat, EmptySlotsInTheContainerListsAreSkippedAndNeverWrittenBack)
{
    constexpr int32_t GAP = PeerSave::NONE;
    std::vector<int32_t> many(300, GAP);
    // This leaves 298 empty slots between the two containers, past the 255 that a one-byte count
    // can express.
    many[0] = 7, many[299] = 8;
    struct Case
    {
        const char* what;
        std::vector<int32_t> saveObjects;
        std::vector<int32_t> listItems;
        int32_t capacity;
    };
    const Case CASES[] = {
        {"an empty slot between two containers", {11, GAP, 12}, {11, GAP, 12}, 4},
        {"leading and trailing empty slots", {GAP, 11, 12, GAP}, {GAP, 11, 12, GAP}, 8},
        {"a run of empty slots",
         {11, GAP, GAP, GAP, GAP, GAP, 12, 13},
         {11, GAP, GAP, GAP, GAP, GAP, 12, 13},
         8},
        {"a run longer than 255", many, many, 512},
        {"only empty slots", {GAP, GAP}, {GAP, GAP}, 4},
        {"empty slots in the list only", {11, 12}, {11, GAP, 12}, 4},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        PeerSave peer;
        peer.saveObjects = c.saveObjects;
        peer.listItems = c.listItems;
        peer.listCapacity = c.capacity;
        peer.listVersion = 5;
        peer.exitTime = FIXTURE_EXIT_TIME.ToBinaryRaw();
        SaveFileFormat::DecodeResult read = SaveFileFormat::Decode(peer.Build());
        ASSERT_TRUE(read.save) << read.error;

        // Every container that is there, in order, and the same objects in the array and the list.
        const GlobalSave& save = *read.save;
        ASSERT_TRUE(save.saveObjects);
        EXPECT_EQ(Hashes(*save.saveObjects), NonEmpty(c.saveObjects));
        EXPECT_EQ(Hashes(save.saveObjectsList.items), NonEmpty(c.listItems));
        // The text names its own hash, so a container joined to another one's record would show up
        // here.
        for (const auto& container : save.saveObjectsList.items)
            EXPECT_EQ(container->json, "{\"value\":" + std::to_string(container->hash) + "}");
        // With only empty slots both lists end up empty, and front() must not be called on them.
        if (!save.saveObjects->empty() && !save.saveObjectsList.items.empty()) {
            EXPECT_EQ(save.saveObjects->front(), save.saveObjectsList.items.front());
        }
        // Capacity survives although slots are dropped: {GAP, 11, 12, GAP} in 8 slots becomes two
        // items and a capacity of 8, so six empty slots follow them when written.
        EXPECT_EQ(save.saveObjectsList.capacity, c.capacity);
        EXPECT_EQ(save.saveObjectsList.version, 5);
        EXPECT_EQ(save.levelId, 4);

        // Written back, it is the graph of the same lists without their empty slots.
        PeerSave clean = peer;
        clean.saveObjects = NonEmpty(c.saveObjects);
        clean.listItems = NonEmpty(c.listItems);
        const Bytes written = SaveFileFormat::Encode(save);
        SaveFileFormat::DecodeResult again = SaveFileFormat::Decode(written);
        ASSERT_TRUE(again.save) << again.error;
        EXPECT_EQ(Hashes(*again.save->saveObjects), NonEmpty(c.saveObjects));
        // Both sides go through Encode, so the comparison does not depend on how Build numbers its
        // objects.
        EXPECT_EQ(written, SaveFileFormat::Encode(*SaveFileFormat::Decode(clean.Build()).save));
    }
}

TEST(SaveFileFormat, EmptySlotsInTheLiveRecordAreNotWritten)
{
    // Code that left an empty slot in the live record must not produce a file with one.
    GlobalSave withGaps;
    withGaps.Init(0.0f);
    withGaps.GetSaveObject<SimpleIntSave>("level_index");
    // The nulls are put straight into items, which leaves the list's version and capacity as they
    // were; the fixture expects 1 and 4.
    withGaps.saveObjectsList.items.insert(withGaps.saveObjectsList.items.begin(), nullptr);
    withGaps.saveObjectsList.items.push_back(nullptr);
    withGaps.Flush();
    withGaps.lastExitTime = FIXTURE_EXIT_TIME;
    EXPECT_EQ(SaveFileFormat::Encode(withGaps), Fixture("level_index.save"));
}
