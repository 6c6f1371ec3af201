#include "game/base/Services.h"

#include "game/base/PerGame.h"

GameServices& GameServices::Get() {
  static GameServices s;
  return s;
}

namespace {
// The services are the running game's: none are left for the next one.
const bool registered = PerGame::OnReset([] { GameServices::Get() = GameServices{}; });
}  // namespace
