/*
 * Answers whether a network is reachable: an installed query decides, otherwise the platform
 * default. On desktop that default leads back to RouteTableHasDefaultRoute, which loads the route
 * table file and passes its text to HasDefaultRoute. The query and the path are statics without a
 * lock, so neither may be set while another thread asks.
 */
#include "engine/platform/NetworkReachability.h"

#include "engine/platform/internal/PlatformDefaults.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace Engine {

namespace {

constexpr unsigned long ROUTE_FLAG_UP = 0x1;

std::function<bool()>& Query()
{
    static std::function<bool()> query;
    return query;
}

std::string& RouteTablePath()
{
    static std::string path = NetworkReachability::DEFAULT_ROUTE_TABLE;
    return path;
}

/// A hexadecimal column; false when it is not one.
bool ParseHex(const std::string& text, unsigned long& value)
{
    // For an empty string strtoul leaves end at the terminator, which would pass the test below as
    // a valid 0.
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 16);
    return end && *end == '\0';
}

} // namespace

bool NetworkReachability::HasDefaultRoute(std::string_view routeTable)
{
    std::istringstream lines{std::string(routeTable)};
    std::string line;
    bool header = true;
    while (std::getline(lines, line)) {
        if (header) {
            header = false;
            continue;
        }
        std::istringstream columns(line);
        std::vector<std::string> fields;
        for (std::string field; columns >> field;)
            fields.push_back(field);
        // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
        if (fields.size() < 8) continue;
        unsigned long destination = 0, flags = 0, mask = 0;
        if (!ParseHex(fields[1], destination) || !ParseHex(fields[3], flags) || !ParseHex(fields[7], mask))
            continue;
        // Destination 00000000, Flags 0003 and Mask 00000000 match, since 3 & 1 is set; Flags 0002
        // would not.
        if (destination == 0 && mask == 0 && (flags & ROUTE_FLAG_UP)) return true;
    }
    return false;
}

bool NetworkReachability::IsReachable()
{
    if (Query()) return Query()();
    return PlatformDefaults::IsReachable();
}

bool NetworkReachability::RouteTableHasDefaultRoute()
{
    std::ifstream file(RouteTablePath());
    // An unreadable table counts as no route, so the answer is unreachable.
    if (!file) return false;
    std::stringstream text;
    text << file.rdbuf();
    return HasDefaultRoute(text.str());
}

void NetworkReachability::SetQuery(std::function<bool()> query)
{
    Query() = std::move(query);
}

void NetworkReachability::SetRouteTablePath(std::string path)
{
    RouteTablePath() = path.empty() ? std::string(DEFAULT_ROUTE_TABLE) : std::move(path);
}

} // namespace Engine
