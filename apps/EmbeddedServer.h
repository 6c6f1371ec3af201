#pragma once
// The game's own lashkar-server: when the settings point the game at the loopback (the default),
// the desktop game starts the server beside the player's data, waits until it answers and stops it
// at quit. It dies with the game even when the game is killed. Nothing starts when the settings
// name another server, when server.embedded is false, or when a server already answers there (a
// second player on the same machine shares it).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace engine::platform {
class Settings;
}

class EmbeddedServer {
public:
  // `binary`: the lashkar-server program; the setting server.binary overrides it.
  static std::unique_ptr<EmbeddedServer> StartIfWanted(const engine::platform::Settings& settings,
                                                       const std::filesystem::path& playerDataDir,
                                                       const std::filesystem::path& binary,
                                                       std::chrono::milliseconds wait = std::chrono::seconds(5));
  ~EmbeddedServer();
  EmbeddedServer(const EmbeddedServer&) = delete;
  EmbeddedServer& operator=(const EmbeddedServer&) = delete;

  pid_t pid() const { return pid_; }
  // GET /healthcheck answers 200 within the timeout.
  static bool Answers(const std::string& baseUrl, std::chrono::milliseconds timeout);

private:
  explicit EmbeddedServer(pid_t pid) : pid_(pid) {}
  pid_t pid_;
};
