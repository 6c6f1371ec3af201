#pragma once
// The player's side of the lane battle: its base, the food meter that fills over time, and the
// soldier choice that spends food on a unit of the current stage. One pool of units per soldier
// kind of the stage; a unit dies back into its pool.
#include <functional>
#include <vector>

#include "game/battle/LaneCampaign.h"
#include "game/battle/SpawnCharacter.h"
#include "game/base/tools/ObjectPool.h"

class CameraShake;

class FriendManager : public engine::Cloneable<FriendManager, SpawnCharacter> {
public:
  using Pool = Korvel::Tool::ObjectPool<Characater>;

  bool statePower = false;
  int nowPower = 0;
  BigDouble speedPowerPerSec = 1;
  float timeFillPower = 1;  // seconds per food unit
  int indexSelect = -1;
  std::vector<Pool> pools;
  float fireRate = 0.5f;
  float cashTime = 0;
  int length = 0;
  engine::Vec2 rangeMakeX{0.6f, 1.0f};
  engine::Vec2 rangeMakeY{-1.4f, 1.4f};
  int countMake = 0;
  Characater* cashSpawn = nullptr;

  // ---- configuration (set by the builder) ----
  int poolSize = 30;
  engine::Transform* unitParent = nullptr;  // where the pooled units live
  ILaneHud* HUD = nullptr;
  CameraShake* shake = nullptr;
  bool foodCheat = false;  // developer builds only: space adds 500 food
  std::function<void(Characater&)> onBorn;  // the lane's look for a new unit (bar colour)
  std::function<void()> onDead;             // the base fell: the battle is lost
  std::function<void(engine::Vec2)> onUnitDied;

  // The stage being played (SetData).
  LaneStageView stage;

  void Init();
  void SetData(const LaneStageView& _stage);
  void Restart() override;
  void Select(int index);
  void SpawnCharacterRandom();
  // False (and nothing spent) when the food does not suffice.
  bool UsePower(int value);
  void AddPower(int value);
  void ResetEnergy();
  // Fraction of the next food unit.
  float CalculateEnergy() const { return timeFillPower > 0 ? cashTime / timeFillPower : 1.f; }
  void ShowEnergy();
  void Remove(Characater* unit) override;

  void Hit() override;
  void Dead() override;

  void RemapReferences(const engine::CloneMap& map) override;

protected:
  void Update() override;
  void OnDestroy() override;

private:
  void ReleasePools();
};
