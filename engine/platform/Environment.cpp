/*
 * Builds variable lookups over getenv or a fixed map, and copies the program's arguments into
 * strings.
 */
#include "engine/platform/Environment.h"

#include <cstdlib>

namespace engine::platform {

EnvLookup ProcessEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    // Null means unset; a variable set to nothing comes back as an empty string instead.
    if (!v) return std::nullopt;
    return std::string(v);
  };
}

EnvLookup FixedEnvironment(std::map<std::string, std::string> vars) {
  // The lambda owns the map, so the lookup outlives the caller's variables.
  return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

std::vector<std::string> ArgsFrom(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    if (argv[i]) args.emplace_back(argv[i]);
  return args;
}

}  // namespace engine::platform
