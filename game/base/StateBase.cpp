/*
 * Names the screen states and ties a StateBase to the GameState broadcast while it is enabled.
 */
#include "game/base/StateBase.h"

#include "game/base/GameState.h"

const char* StateName(GameManagerState s) {
  switch (s) {
    case GameManagerState::MainMenu: return "MainMenu";
    case GameManagerState::Card: return "Card";
    case GameManagerState::Upgrade: return "Upgrade";
    case GameManagerState::GamePlay: return "GamePlay";
    case GameManagerState::Setting: return "Setting";
    case GameManagerState::Game_Merge: return "Game_Merge";
    case GameManagerState::GamePlay_Merge: return "GamePlay_Merge";
    case GameManagerState::Selecenemy_Merge: return "Selecenemy_Merge";
    case GameManagerState::LeaderBord: return "LeaderBord";
  }
  // Reached by an integer cast to the enum that matches no case, such as 3, which the enum skips.
  return "Unknown";
}

// A subclass that overrides OnEnable or OnDisable must call the base one, or its subscription is
// not added or removed. Both build the delegate from the same object and method, so that removal
// can match what was added.
void StateBase::OnEnable() { GameState::AddAction(engine::Delegate<void(GameManagerState)>(this, &StateBase::Receive)); }
void StateBase::OnDisable() { GameState::RemoveAction(engine::Delegate<void(GameManagerState)>(this, &StateBase::Receive)); }
