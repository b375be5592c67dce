/*
 * Checks the JSON text that save objects are stored as, through ToSaveJson and FromSaveJson. Both
 * walk the object's Fields, so one local class with a member of each kind serves writing, partial
 * reading and the rejection of bad input alike.
 */
#include "core/save/ISaveObject.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Lumora;

namespace {

// A save object with one field of every kind.
class Everything : public ISaveObject
{
public:
    int32_t count = 1;
    int64_t big = 2;
    float ratio = 0.5f;
    double precise = 0.25;
    bool flag = false;
    std::string name = "n";
    std::optional<std::string> maybe;

    void Flush() override {}
    // The names are the JSON keys, and the order of the calls is the order of the members in the
    // text.
    void Fields(SaveFields& f) override
    {
        f("count", count);
        f("big", big);
        f("ratio", ratio);
        f("precise", precise);
        f("flag", flag);
        f("name", name);
        f("maybe", maybe);
    }
};

} // namespace

TEST(SaveJson, SnapshotsAreCompactWithMembersInFieldOrder)
{
    Everything e;
    EXPECT_EQ(ToSaveJson(e),
              "{\"count\":1,\"big\":2,\"ratio\":0.5,\"precise\":0.25,\"flag\":false,\"name\":\"n\",\"maybe\":null}");
    e.count = -2147483647 - 1;
    // 2^53 + 1 has no exact double, so it comes out right only if it is not turned into one on the
    // way.
    e.big = 9007199254740993;
    e.ratio = 0.1f;
    // JSON has no infinity, so null is written.
    e.precise = std::numeric_limits<double>::infinity();
    e.flag = true;
    e.name = "a\"b\\c\n\x01 caf\xC3\xA9";
    // 0xFF cannot occur in UTF-8; it is replaced by U+FFFD, the bytes EF BF BD.
    e.maybe = std::string("bad \xFF byte");
    EXPECT_EQ(ToSaveJson(e), "{\"count\":-2147483648,\"big\":9007199254740993,\"ratio\":0.1,\"precise\":null,"
                             "\"flag\":true,\"name\":\"a\\\"b\\\\c\\n\\u0001 caf\xC3\xA9\","
                             "\"maybe\":\"bad \xEF\xBF\xBD byte\"}");
}

TEST(SaveJson, ReadingOverwritesOnlyTheMembersPresent)
{
    Everything e;
    // The key "unknown" matches no field and is skipped without making the read fail.
    EXPECT_TRUE(FromSaveJson(e, "{\"count\":7,\"maybe\":\"x\",\"unknown\":[1]}"));
    EXPECT_EQ(e.count, 7);
    EXPECT_EQ(e.maybe, "x");
    EXPECT_EQ(e.big, 2);
    EXPECT_EQ(e.name, "n");

    Everything round;
    e.ratio = 0.1f;
    e.big = -5;
    ASSERT_TRUE(FromSaveJson(round, ToSaveJson(e)));
    EXPECT_EQ(ToSaveJson(round), ToSaveJson(e));
}

TEST(SaveJson, BadSnapshotsSayWhyAndKeepTheRest)
{
    struct Case
    {
        const char* json;
        const char* reason;
    };
    // 4294967296 is 2^32, which would become 0 if it were cut to 32 bits.
    const Case CASES[] = {
        {"{\"count\":\"seven\",\"flag\":true}", "member \"count\" is not a 32-bit integer"},
        {"{\"count\":4294967296,\"flag\":true}", "member \"count\" is not a 32-bit integer"},
        {"{\"count\":1.5,\"flag\":true}", "member \"count\" is not a 32-bit integer"},
        {"{\"flag\":1}", "member \"flag\" is not true or false"},
        {"{\"name\":5,\"flag\":true}", "member \"name\" is not a text"},
        {"{\"count\":", "not a JSON object"},
        {"[1,2]", "not a JSON object"},
        {"", "not a JSON object"},
    };
    for (const Case& c : CASES) {
        Everything e;
        std::string error;
        EXPECT_FALSE(FromSaveJson(e, c.json, &error)) << c.json;
        EXPECT_EQ(error, c.reason) << c.json;
        // A refused member keeps the value it had.
        EXPECT_EQ(e.count, 1) << c.json;
    }
    // The members that are fine are still read.
    Everything e;
    FromSaveJson(e, "{\"count\":\"seven\",\"flag\":true}");
    EXPECT_TRUE(e.flag);
}
