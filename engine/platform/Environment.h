#pragma once
// Environment variables behind a function, so tests can hand in their own values
// instead of changing the process environment.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine::platform {

// Returns the value of a variable, or nothing when it is unset.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// Reads the real process environment.
EnvLookup ProcessEnvironment();

// A fixed set of variables (tests).
EnvLookup FixedEnvironment(std::map<std::string, std::string> vars);

// argv without the program name, as the services here expect their flags.
std::vector<std::string> ArgsFrom(int argc, const char* const* argv);

}  // namespace engine::platform
