/*
 * Holds the state shared by the whole running game and tells listeners when the screen changes.
 * SetState and SetStateSilent store the new state, then invoke the action event, which StateBase
 * controllers join while they are enabled. Reset is handed to PerGame during static
 * initialisation, and PerGame::ResetAll runs it from there.
 */
#include "game/base/GameState.h"

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "game/base/PerGame.h"
#include "game/base/Services.h"

const std::array<std::string, 12> GameState::format = {"", "K", "M", "B", "T", "A", "B", "C", "D", "E", "F", "G"};

namespace {
const bool registered = PerGame::OnReset(&GameState::Reset);
}  // namespace

void GameState::Reset() {
  playing = false;
  action.Clear();
  // Assigned directly rather than through SetState: the listeners were dropped just above, so no
  // screen reacts to this change.
  state = State::MainMenu;
  merge = false;
  energySystem = nullptr;
  mergeManager = nullptr;
  level = nullptr;
  upgrade = nullptr;
  timeLine = nullptr;
  enviroment = nullptr;
  card = nullptr;
  dailyMission = nullptr;
  rate = nullptr;
  shake = nullptr;
  effect = nullptr;
  tutorial = nullptr;
  mainMenu = nullptr;
  setting = nullptr;
  saveAll = nullptr;
  vibration = true;
}

void GameState::SetState(State _state) {
  // Stored before the broadcast, so a listener that reads GameState::state already sees the new
  // screen.
  state = _state;
  engine::log::Info(std::string("state _ ") + StateName(_state));
  if (!action.Empty()) action.Invoke(_state);
}

void GameState::SetStateSilent(State _state) {
  state = _state;
  if (!action.Empty()) action.Invoke(_state);
}

void GameState::SaveData() {
  if (saveAll) saveAll();
}

// Inside this body the parameter hides the static reference GameState::level.
void GameState::Vibrate(int level) {
  auto* device = GameServices::Get().device;
  if (!device || !vibration) return;
  switch (level) {
    case 0: device->Vibrate(engine::platform::Vibration::Light); break;
    case 1: device->Vibrate(engine::platform::Vibration::Medium); break;
    case 2: device->Vibrate(engine::platform::Vibration::Heavy); break;
    default: break;
  }
}
