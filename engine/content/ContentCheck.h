#pragma once

#include "engine/content/ContentError.h"

#include <string>
#include <vector>

namespace Engine {

/// Loads what a game needs before its first frame: every asset that its code names (REQUIRE_ASSET), then the
/// scene prefabs of its build list. Each loads once and stays loaded, so the scenes that follow find them
/// ready. Returns the errors in that order (none when everything loads); with stopAtFirst, at most one.
/// An error logged while an item loads counts as that item's error.
std::vector<ContentError> CheckContent(const std::vector<std::string>& scenePrefabs,
                                       bool stopAtFirst = false);

} // namespace Engine
