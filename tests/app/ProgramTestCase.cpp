// One test for a test program linked without sudsfire_link_game: it must never run.
#include <gtest/gtest.h>

TEST(LinkedWithoutTheGame, NeverRuns)
{
    SUCCEED();
}
