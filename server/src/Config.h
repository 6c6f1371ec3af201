#pragma once
// lashkar-server's settings. Flags win over environment variables, which win over defaults:
//   --data-dir DIR        (LASHKAR_SERVER_DATA_DIR)      where the database lives (created)
//   --host ADDR           (LASHKAR_SERVER_HOST)          bind address, 127.0.0.1 unless told
//   --port N              (LASHKAR_SERVER_PORT)          7350; 0 picks a free port (printed in the start line)
//   --config FILE         (LASHKAR_SERVER_CONFIG)        leaderboards and game-center content
//   --threads N, --readers N, --max-body-bytes N
//   --token-lifetime S, --refresh-lifetime S, --game-center-token-lifetime S
//   --clock-offset S      seconds added to the clock (to check expiry across a restart)
//   --exit-with-parent PID   stop when that process ends (the game's embedded server)
// Keys come from the environment only, so they never show in a process list:
//   LASHKAR_SERVER_KEY (client "server key"), LASHKAR_SESSION_KEY (session token signing),
//   LASHKAR_REFRESH_KEY (refresh token signing), LASHKAR_GAME_CENTER_KEY (game-center tokens).
// Unset keys take the documented development defaults, and the start line says so.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

struct LeaderboardDef {
  std::string id;
  std::int64_t maxScore = 0;  // scores above are refused
};

struct GameCenterLeague {
  std::string name;
  std::int64_t from = 0;  // inclusive
  std::int64_t to = 0;    // exclusive
};

struct PromoApp {
  std::string name, package, linkDownload, photo, photoPortrait, category;
};

struct GameCenterConfig {
  int gameId = 2;
  std::string currentVersion;
  std::string mandatoryUpdate;
  std::int64_t maxScore = 0;
  std::vector<GameCenterLeague> leagues;
  std::vector<PromoApp> apps;
  std::filesystem::path mediaDir;  // pictures of the apps
};

struct ServerConfig {
  static constexpr const char* kDefaultServerKey = "defaultkey";
  static constexpr const char* kDefaultSessionKey = "defaultencryptionkey";
  static constexpr const char* kDefaultRefreshKey = "defaultrefreshencryptionkey";
  static constexpr const char* kDefaultGameCenterKey = "defaultgamecenterkey";

  std::filesystem::path dataDir;
  std::filesystem::path configFile;
  std::string host = "127.0.0.1";
  int port = 7350;
  int threads = 256;  // one per open connection: keep above the clients expected at once
  int readers = 8;
  std::size_t maxBodyBytes = 1 << 20;
  std::int64_t tokenLifetime = 7200;
  std::int64_t refreshLifetime = 30 * 86400;
  std::int64_t gameCenterTokenLifetime = 365 * 86400;
  std::int64_t clockOffset = 0;
  long exitWithParent = 0;

  std::string serverKey = kDefaultServerKey;
  std::string sessionKey = kDefaultSessionKey;
  std::string refreshKey = kDefaultRefreshKey;
  std::string gameCenterKey = kDefaultGameCenterKey;

  std::vector<LeaderboardDef> leaderboards;
  GameCenterConfig gameCenter;

  // Which keys still have their development default (names only, for the start line).
  std::vector<std::string> DefaultKeysInUse() const;
};

struct ConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using EnvFn = std::function<std::optional<std::string>(const std::string&)>;
// Reads flags, environment and the config file; throws ConfigError naming what is wrong.
ServerConfig LoadConfig(const std::vector<std::string>& args, const EnvFn& env,
                        const std::filesystem::path& defaultConfig, const std::filesystem::path& defaultMedia);

}  // namespace server
