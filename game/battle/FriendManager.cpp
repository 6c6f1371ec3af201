#include "game/battle/FriendManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/battle/CameraShake.h"
#include "game/battle/Characater.h"
#include "game/battle/Gun.h"
#include "game/economy/PlayerEvents.h"
#include "game/base/GameState.h"

namespace {
constexpr int kCheatFood = 500;
}  // namespace

void FriendManager::RemapReferences(const engine::CloneMap& map) {
  SpawnCharacter::RemapReferences(map);
  unitParent = map.Remap(unitParent);
}

void FriendManager::OnDestroy() { ReleasePools(); }

void FriendManager::ReleasePools() {
  for (auto& p : pools) p.DestoryAll();
  pools.clear();
}

void FriendManager::SetData(const LaneStageView& _stage) {
  stage = _stage;
  speedPowerPerSec = stage.foodPerSecond;
  timeFillPower = speedPowerPerSec > BigDouble::Zero ? (BigDouble(1) / speedPowerPerSec).ToFloat() : 1.f;
  hp = stage.baseHp;
  if (timeFillPower < 1 && HUD) HUD->ShowSpeedMax();
}

void FriendManager::Init() {
  // One pool per soldier record, so no button can ask for a kind without one. The pools of an
  // earlier battle go: the stage (and with it the templates) may have changed.
  for (Characater* u : alives) u->Hide();
  alives.clear();
  count = 0;
  ReleasePools();
  length = static_cast<int>(stage.soldiers.size());
  for (const LaneSoldier& s : stage.soldiers) {
    if (!s.unit) {
      pools.emplace_back();
      continue;
    }
    pools.emplace_back(s.unit, unitParent, poolSize, true);
  }
  indexSelect = -1;
}

void FriendManager::Restart() {
  SpawnCharacter::Restart();
  // The bar reads whether it has a number when it wakes, which the side's activation just did.
  ResetHp();
  ResetEnergy();
  cashTime = 0;
  countMake = 0;
  if (HUD) HUD->InitShower(stage.soldiers, [this](int i) { Select(i); });
  ShowEnergy();
}

void FriendManager::ResetEnergy() {
  const int first = stage.soldiers.empty() ? 0 : stage.soldiers[0].powerNeeded;
  nowPower = std::max(first - 3, 0);
  ShowEnergy();
}

void FriendManager::ShowEnergy() {
  if (!HUD) return;
  HUD->ShowPlayerEnergy(CalculateEnergy(), nowPower);
  HUD->UpdateShowers();
}

bool FriendManager::UsePower(int value) {
  if (nowPower - value < 0) return false;
  nowPower -= value;
  ShowEnergy();
  return true;
}

void FriendManager::AddPower(int value) {
  nowPower += value;
  ShowEnergy();
}

void FriendManager::Select(int index) {
  indexSelect = index;
  SpawnCharacterRandom();
  // Counted for every press, whether a soldier came or not.
  PlayerEvents::Emit(PlayerEvents::Kind::SoldierSpawned, 1, index);
}

void FriendManager::SpawnCharacterRandom() {
  if (indexSelect < 0 || indexSelect >= static_cast<int>(pools.size())) return;
  const LaneSoldier& kind = stage.soldiers[static_cast<size_t>(indexSelect)];
  Pool& pool = pools[static_cast<size_t>(indexSelect)];
  // A locked kind has no button; a stale press for one still buys nothing.
  if (!pool.template_ || !kind.unlock || !GameState::playing) return;
  if (!UsePower(kind.powerNeeded)) return;
  Characater* unit = pool.EmptyObject();
  cashSpawn = unit;
  auto& rnd = scene().random;
  const engine::Vec2 at = transform().position().xy() +
                          engine::Vec2(rnd.Range(rangeMakeX.x, rangeMakeX.y), rnd.Range(rangeMakeY.x, rangeMakeY.y));
  const auto cards = LaneCards::Get();
  unit->hp = kind.hp * cards.hp;
  if (unit->gun) unit->gun->damage = kind.damage * cards.damage;
  unit->powerNeeded = kind.powerNeeded;
  const engine::Vec2 toward = opposite ? opposite->transform().position().xy() : at + engine::Vec2(1, 0);
  // Born registers the unit with the running lane (this side's Add).
  unit->Born(false, nullptr, at, {toward.x, at.y, 0}, nullptr);
  if (onBorn) onBorn(*unit);
  unit->ResetHp();
  unit->StartGame();
  ++countMake;
  ShowEnergy();
  GameState::Vibrate(2);
}

void FriendManager::Remove(Characater* unit) {
  const bool present = std::find(alives.begin(), alives.end(), unit) != alives.end();
  SpawnCharacter::Remove(unit);
  if (present && onUnitDied && unit) onUnitDied(unit->transform().position().xy());
}

void FriendManager::Update() {
  if (foodCheat && scene().input.GetKeyDown("space")) AddPower(kCheatFood);
  if (!GameState::playing) return;
  cashTime += scene().time.deltaTime;
  if (cashTime >= timeFillPower) {
    cashTime -= timeFillPower;
    ++nowPower;
    ShowEnergy();
    return;
  }
  if (HUD) HUD->ShowPlayerEnergy(CalculateEnergy(), nowPower);
}

void FriendManager::Hit() {
  SpawnCharacter::Hit();
  if (shake) shake->Shake();
}

void FriendManager::Dead() {
  SpawnCharacter::Dead();
  if (shake) shake->Shake();
  if (onDead) onDead();
}
