/*
 * Supplies the desktop defaults: one shared opener, built on first use, and reachability taken
 * from the route table.
 */
#include "engine/platform/internal/PlatformDefaults.h"

#include "engine/platform/NetworkReachability.h"
#include "engine/platform/desktop/DesktopUrlOpener.h"

namespace Engine::PlatformDefaults {

IUrlOpener& UrlOpener()
{
    static DesktopUrlOpener desktop;
    return desktop;
}

bool IsReachable()
{
    return NetworkReachability::RouteTableHasDefaultRoute();
}

} // namespace Engine::PlatformDefaults
