#pragma once
// What every subsystem reads of the running game: the screen state and its broadcast, the battle
// flags and one reference per long-lived controller. GameManager (game/shell) derives from this,
// so these are GameState::state, GameState::playing, ... for it; below the shell they are
// reached here. The references read as null once their object is gone; Reset (one of the
// PerGame resets, run when a game begins and ends) puts everything back to its start value.
#include <array>
#include <functional>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/Object.h"
#include "game/base/StateBase.h"

class CameraShake;
class CardController;
class DailyMission;
class EffectManager;
class EnergySystem;
class Enviroment;
class LevelManager;
class MergeManager;
class MainMenu;
class SettingPage;
class TimeLineManager;
class TutorialManager;
class Upgrade;
namespace Korvel::Controller::Rate {
class Rate;
}

struct GameState {
  using State = GameManagerState;

  // ---- static fields, in GameManager's declaration order ----
  static inline bool playing = false;  // a battle is running
  static const std::array<std::string, 12> format;
  static inline engine::Ref<LevelManager> level;
  static inline engine::Ref<Upgrade> upgrade;
  static inline engine::Ref<TimeLineManager> timeLine;
  static inline engine::Ref<Enviroment> enviroment;
  static inline engine::Ref<CardController> card;
  static inline engine::Ref<DailyMission> dailyMission;
  static inline engine::Ref<CameraShake> shake;
  static inline engine::Ref<EffectManager> effect;
  static inline engine::Ref<TutorialManager> tutorial;
  static inline engine::Ref<MainMenu> mainMenu;
  static inline engine::Ref<MergeManager> mergeManager;
  static inline engine::Ref<Korvel::Controller::Rate::Rate> rate;
  static inline engine::Ref<EnergySystem> energySystem;  // registers itself at its creation
  static inline engine::Ref<SettingPage> setting;         // registers itself when it starts
  static inline engine::Event<State> action;
  static inline State state = State::MainMenu;
  static inline bool merge = false;  // the merge arena is the active mode

  static void SetState(State _state);
  static void SetStateSilent(State _state);  // same broadcast, no log line
  static void AddAction(const engine::Delegate<void(State)>& callback) { action.Add(callback); }
  static void RemoveAction(const engine::Delegate<void(State)>& callback) { action.Remove(callback); }
  // Everything the game saves at once (the shell says what that is); nothing before it does.
  static void SaveData();
  static void SaveData(const std::string& /*ignored*/) { SaveData(); }
  static inline std::function<void()> saveAll;
  // 0 light, 1 medium, 2 heavy; anything else does nothing. Nothing either while the player
  // has turned vibration off (the settings page keeps this in step with the stored choice).
  static void Vibrate(int level);
  static inline bool vibration = true;

  static void Reset();
};
