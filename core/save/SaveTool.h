#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace Lumora {

/// The `save` commands of the content tool, for players' support and our own tests:
///
///     save dump FILE           prints the save file as JSON (root fields, then every container with its
///                              hash, restored flag and JSON text), or the reader's reason for rejecting
///                              it, exit code 1
///     save new FILE [--force]  writes a fresh default save with the "level_index" container, as the
///                              game's first ForceSave would; an existing file is kept unless --force
///
/// `args` are the words after "save". Returns the process exit code (2 for a usage error).
int RunSaveTool(const std::vector<std::string>& args, std::FILE* out = stdout, std::FILE* err = stderr);

} // namespace Lumora
