#include "core/save/SaveKeyHash.h"

#include <gtest/gtest.h>

#include <string>

using Lumora::SaveKeyHash;

TEST(SaveKeyHash, MatchesTheReferenceValues)
{
    struct Case
    {
        std::string key;
        int32_t hash;
    };
    const Case CASES[] = {
        {"", 371857150},
        {"a", 372029373},
        {"abc", 1099313834},
        {"level_index", -2082467077},
        {"currency:0", -1172237503},
        {"Store Type: Gun", -1554492451},
        // Non-ASCII text hashes its UTF-16 units: one unit for é, a surrogate pair for the emoji.
        {"caf\xC3\xA9", -1758328799},
        {"\xF0\x9F\x98\x80x", 1131360249},
    };
    for (const Case& c : CASES)
        EXPECT_EQ(SaveKeyHash(c.key), c.hash) << "key \"" << c.key << "\"";
}

TEST(SaveKeyHash, StopsAtAUnitOfValueZero)
{
    struct Case
    {
        std::string withZero;
        std::string before;
    };
    const Case CASES[] = {
        {std::string("ab\0cd", 5), "ab"},   // zero as the first unit of a pair
        {std::string("abc\0d", 5), "abc"},  // zero as the second unit of a pair
        {std::string("a\0", 2), "a"},
        {std::string("\0abc", 4), ""},
    };
    for (const Case& c : CASES)
        EXPECT_EQ(SaveKeyHash(c.withZero), SaveKeyHash(c.before)) << "before \"" << c.before << "\"";
}
