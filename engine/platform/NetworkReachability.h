#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Engine {

/// Whether the device can reach a network at all, as the phone's reachability reports it. On desktop that is
/// whether the kernel has a default route (read from /proc/net/route), in the browser whether it says it is
/// online; a platform bridge or a test installs its own query with `SetQuery`.
class NetworkReachability
{
public:
    static constexpr const char* DEFAULT_ROUTE_TABLE = "/proc/net/route";

    /// True when a network is reachable (the installed query, else the platform's own answer).
    static bool IsReachable();
    /// The desktop's answer: whether the route table file holds a default route that is up.
    static bool RouteTableHasDefaultRoute();

    /// Replaces the reachability query; an empty function goes back to the platform's own.
    static void SetQuery(std::function<bool()> query);
    /// The route table the desktop query reads; empty goes back to DEFAULT_ROUTE_TABLE.
    static void SetRouteTablePath(std::string path);

    /// True when the text of a route table (the /proc/net/route format: a header line, then one route a line
    /// with Iface, Destination, Gateway, Flags, ... Mask as hexadecimal columns) holds a default route that
    /// is up: destination and mask 0, the up flag set.
    static bool HasDefaultRoute(std::string_view routeTable);
};

} // namespace Engine
