/*
 * Chooses the data directory from the command line or the environment and creates it.
 * ResolveDataDir tries the sources in falling priority and returns the first usable one with its
 * name; PrepareDataDir makes that directory and logs both. The environment is read only through
 * the lookup passed in, so a caller can supply its own.
 */
#include "engine/platform/DataDir.h"

#include <system_error>

#include "engine/core/Log.h"

namespace engine::platform {
namespace {

constexpr std::string_view kFlag = "--data-dir";

// A flag without a value only warns and leaves an earlier one standing: "--data-dir=a --data-dir="
// gives a.
std::optional<std::string> FlagValue(const std::vector<std::string>& args) {
  std::optional<std::string> found;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == kFlag) {
      if (i + 1 < args.size() && !args[i + 1].empty()) {
        // Steps over the value too, so a directory name that looks like the flag is not read as
        // another flag.
        found = args[++i];
      } else {
        log::Warning("data dir: --data-dir needs a directory; ignored");
      }
    } else if (a.size() > kFlag.size() && a.compare(0, kFlag.size(), kFlag) == 0 && a[kFlag.size()] == '=') {
      std::string v = a.substr(kFlag.size() + 1);
      if (!v.empty()) found = v;
      else log::Warning("data dir: --data-dir needs a directory; ignored");
    }
  }
  return found;  // the last one given wins, as with most command lines
}

// Unset and empty are the same thing for these variables.
std::optional<std::string> NonEmpty(const EnvLookup& env, const std::string& name) {
  auto v = env(name);
  if (v && !v->empty()) return v;
  return std::nullopt;
}

}  // namespace

DataDirChoice ResolveDataDir(const std::vector<std::string>& args, const EnvLookup& env) {
  if (auto flag = FlagValue(args)) return {*flag, "--data-dir"};
  if (auto dir = NonEmpty(env, "LASHKAR_DATA_DIR")) return {*dir, "LASHKAR_DATA_DIR"};
  // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
  if (auto xdg = NonEmpty(env, "XDG_DATA_HOME"); xdg && std::filesystem::path(*xdg).is_absolute())
    return {std::filesystem::path(*xdg) / "lashkar", "XDG_DATA_HOME"};
  if (auto home = NonEmpty(env, "HOME")) return {std::filesystem::path(*home) / ".local" / "share" / "lashkar", "HOME"};
  // A relative path, so the directory depends on where the process was started.
  return {std::filesystem::path("lashkar-data"), "current directory"};
}

std::optional<std::filesystem::path> PrepareDataDir(const std::vector<std::string>& args, const EnvLookup& env) {
  DataDirChoice choice = ResolveDataDir(args, env);
  std::error_code ec;
  // With an error code nothing is thrown for a failed creation. The return value is no test, being
  // false also when the directory already exists; ec and is_directory decide instead.
  std::filesystem::create_directories(choice.path, ec);
  if (ec || !std::filesystem::is_directory(choice.path, ec)) {
    log::Error("data dir: cannot create " + choice.path.string() + " (from " + choice.source +
               "): " + (ec ? ec.message() : std::string("not a directory")));
    return std::nullopt;
  }
  log::Info("data dir: " + choice.path.string() + " (from " + choice.source + ")");
  return choice.path;
}

}  // namespace engine::platform
