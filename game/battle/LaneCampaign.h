#pragma once
// What the lane battle needs of the eras and of its screens, cut where the subsystems meet: the
// battle flow (LevelManager and its two sides) is built and tested against these, the era manager
// (progress/) answers ILaneProgress and the HUD (shell/) answers ILaneHud.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"
#include "game/base/PerGame.h"
#include "game/economy/BigDouble.h"
#include "game/economy/CurrencyManager.h"

namespace engine {
class GameObject;
}
class Characater;

// One soldier kind a side can send: its template unit and what a copy gets at birth.
struct LaneSoldier {
  Characater* unit = nullptr;  // the template (inactive); copies come from the side's pools
  int powerNeeded = 10;        // food of one spawn
  BigDouble hp = 1;
  BigDouble damage = 1;
  bool unlock = true;
  engine::render::Sprite icon;  // the button's picture
};

// One spawn group of a wave set.
struct LaneWave {
  float delay = 5;  // seconds of waiting before the group is sent
  int count = 1;
  int soldier = 0;  // index into the wave set's soldiers
};

// The player's side of the current stage.
struct LaneStageView {
  std::vector<LaneSoldier> soldiers;
  BigDouble baseHp = 100;          // values[0] of the hp track's current level
  BigDouble foodPerSecond = 1;     // values[0] of the power track's current level
  const engine::GameObject* baseLook = nullptr;
  CurrencyManager::CurrencyNeeded reward;  // added to a won battle's pay-out
  std::string assetName;                   // the stage's record name, for analytics
};

// The enemy's side: the selected wave set of the current era.
struct LaneWaveSetView {
  BigDouble hp = 100;  // the enemy base, before the era multiplier
  int ambient_sfx = 0;
  const engine::GameObject* baseLook = nullptr;
  std::vector<LaneSoldier> soldiers;  // the wave set's stage soldiers
  std::vector<LaneWave> waves;
};

class ILaneProgress {
public:
  virtual ~ILaneProgress() = default;
  virtual LaneStageView CurrentStage() = 0;
  virtual LaneWaveSetView CurrentWaveSet() = 0;
  virtual int EraIndex() const = 0;
  virtual int SelectedWave() const = 0;
  // The level index of the current stage's food track (the extra-food offer's size).
  virtual int PowerLevelIndex() = 0;
  // The selected wave was won: move on and store it.
  virtual void WinWave() = 0;
};

// The lane HUD as the battle drives it.
class ILaneHud {
public:
  virtual ~ILaneHud() = default;
  virtual void Init() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void ShowSpeedMax() = 0;
  // One button per unlocked soldier, carrying its index in the list; select(index) spends food.
  virtual void InitShower(const std::vector<LaneSoldier>& soldiers, std::function<void(int)> select) = 0;
  virtual void UpdateShowers() = 0;
  virtual void ShowPlayerEnergy(float fraction, int number) = 0;
  virtual void ShowEnergyEnergy(int count) = 0;   // enemies still to defeat
  virtual void ShowWave(int defeated, int total) = 0;
  virtual void ShowMoney(const BigDouble& amount) = 0;
  virtual void ShowPause(bool on) = 0;
  // The world point reward coins fly to (the money counter).
  virtual engine::Vec3 MoneyWorldPoint() const = 0;
};

// The card multipliers of the player's lane soldiers, read in one place. 1 and 1 until the card
// controller is wired in as the provider.
struct LaneCards {
  struct Multipliers {
    BigDouble hp = 1;
    BigDouble damage = 1;
  };
  static inline std::function<Multipliers()> provider;
  static Multipliers Get() { return provider ? provider() : Multipliers{}; }
  // A provider wired by one game is not the next one's.
  static inline const bool resetRegistered_ = PerGame::OnReset([] { provider = nullptr; });
};
