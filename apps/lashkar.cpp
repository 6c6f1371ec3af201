// lashkar: the game on the desktop.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "EmbeddedServer.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Settings.h"
#include "game/shell/Game.h"

#ifndef LASHKAR_SERVER_BINARY
#define LASHKAR_SERVER_BINARY "lashkar-server"
#endif

int main(int argc, char** argv) {
  GameOptions options;
  options.args.assign(argv + 1, argv + argc);
  // The bound leaves out the last argument, so a trailing --content-dir without a value is
  // ignored; when the flag is repeated, the last one wins.
  for (size_t i = 0; i + 1 < options.args.size(); ++i)
    if (options.args[i] == "--content-dir") options.contentDir = options.args[i + 1];
  options.seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  options.headless = false;

  // The game server comes up first, so the sign-in at start finds it.
  std::unique_ptr<EmbeddedServer> server;
  // Without a data directory no server is started, but the game still goes on to Boot.
  if (auto dir = engine::platform::PrepareDataDir(options.args)) {
    auto contentDir = options.contentDir.empty() ? Game::DefaultContentDir() : options.contentDir;
    auto settings = engine::platform::Settings::Load(contentDir / "settings.json", options.args);
    server = EmbeddedServer::StartIfWanted(settings, *dir, LASHKAR_SERVER_BINARY);
  }
  // Declared after `server` and so destroyed before it: the server is stopped only once the game
  // is gone, on the early return too.
  Game game(options);
  if (!game.Boot()) return 1;
  game.RunWindow();
  game.Quit();
  return 0;
}
