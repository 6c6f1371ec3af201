#pragma once
// Base of every screen controller: while enabled it receives each screen-state broadcast.
#include <cstdint>
#include <string>

#include "engine/core/Scene.h"

// Screen states, stored and passed as a 32-bit integer (GameManager::State).
enum class GameManagerState : std::int32_t {
  MainMenu = 0,
  Card = 1,
  Upgrade = 2,
  GamePlay = 4,
  Setting = 5,
  Game_Merge = 6,
  GamePlay_Merge = 7,
  Selecenemy_Merge = 8,
  LeaderBord = 9,
};

const char* StateName(GameManagerState s);

class StateBase : public engine::Component {
public:
  virtual void UpdateAction(GameManagerState /*state*/) {}

protected:
  void OnEnable() override;
  void OnDisable() override;

private:
  void Receive(GameManagerState s) { UpdateAction(s); }
};
