#pragma once
// Boots the real game headless on the real content, in a temporary data directory.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "game/shell/Game.h"

// Moves the tutorial of the running game to its last step (a returning player).
void FinishTutorial();

class GameRun {
public:
  // A returning player by default: the tutorial is over, so no step blocks a button. A fresh
  // player (tutorial tests, the new-player scenario) starts where the game puts a newcomer.
  // contentDir empty: the game's own content. args: the command line of every boot (--set ...).
  explicit GameRun(const std::filesystem::path& dataDir, std::uint64_t seed = 1, bool freshPlayer = false,
                   std::filesystem::path contentDir = {}, std::vector<std::string> args = {});
  ~GameRun();
  Game& game() { return *game_; }
  engine::Scene& scene() { return game_->scene(); }
  // Advances whole frames of 1/60 s.
  void Advance(double seconds);
  void Tap(engine::Vec2 screen);
  void Restart();  // quit, then boot again on the same data directory
  // Quit; `whileClosed` works on the data directory (as time, damage or another build would);
  // boot again.
  void Restart(const std::function<void()>& whileClosed);
  const std::filesystem::path& dataDir() const { return dataDir_; }

private:
  std::filesystem::path dataDir_;
  std::uint64_t seed_;
  bool freshPlayer_;
  std::filesystem::path contentDir_;
  std::vector<std::string> args_;
  std::unique_ptr<Game> game_;
};
