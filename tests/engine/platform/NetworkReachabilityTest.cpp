/*
 * Checks how reachability is decided from the text of the kernel's route table, first on strings
 * passed to HasDefaultRoute, then through IsReachable with a table file in the temporary folder.
 * An installed query takes the place of the table until it is cleared. Table path and query are
 * set through static calls and outlast a test, so the second test resets both before it ends.
 */
#include "engine/platform/NetworkReachability.h"
#include "tests/support/BrowserBuild.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace Engine {
namespace {

constexpr const char* HEADER =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(NetworkReachabilityTest, OnlyAnUpRouteToEverywhereCountsAsADefaultRoute)
{
    // A row counts when destination and mask are both zero and the lowest bit of the hexadecimal
    // flags, "up", is set: 0003 and 0001 pass, 0002 does not. A gateway is no condition, as the
    // wg0 row shows.
    struct Case
    {
        const char* routes;
        bool reachable;
        const char* what;
    };
    const Case CASES[] = {
        {"eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", true, "default via a gateway"},
        {"wg0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", true,
         "default on a link, no gateway"},
        {"eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", false, "only the local subnet"},
        {"eth0\t00000000\t0101A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", false,
         "default route that is down"},
        {"eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t000000FF\t0\t0\t0\n", false,
         "zero destination, narrow mask"},
        {"eth0\tzz\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", false, "garbled destination"},
        {"eth0\t00000000\t0101A8C0\n", false, "truncated line"},
        {"", false, "no routes at all"},
        {"eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
         "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         true, "default after a subnet route"},
    };
    // The header goes in front because the first line is skipped; without it the first route of a
    // case would be lost.
    for (const Case& c : CASES)
        EXPECT_EQ(NetworkReachability::HasDefaultRoute(std::string(HEADER) + c.routes), c.reachable)
            << c.what;
    // The header is never a route, even when its columns would read as one.
    EXPECT_FALSE(NetworkReachability::HasDefaultRoute("eth0\t00000000\t0\t0003\t0\t0\t0\t00000000\n"));
}

TEST(NetworkReachabilityTest, TheDesktopQueryReadsTheRouteTableAndAnInstalledQueryWins)
{
    SKIP_IN_BROWSER_BUILD("the browser says whether it is online; there is no route table");
    std::filesystem::path table = std::filesystem::temp_directory_path() / "sudsfire_route_test";
    // The stream closes when the lambda returns, so the new table is written out before the next
    // question.
    auto write = [&](const char* routes) {
        std::ofstream out(table);
        out << HEADER << routes;
    };
    NetworkReachability::SetRouteTablePath(table.string());

    write("eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");
    EXPECT_TRUE(NetworkReachability::IsReachable());
    // Read afresh at every ask: the cable pulled out.
    write("eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n");
    EXPECT_FALSE(NetworkReachability::IsReachable());

    // The table still holds only the subnet route, so true can come from the query alone.
    NetworkReachability::SetQuery([] { return true; });
    EXPECT_TRUE(NetworkReachability::IsReachable());
    NetworkReachability::SetQuery({});
    EXPECT_FALSE(NetworkReachability::IsReachable());

    std::filesystem::remove(table);
    EXPECT_FALSE(NetworkReachability::IsReachable()) << "an unreadable table means no network";
    NetworkReachability::SetRouteTablePath("");
}

} // namespace
} // namespace Engine
