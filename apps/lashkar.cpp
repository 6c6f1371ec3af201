// lashkar: the game on the desktop.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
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
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  while (!game.quitRequested()) {
    auto now = clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    game.Frame(dt);
    std::this_thread::sleep_until(now + std::chrono::microseconds(16667));
  }
  game.Quit();
  return 0;
}
