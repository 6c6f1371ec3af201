#pragma once
// Boots the real game headless on the real content, in a temporary data directory.
#include <memory>

#include "TempDir.h"
#include "game/shell/Game.h"

class GameRun {
public:
  explicit GameRun(const std::filesystem::path& dataDir, std::uint64_t seed = 1);
  ~GameRun();
  Game& game() { return *game_; }
  engine::Scene& scene() { return game_->scene(); }
  // Advances whole frames of 1/60 s.
  void Advance(double seconds);
  void Tap(engine::Vec2 screen);
  void Restart();  // quit, then boot again on the same data directory

private:
  std::filesystem::path dataDir_;
  std::uint64_t seed_;
  std::unique_ptr<Game> game_;
};
