#pragma once

#include <string>

namespace Engine {

class IUrlOpener;

/// What each platform does where nothing else is installed. One implementation per platform folder
/// (desktop/, web/); CMake builds the one of the target.
namespace PlatformDefaults {

/// The opener OpenURL uses while no other is installed (desktop: the system's opener program; the browser:
/// a new tab).
IUrlOpener& UrlOpener();

/// Network reachability while no query is installed (desktop: the kernel's default route; the browser:
/// whether it says it is online).
bool IsReachable();

/// Called after an atomic write in the data folder completed. The desktop's file is durable already; the
/// browser's data folder lives in memory and is copied to the page's persistent storage from here.
void DataFileWritten(const std::string& path);

} // namespace PlatformDefaults

} // namespace Engine
