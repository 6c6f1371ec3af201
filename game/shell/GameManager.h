#pragma once
// Starts the game and holds what every screen reads: the screen state and its broadcast, the
// battle flags, the shared "Main" document and one reference per long-lived controller.
#include <array>
#include <string>

#include "engine/core/Delegate.h"
#include "game/base/StateBase.h"
#include "game/online/Storage.h"

class CameraShake;
class EffectManager;
class EnergySystem;
class MergeManager;
class MainMenu;
class SettingPage;
class TutorialManager;

class GameManager : public StateBase {
public:
  using State = GameManagerState;

  // ---- static fields, in declaration order ----
  static inline bool playing = false;  // a battle is running
  static const std::array<std::string, 12> format;
  // Long-lived controllers join here, and in FindControllers/InitControllers, as they exist.
  static inline CameraShake* shake = nullptr;
  static inline EffectManager* effect = nullptr;
  static inline TutorialManager* tutorial = nullptr;
  static inline MainMenu* mainMenu = nullptr;
  static inline MergeManager* mergeManager = nullptr;
  static inline EnergySystem* energySystem = nullptr;  // registers itself at its creation
  static inline SettingPage* setting = nullptr;         // registers itself when it starts
  static inline engine::Event<State> action;
  static inline State state = State::MainMenu;
  static inline bool merge = false;  // the merge arena is the active mode
  static Storage::StorageData storage;

  // ---- instance fields ----
  bool ShowLog = true;
  bool save = false;

  static void SetState(State _state);
  static void SetStateSilent(State _state);  // same broadcast, no log line
  static void AddAction(const engine::Delegate<void(State)>& callback) { action.Add(callback); }
  static void RemoveAction(const engine::Delegate<void(State)>& callback) { action.Remove(callback); }
  static void SaveData();
  static void SaveData(const std::string& /*ignored*/) { SaveData(); }
  // 0 light, 1 medium, 2 heavy; anything else does nothing.
  static void Vibrate(int level);

  void UpdateAction(State _state) override;

  // A fresh game world starts with the class initialisation values.
  static void ResetStatics();
  static GameManager* instance() { return instance_; }

protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

private:
  void FindControllers(engine::Scene& scene);
  void InitControllers();
  static inline GameManager* instance_ = nullptr;
};
