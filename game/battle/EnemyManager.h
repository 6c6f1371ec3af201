#pragma once
// The enemy's side of the lane battle: its base and the wave spawner. The selected wave set
// sends its spawn groups one after another on the fixed-step timer; the battle is won when the
// base falls or when every enemy of the last group is gone.
#include <functional>
#include <vector>

#include "game/battle/LaneCampaign.h"
#include "game/battle/SpawnCharacter.h"
#include "game/base/tools/ObjectPool.h"

class EnemyManager : public engine::Cloneable<EnemyManager, SpawnCharacter> {
public:
  using Pool = Korvel::Tool::ObjectPool<Characater>;

  LaneWaveSetView data;
  int alive = 0;  // enemies still to defeat
  int wave = 0;   // index of the next spawn group
  float cashTime = 0;
  bool end = true;
  std::vector<Pool> pools;
  float fireRate = 0.5f;
  engine::Vec2 rangeMakeX{-1.0f, -0.6f};
  engine::Vec2 rangeMakeY{-1.4f, 1.4f};
  std::vector<Characater*> characters;
  Characater* cashSpawn = nullptr;

  // ---- configuration (set by the builder) ----
  int poolSize = 30;
  int eraIndex = 0;  // raises the base's hit points from the fourth era on
  engine::Transform* unitParent = nullptr;
  ILaneHud* HUD = nullptr;
  std::function<void(Characater&)> onBorn;
  std::function<void()> onWin;  // the base fell, or the last enemy is gone
  std::function<void(const BigDouble& value, engine::Vec2 from)> onReward;  // a paying hit on the base
  std::function<void(int sfx, bool play)> ambient;                         // the wave set's loop
  std::function<void(engine::Vec2)> onUnitDied;

  int total() const { return total_; }

  void Init() {}
  void InitData();
  void Restart() override;
  // The fixed-step timer: the current group once its delay has passed.
  void Spawn();
  void SpawnCharacter();
  Characater* FindEnemy(const Characater* _template);
  void Remove(Characater* unit) override;
  void End();
  void Play() { end = false; }
  void Damage(const BigDouble& value, bool isEnemy, float y) override;
  void Hit() override;
  void Dead() override;

  // The base's hit points of a wave set in era k: from the fourth era on, times (k - 2) x 1.1.
  static BigDouble BaseHp(const BigDouble& waveSetHp, int era);

  void RemapReferences(const engine::CloneMap& map) override;

protected:
  void FixedUpdate() override { Spawn(); }
  void OnDestroy() override;

private:
  void ShowCount();
  int total_ = 0;
};
