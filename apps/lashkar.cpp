// lashkar: the game on the desktop.
#include <chrono>
#include <string>
#include <vector>

#include "game/shell/Game.h"

int main(int argc, char** argv) {
  GameOptions options;
  options.args.assign(argv + 1, argv + argc);
  for (size_t i = 0; i + 1 < options.args.size(); ++i)
    if (options.args[i] == "--content-dir") options.contentDir = options.args[i + 1];
  options.seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  options.headless = false;
  Game game(options);
  if (!game.Boot()) return 1;
  game.RunWindow();
  game.Quit();
  return 0;
}
