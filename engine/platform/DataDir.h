#pragma once
// The player's data directory: preferences store, device id, analytics log.
// Resolution order: --data-dir DIR (or --data-dir=DIR), $LASHKAR_DATA_DIR, $XDG_DATA_HOME/lashkar,
// $HOME/.local/share/lashkar. Two players can run side by side by giving each its own directory.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Environment.h"

namespace engine::platform {

struct DataDirChoice {
  std::filesystem::path path;
  std::string source;  // "--data-dir", "LASHKAR_DATA_DIR", "XDG_DATA_HOME", "HOME" or "current directory"
};

// Where the data directory is, without touching the disk.
DataDirChoice ResolveDataDir(const std::vector<std::string>& args, const EnvLookup& env = ProcessEnvironment());

// Resolves and creates the directory (with its parents). Nothing when it cannot be created (logged).
std::optional<std::filesystem::path> PrepareDataDir(const std::vector<std::string>& args,
                                                    const EnvLookup& env = ProcessEnvironment());

}  // namespace engine::platform
