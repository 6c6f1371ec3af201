#pragma once
// Starts the game and holds what every screen reads: the screen state and its broadcast, the
// battle flags, the shared "Main" document and one reference per long-lived controller.
#include <array>
#include <string>

#include "engine/core/Delegate.h"
#include "game/base/GameState.h"
#include "game/base/StateBase.h"

class PlayerDocument;

// The static fields are GameState's (game/base), so every subsystem below the shell reaches
// them; "Main" is the player data's shared document (game/online).
class GameManager : public StateBase, public GameState {
public:
  using State = GameManagerState;

  static inline PlayerDocument* storage = nullptr;  // the shared document "Main" of the player data

  // ---- instance fields ----
  bool ShowLog = true;
  bool save = false;

  // The player-data list (with the gem count) and the energy meter, written now.
  static void SaveData();
  static void SaveData(const std::string& /*ignored*/) { SaveData(); }

  void UpdateAction(State _state) override;

  // A fresh game world starts with the class initialisation values.
  static void ResetStatics();
  static GameManager* instance() { return instance_.get(); }

protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // Nothing pending may be left behind by a quit or by the player switching away.
  void OnApplicationQuit() override { SaveData(); }
  void OnApplicationFocus(bool focus) override {
    if (!focus) SaveData();
  }

private:
  void FindControllers(engine::Scene& scene);
  void InitControllers();
  static inline engine::Ref<GameManager> instance_;
};
