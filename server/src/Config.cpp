/*
 * Builds the server's configuration from environment variables, command-line options and JSON
 * files, and throws ConfigError at the first value that does not fit. LoadConfig is the way in: it
 * gathers the options, reads the keys, then opens the main JSON file and the league and
 * game-center files named there. Reader does the checked access to each file, so an error names
 * the file and the place in it. The loaders fill the same ServerConfig, which is returned only
 * when everything has passed.
 */
#include "server/src/Config.h"

#include <charconv>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

namespace server {

using nlohmann::json;

// Compares each key with its built-in default and returns names, not key values, so the result can
// be shown. An empty list means that all four were replaced.
std::vector<std::string> ServerConfig::DefaultKeysInUse() const {
  std::vector<std::string> names;
  if (serverKey == kDefaultServerKey) names.push_back("server key");
  if (sessionKey == kDefaultSessionKey) names.push_back("session key");
  if (refreshKey == kDefaultRefreshKey) names.push_back("refresh key");
  if (gameCenterKey == kDefaultGameCenterKey) names.push_back("game-center key");
  return names;
}

namespace {

// Both bounds are allowed values. The whole text must be used up: "80x" stops at the x and is
// refused, as are an empty text, a leading space or plus sign, and a number too large for 64 bits.
std::int64_t ToInt(const std::string& name, const std::string& text, std::int64_t lo, std::int64_t hi) {
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || v < lo || v > hi)
    throw ConfigError(name + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  return v;
}

json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw ConfigError("cannot read " + file.string());
  try {
    json j = json::parse(in);
    if (!j.is_object()) throw ConfigError(file.string() + ": the top level is not an object");
    return j;
  } catch (const json::exception& e) {
    // Parse errors are rethrown as ConfigError with the file's name, so callers have one error
    // type to handle.
    throw ConfigError(file.string() + ": " + e.what());
  }
}

// A checked reader of one JSON file: errors name the file and the path inside it.
struct Reader {
  std::string file;
  // Never returns, which is why the readers below can use an iterator straight after their check.
  // The top-level path is empty, so a message reads like "file: .leagues[2].title is missing".
  [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
    throw ConfigError(file + ": " + path + " " + what);
  }
  // The reference points into obj, so the parsed root must outlive it.
  const json& Need(const json& obj, const std::string& path, const char* key) const {
    auto it = obj.find(key);
    if (it == obj.end()) Fail(path + "." + key, "is missing");
    return *it;
  }
  // An optional text that is absent gives "", but one that is present with another type, null
  // included, is still an error.
  std::string Str(const json& obj, const std::string& path, const char* key, bool required = true) const {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) Fail(path + "." + key, "is missing");
      return "";
    }
    if (!it->is_string()) Fail(path + "." + key, "is not a string");
    return it->get<std::string>();
  }
  // The fallback stands in only for an absent key; with required set it is not used. A value such
  // as 5.0 or "5" is refused, since only JSON integers pass.
  std::int64_t Int(const json& obj, const std::string& path, const char* key, std::int64_t fallback,
                   bool required = false) const {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) Fail(path + "." + key, "is missing");
      return fallback;
    }
    if (!it->is_number_integer()) Fail(path + "." + key, "is not a whole number");
    return it->get<std::int64_t>();
  }
  // Without this a misspelt optional key would be ignored and its default used unnoticed.
  // "comment" is accepted in every object, as JSON has no comments of its own.
  void OnlyKeys(const json& obj, const std::string& path, std::initializer_list<const char*> keys) const {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool known = it.key() == "comment";
      for (const char* k : keys) known = known || it.key() == k;
      if (!known) Fail(path + "." + it.key(), "is not a known key");
    }
  }
};

// Adds one leaderboard for each league, with the league's title as its id and the shared maxScore
// as its limit. The cup and user limits are checked here but not kept.
void LoadLeagues(ServerConfig& c, const std::filesystem::path& file, std::int64_t maxScore) {
  json root = ReadJson(file);
  Reader r{file.string()};
  r.OnlyKeys(root, "", {"leagues"});
  const json& leagues = r.Need(root, "", "leagues");
  if (!leagues.is_array() || leagues.empty()) r.Fail(".leagues", "must be a list of at least one league");
  // Starting at -1 lets the first league have a maxCup of 0. After that each must be higher: 0,
  // 100, 200 passes, while 0, 100, 100 stops at .leagues[2].
  std::int64_t prev = -1;
  for (size_t i = 0; i < leagues.size(); ++i) {
    std::string p = ".leagues[" + std::to_string(i) + "]";
    const json& l = leagues[i];
    if (!l.is_object()) r.Fail(p, "is not an object");
    r.OnlyKeys(l, p, {"title", "name", "maxCup", "countUser"});
    LeaderboardDef d;
    d.id = r.Str(l, p, "title");
    if (d.id.empty() || d.id.size() > 128) r.Fail(p + ".title", "must be 1-128 bytes");
    std::int64_t maxCup = r.Int(l, p, "maxCup", 0, true);
    if (maxCup <= prev) r.Fail(p + ".maxCup", "must be above the previous league's");
    prev = maxCup;
    if (r.Int(l, p, "countUser", 1, true) < 1) r.Fail(p + ".countUser", "must be at least 1");
    d.maxScore = maxScore;
    // Looks through all boards gathered so far, since the id has to be unique among them.
    for (const auto& other : c.leaderboards)
      if (other.id == d.id) r.Fail(p + ".title", "repeats " + d.id);
    c.leaderboards.push_back(d);
  }
}

// Fills c.gameCenter from its own file: the game's id and versions, the score limit, the leagues
// by score range, and an optional list of apps.
void LoadGameCenter(ServerConfig& c, const std::filesystem::path& file) {
  json root = ReadJson(file);
  Reader r{file.string()};
  r.OnlyKeys(root, "", {"gameId", "currentVersion", "mandatoryUpdate", "maxScore", "leagues", "apps"});
  auto& g = c.gameCenter;
  g.gameId = static_cast<int>(r.Int(root, "", "gameId", 2, true));
  // Asked for only when present, so the default already in the config survives; a missing
  // mandatoryUpdate becomes an empty text instead.
  if (root.contains("currentVersion")) g.currentVersion = r.Str(root, "", "currentVersion");
  g.mandatoryUpdate = r.Str(root, "", "mandatoryUpdate", false);
  g.maxScore = r.Int(root, "", "maxScore", 1000000000);
  if (g.maxScore < 1) r.Fail(".maxScore", "must be at least 1");
  const json& leagues = r.Need(root, "", "leagues");
  if (!leagues.is_array()) r.Fail(".leagues", "is not a list");
  for (size_t i = 0; i < leagues.size(); ++i) {
    std::string p = ".leagues[" + std::to_string(i) + "]";
    const json& l = leagues[i];
    if (!l.is_object()) r.Fail(p, "is not an object");
    r.OnlyKeys(l, p, {"name", "score"});
    GameCenterLeague gl;
    gl.name = r.Str(l, p, "name");
    const json& s = r.Need(l, p, "score");
    // The type and size tests come first, because the element reads after them rely on two
    // integers. The upper end is not part of the range: with [0, 100) and [100, 200), a score of
    // 100 belongs to the second only.
    if (!s.is_array() || s.size() != 2 || !s[0].is_number_integer() || !s[1].is_number_integer() ||
        s[0].get<std::int64_t>() >= s[1].get<std::int64_t>())
      r.Fail(p + ".score", "must be [from, to) with from < to");
    gl.from = s[0].get<std::int64_t>();
    gl.to = s[1].get<std::int64_t>();
    for (const auto& other : g.leagues)
      if (other.name == gl.name) r.Fail(p + ".name", "repeats " + gl.name);
    g.leagues.push_back(gl);
  }
  if (root.contains("apps")) {
    const json& apps = root["apps"];
    if (!apps.is_array()) r.Fail(".apps", "is not a list");
    for (size_t i = 0; i < apps.size(); ++i) {
      std::string p = ".apps[" + std::to_string(i) + "]";
      const json& a = apps[i];
      if (!a.is_object()) r.Fail(p, "is not an object");
      r.OnlyKeys(a, p, {"Name", "Package", "LinkDownload", "LinkPhoto", "LinkPhotoPortrait", "Category"});
      // Only Category may be left out. The values follow the order of PromoApp's fields, so a
      // change there must be matched here.
      PromoApp app{r.Str(a, p, "Name"),     r.Str(a, p, "Package"),           r.Str(a, p, "LinkDownload"),
                   r.Str(a, p, "LinkPhoto"), r.Str(a, p, "LinkPhotoPortrait"), r.Str(a, p, "Category", false)};
      // Pictures are file names inside the media folder, nothing that could walk out of it.
      for (const auto* photo : {&app.photo, &app.photoPortrait})
        if (photo->empty() || photo->find('/') != std::string::npos || photo->find('\\') != std::string::npos ||
            *photo == "." || *photo == "..")
          r.Fail(p, "pictures must be plain file names");
      // Searching backwards from position 0 can match only at the very start, which makes this a
      // prefix test; an http link or an empty text fails.
      if (app.linkDownload.rfind("https://", 0) != 0) r.Fail(p + ".LinkDownload", "must be an https link");
      g.apps.push_back(app);
    }
  }
}

}  // namespace

// Options given as arguments win over environment variables, and both win over the defaults in
// ServerConfig. The two paths passed in are used only when --config or --media-dir is not given.
ServerConfig LoadConfig(const std::vector<std::string>& args, const EnvFn& env,
                        const std::filesystem::path& defaultConfig, const std::filesystem::path& defaultMedia) {
  // Each option with the environment variable that can also set it; an empty name means the option
  // has none. All of them take a value.
  static const std::map<std::string, std::string> kFlags = {
      {"--data-dir", "LASHKAR_SERVER_DATA_DIR"}, {"--host", "LASHKAR_SERVER_HOST"},
      {"--port", "LASHKAR_SERVER_PORT"},         {"--config", "LASHKAR_SERVER_CONFIG"},
      {"--threads", ""},                         {"--readers", ""},
      {"--max-body-bytes", ""},                  {"--token-lifetime", ""},
      {"--refresh-lifetime", ""},                {"--game-center-token-lifetime", ""},
      {"--clock-offset", ""},                    {"--exit-with-parent", ""},
      {"--media-dir", ""}};
  std::map<std::string, std::string> given;
  // The environment goes in first, so that an argument for the same option overwrites it below.
  for (const auto& [flag, var] : kFlags)
    if (!var.empty())
      if (auto v = env(var)) given[flag] = *v;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i], value;
    // Both forms are accepted: "--port=8080", split at the first '=' so that the value may hold
    // more of them, and "--port 8080", where the next argument is consumed as the value.
    size_t eq = a.find('=');
    if (eq != std::string::npos) {
      value = a.substr(eq + 1);
      a = a.substr(0, eq);
    } else if (kFlags.count(a)) {
      if (i + 1 >= args.size()) throw ConfigError(a + " needs a value");
      value = args[++i];
    }
    // Checked after the split, so "--prot=1" is reported as --prot. A repeated option keeps its
    // last value.
    if (!kFlags.count(a)) throw ConfigError("unknown option " + a);
    given[a] = value;
  }
  // Uses count because indexing the map would add an empty entry for an option that was not given.
  auto has = [&](const char* f) { return given.count(f) > 0; };

  ServerConfig c;
  // An empty value counts as missing, so a blank environment variable does not pass for a folder.
  if (!has("--data-dir") || given["--data-dir"].empty()) throw ConfigError("--data-dir is required");
  c.dataDir = given["--data-dir"];
  if (has("--host")) c.host = given["--host"];
  // From here on a numeric option that is present but empty is an error, not a return to the
  // default.
  if (has("--port")) c.port = static_cast<int>(ToInt("--port", given["--port"], 0, 65535));
  if (has("--threads")) c.threads = static_cast<int>(ToInt("--threads", given["--threads"], 2, 4096));
  if (has("--readers")) c.readers = static_cast<int>(ToInt("--readers", given["--readers"], 1, 256));
  if (has("--max-body-bytes"))
    c.maxBodyBytes = static_cast<size_t>(ToInt("--max-body-bytes", given["--max-body-bytes"], 1024, 64 << 20));
  if (has("--token-lifetime")) c.tokenLifetime = ToInt("--token-lifetime", given["--token-lifetime"], 1, 1LL << 31);
  if (has("--refresh-lifetime"))
    c.refreshLifetime = ToInt("--refresh-lifetime", given["--refresh-lifetime"], 1, 1LL << 31);
  if (has("--game-center-token-lifetime"))
    c.gameCenterTokenLifetime =
        ToInt("--game-center-token-lifetime", given["--game-center-token-lifetime"], 1, 1LL << 31);
  // May be negative, to set the clock back.
  if (has("--clock-offset")) c.clockOffset = ToInt("--clock-offset", given["--clock-offset"], -(1LL << 40), 1LL << 40);
  if (has("--exit-with-parent"))
    c.exitWithParent = static_cast<long>(ToInt("--exit-with-parent", given["--exit-with-parent"], 1, 1LL << 31));

  // Keys come only from the environment, with no option or file setting for them. An unset
  // variable keeps the default, while one set to nothing is refused rather than giving an empty
  // key.
  auto key = [&](const char* var, std::string& out) {
    if (auto v = env(var)) {
      if (v->empty()) throw ConfigError(std::string(var) + " is set but empty");
      out = *v;
    }
  };
  key("LASHKAR_SERVER_KEY", c.serverKey);
  key("LASHKAR_SESSION_KEY", c.sessionKey);
  key("LASHKAR_REFRESH_KEY", c.refreshKey);
  key("LASHKAR_GAME_CENTER_KEY", c.gameCenterKey);
  // Compared after both are read, so it also catches one key set to the value the other has by
  // default.
  if (c.sessionKey == c.refreshKey) throw ConfigError("the session key and the refresh key must differ");

  c.configFile = has("--config") ? std::filesystem::path(given["--config"]) : defaultConfig;
  json root = ReadJson(c.configFile);
  Reader r{c.configFile.string()};
  r.OnlyKeys(root, "", {"leagueFile", "leaderboards", "maxScore", "gameCenterFile"});
  // File names in the config are taken relative to the config file's own folder, not the working
  // directory; an absolute path stands as it is.
  auto dir = c.configFile.parent_path();
  // The limit for each league board, and for listed boards that give none of their own. The game
  // center has a separate limit in its own file.
  std::int64_t maxScore = r.Int(root, "", "maxScore", 100000000);
  if (maxScore < 1) r.Fail(".maxScore", "must be at least 1");
  // Leagues load before the listed boards, so a listed id that repeats a league title is reported
  // at the listed board.
  if (root.contains("leagueFile")) LoadLeagues(c, dir / r.Str(root, "", "leagueFile"), maxScore);
  if (root.contains("leaderboards")) {
    const json& boards = root["leaderboards"];
    if (!boards.is_array()) r.Fail(".leaderboards", "is not a list");
    for (size_t i = 0; i < boards.size(); ++i) {
      std::string p = ".leaderboards[" + std::to_string(i) + "]";
      if (!boards[i].is_object()) r.Fail(p, "is not an object");
      r.OnlyKeys(boards[i], p, {"id", "maxScore"});
      // A board's own maxScore replaces the shared one: with 5000 here and no value on the board,
      // its limit is 5000.
      LeaderboardDef d{r.Str(boards[i], p, "id"), r.Int(boards[i], p, "maxScore", maxScore)};
      if (d.id.empty() || d.id.size() > 128) r.Fail(p + ".id", "must be 1-128 bytes");
      for (const auto& other : c.leaderboards)
        if (other.id == d.id) r.Fail(p + ".id", "repeats " + d.id);
      c.leaderboards.push_back(d);
    }
  }
  if (root.contains("gameCenterFile")) LoadGameCenter(c, dir / r.Str(root, "", "gameCenterFile"));
  c.gameCenter.mediaDir = has("--media-dir") ? std::filesystem::path(given["--media-dir"]) : defaultMedia;
  return c;
}

}  // namespace server
