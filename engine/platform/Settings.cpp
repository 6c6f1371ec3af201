/*
 * Answers typed lookups by dotted key from three layers: --set flags first, then an environment
 * variable named after the key, then the JSON file. Load reads the file and hands over to
 * FromJson, which flattens the tree into leaves_ and parses the flags; the environment is asked
 * again at each lookup. The getters go through Find, which reports the winning value and its
 * source, and then convert it. The number and boolean getters warn and return the default when the
 * value does not fit.
 */
#include "engine/platform/Settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "engine/core/Log.h"

namespace engine::platform {
namespace {

using nlohmann::json;

// A port of 80 inside a server object becomes server.port = 80. Arrays, nulls and empty objects
// are stored whole as leaves; an empty root stores nothing, because it has no path.
void Flatten(const json& node, const std::string& path, std::map<std::string, json, std::less<>>& out) {
  if (node.is_object() && !node.empty()) {
    for (auto it = node.begin(); it != node.end(); ++it)
      Flatten(it.value(), path.empty() ? it.key() : path + "." + it.key(), out);
  } else if (!path.empty()) {
    out[path] = node;
  }
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// --set key=value and --set=key=value; the last one of a key wins.
std::map<std::string, std::string, std::less<>> ParseFlags(const std::vector<std::string>& args) {
  std::map<std::string, std::string, std::less<>> flags;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string pair;
    if (args[i] == "--set") {
      if (i + 1 >= args.size()) {
        log::Warning("settings: --set needs key=value; ignored");
        break;
      }
      pair = args[++i];
    } else if (args[i].rfind("--set=", 0) == 0) {
      pair = args[i].substr(6);
    } else {
      continue;
    }
    size_t eq = pair.find('=');
    if (eq == std::string::npos || eq == 0) {
      log::Warning("settings: --set needs key=value; ignored one without a key");
      continue;
    }
    // Only the first = splits, so a=b=c sets a to b=c, and a= sets it to empty text.
    flags[pair.substr(0, eq)] = pair.substr(eq + 1);
  }
  return flags;
}

template <class T>
std::optional<T> ParseWhole(std::string_view s) {
  T v{};
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be used up: 12px stops at the p and is refused, as are empty text and
  // numbers too large for T.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> ParseDouble(const std::string& s) {
  // strtod on empty text returns 0 with end at the start, which the length test below would
  // accept.
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // The finite test refuses inf and nan, and also 1e999, which overflows to infinity.
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

Settings::Settings() : env_(FixedEnvironment({})) {}

Settings Settings::Load(const std::filesystem::path& file, const std::vector<std::string>& args, EnvLookup env) {
  json root = json::object();
  std::string error;
  std::ifstream in(file);
  if (!in) {
    error = "cannot read " + file.string();
  } else {
    try {
      root = json::parse(in);
      if (!root.is_object()) {
        error = file.string() + ": the top level is not an object";
        root = json::object();
      }
    } catch (const json::exception& e) {
      error = file.string() + ": " + e.what();
      root = json::object();
    }
  }
  if (!error.empty()) log::Error("settings: " + error + "; using defaults and overrides only");
  Settings s = FromJson(root, args, std::move(env), file.filename().string());
  // Set after FromJson, because that builds a fresh object whose loadError_ is empty.
  s.loadError_ = error;
  return s;
}

Settings Settings::FromJson(const json& root, const std::vector<std::string>& args, EnvLookup env,
                            std::string origin) {
  Settings s;
  // An empty lookup leaves the constructor's fixed one in place, since Find calls env_ without
  // testing it.
  if (env) s.env_ = std::move(env);
  s.origin_ = std::move(origin);
  Flatten(root, "", s.leaves_);
  s.flags_ = ParseFlags(args);
  // Say which values do not come from the file, so a surprise is easy to trace.
  for (const auto& [key, value] : s.leaves_) {
    if (s.flags_.count(key)) continue;
    std::string var = EnvName(key);
    if (auto v = s.env_(var)) log::Info("settings: " + key + " = " + Shown(key, *v) + " (from " + var + ")");
  }
  for (const auto& [key, value] : s.flags_) log::Info("settings: " + key + " = " + Shown(key, value) + " (from --set)");
  return s;
}

bool Settings::LooksSecret(std::string_view key) {
  std::string k = Lower(key);
  // Matches anywhere in the lowered path, so auth.apiKey is hidden, and so is keyboard.layout
  // because it contains "key".
  for (const char* word : {"key", "secret", "token", "password"})
    if (k.find(word) != std::string::npos) return true;
  return false;
}

std::string Settings::Shown(std::string_view key, const std::string& value) {
  return LooksSecret(key) ? std::string("<hidden>") : value;
}

std::string Settings::EnvName(std::string_view key) {
  std::string out = "LASHKAR_";
  // Runs of separators fold into one underscore: a..b and a_b both give LASHKAR_A_B, so such keys
  // share a variable. In level2Name the N follows a digit and starts a new word, giving
  // LASHKAR_LEVEL2_NAME.
  for (size_t i = 0; i < key.size(); ++i) {
    auto c = static_cast<unsigned char>(key[i]);
    if (c == '.' || c == '-' || c == '_' || c == ' ') {
      if (out.back() != '_') out += '_';
      continue;
    }
    if (std::isupper(c) && i > 0) {
      auto prev = static_cast<unsigned char>(key[i - 1]);
      bool nextLower = i + 1 < key.size() && std::islower(static_cast<unsigned char>(key[i + 1]));
      // camelCase boundary, or the last capital of an acronym ("HTTPServer" → HTTP_SERVER)
      if ((std::islower(prev) || std::isdigit(prev) || (std::isupper(prev) && nextLower)) && out.back() != '_')
        out += '_';
    }
    out += static_cast<char>(std::toupper(c));
  }
  return out;
}

std::optional<Settings::Found> Settings::Find(std::string_view key) const {
  if (auto it = flags_.find(key); it != flags_.end()) return Found{it->second, nullptr, "--set"};
  std::string var = EnvName(key);
  if (auto v = env_(var)) return Found{*v, nullptr, var};
  // A JSON null counts as absent, so the default applies without a warning. The returned pointer
  // aims into leaves_ and is valid only while that entry stays in place.
  if (auto it = leaves_.find(key); it != leaves_.end() && !it->second.is_null())
    return Found{std::nullopt, &it->second, origin_};
  return std::nullopt;
}

bool Settings::Has(std::string_view key) const { return Find(key).has_value(); }

void Settings::WrongType(std::string_view key, const Found& f, const char* expected) const {
  // The value itself stays out of the line: it may be a secret, and the key names it well enough.
  log::Warning("settings: " + std::string(key) + " (from " + f.source + ") is not " + expected + "; using the default");
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
  auto f = Find(key);
  if (!f) return std::string(defaultValue);
  if (f->text) return *f->text;
  if (f->json->is_string()) return f->json->get<std::string>();
  // No warning here: a value that is not a string comes back as its JSON text, such as 8080 or
  // [1,2].
  return f->json->dump();
}

int Settings::GetInt(std::string_view key, int defaultValue) const {
  auto f = Find(key);
  if (!f) return defaultValue;
  // Only overrides are parsed from text. A quoted "80" in the file is a JSON string, matches no
  // branch and ends at the warning.
  if (f->text) {
    if (auto v = ParseWhole<int>(*f->text)) return *v;
  } else if (f->json->is_number_integer()) {
    auto v = f->json->get<long long>();
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return static_cast<int>(v);
  } else if (f->json->is_number_float()) {
    double d = f->json->get<double>();
    // 5.0 is accepted as 5, while 5.5 is not. The range test must come before the cast, which is
    // undefined for values an int cannot hold.
    if (std::trunc(d) == d && std::abs(d) <= std::numeric_limits<int>::max()) return static_cast<int>(d);
  }
  WrongType(key, *f, "an integer");
  return defaultValue;
}

double Settings::GetDouble(std::string_view key, double defaultValue) const {
  auto f = Find(key);
  if (!f) return defaultValue;
  if (f->text) {
    if (auto v = ParseDouble(*f->text)) return *v;
  } else if (f->json->is_number()) {
    return f->json->get<double>();
  }
  WrongType(key, *f, "a number");
  return defaultValue;
}

bool Settings::GetBool(std::string_view key, bool defaultValue) const {
  auto f = Find(key);
  if (!f) return defaultValue;
  if (f->text) {
    std::string t = Lower(*f->text);
    if (t == "true" || t == "1" || t == "yes" || t == "on") return true;
    if (t == "false" || t == "0" || t == "no" || t == "off") return false;
  } else if (f->json->is_boolean()) {
    return f->json->get<bool>();
  } else if (f->json->is_number_integer()) {
    auto v = f->json->get<long long>();
    if (v == 0 || v == 1) return v == 1;
  }
  WrongType(key, *f, "true or false");
  return defaultValue;
}

std::vector<std::string> Settings::Keys(std::string_view prefix) const {
  std::vector<std::string> keys;
  // The trailing dot keeps the prefix remote from matching remoteExtra.x; the key remote itself is
  // left out too.
  std::string below = prefix.empty() ? std::string() : std::string(prefix) + ".";
  auto take = [&](const std::string& k) {
    if (below.empty() || k.rfind(below, 0) == 0) keys.push_back(k);
  };
  for (const auto& kv : leaves_) take(kv.first);
  for (const auto& kv : flags_) take(kv.first);
  // unique drops only neighbouring repeats, so the sort must come first for a key that both the
  // file and the flags have.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

std::vector<std::string> Settings::UnknownOverrides() const {
  std::vector<std::string> unknown;
  // leaves_ holds no inner paths, so --set server=1 is reported when server is an object with
  // members.
  for (const auto& kv : flags_)
    if (!leaves_.count(kv.first)) unknown.push_back(kv.first);
  return unknown;
}

void Settings::LogSummary() const {
  for (const auto& key : Keys()) {
    auto f = Find(key);
    // Keys lists a null from the file, but Find treats it as absent.
    if (!f) continue;
    log::Info("settings: " + key + " = " + Shown(key, GetString(key)) + " (" + f->source + ")");
  }
}

}  // namespace engine::platform
