#pragma once
// Settings of the build (server address and key, game-center address, links, analytics sink,
// remote-configuration values): content/settings.json, overridden by environment variables
// LASHKAR_<UPPER_SNAKE_KEY> and then by --set key=value flags. Keys are dotted paths into the
// file ("server.port" reads {"server": {"port": ...}}; its variable is LASHKAR_SERVER_PORT).
// Values of keys that look secret are never written to the log.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Environment.h"

namespace engine::platform {

class Settings {
public:
  // No file, no overrides; every getter yields its default.
  Settings();

  // A missing file or one that is not a JSON object gives an empty base (logged); overrides still apply.
  static Settings Load(const std::filesystem::path& file, const std::vector<std::string>& args,
                       EnvLookup env = ProcessEnvironment());
  static Settings FromJson(const nlohmann::json& root, const std::vector<std::string>& args, EnvLookup env,
                           std::string origin = "settings");

  bool Has(std::string_view key) const;
  // A value of the wrong type (or an override that does not parse) logs the key and yields the default.
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  int GetInt(std::string_view key, int defaultValue = 0) const;
  double GetDouble(std::string_view key, double defaultValue = 0.0) const;
  bool GetBool(std::string_view key, bool defaultValue = false) const;

  // Leaf keys of the file and of the flags, sorted; with a prefix, only keys below it ("remote" →
  // "remote.MergeOpen", ...).
  std::vector<std::string> Keys(std::string_view prefix = "") const;

  // One log line per key with its value and where it came from; secret values are hidden.
  void LogSummary() const;

  // Keys given with --set that the file does not have (a typo would otherwise change nothing).
  std::vector<std::string> UnknownOverrides() const;

  // What went wrong reading the file; empty when nothing did.
  const std::string& loadError() const { return loadError_; }

  static bool LooksSecret(std::string_view key);
  // "gameCenter.baseUrl" → "LASHKAR_GAME_CENTER_BASE_URL".
  static std::string EnvName(std::string_view key);

private:
  struct Found {
    std::optional<std::string> text;  // from a flag or a variable
    const nlohmann::json* json = nullptr;  // from the file
    std::string source;
  };
  std::optional<Found> Find(std::string_view key) const;
  void WrongType(std::string_view key, const Found& f, const char* expected) const;
  static std::string Shown(std::string_view key, const std::string& value);

  std::map<std::string, nlohmann::json, std::less<>> leaves_;
  std::map<std::string, std::string, std::less<>> flags_;
  EnvLookup env_;
  std::string origin_ = "settings";
  std::string loadError_;
};

}  // namespace engine::platform
