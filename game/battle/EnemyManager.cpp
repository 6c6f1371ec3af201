/*
 * Runs the enemy side from wave set to victory. Restart has InitData set the base's hit points,
 * count the enemies of all groups into alive and line up the unit pools. Once Play has cleared
 * end, Spawn waits out each group's delay on the fixed step and SpawnCharacter sends the group.
 * Because alive includes enemies still to come, a win by count also needs end, which is set after
 * the last group. Dead reports a win whatever the count.
 */
#include "game/battle/EnemyManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/battle/Characater.h"
#include "game/battle/Gun.h"
#include "game/economy/PlayerEvents.h"
#include "game/base/GameState.h"

using Base = ::SpawnCharacter;

void EnemyManager::RemapReferences(const engine::CloneMap& map) {
  Base::RemapReferences(map);
  unitParent = map.Remap(unitParent);
}

void EnemyManager::OnDestroy() {
  for (auto& p : pools) p.DestoryAll();
  pools.clear();
}

BigDouble EnemyManager::BaseHp(const BigDouble& waveSetHp, int era) {
  // Era 2 leaves the value unchanged, era 3 multiplies it by 1.1 and era 5 by 3.3.
  if (era > 2) return waveSetHp * BigDouble(static_cast<double>(era - 2) * 1.1);
  return waveSetHp;
}

void EnemyManager::InitData() {
  hp = BaseHp(data.hp, eraIndex);
  ResetHp();

  characters.clear();
  alive = 0;
  for (size_t w = data.waves.size(); w-- > 0;) {
    const LaneWave& g = data.waves[w];
    const int k = g.soldier;
    Characater* t = k >= 0 && k < static_cast<int>(data.soldiers.size()) ? data.soldiers[static_cast<size_t>(k)].unit : nullptr;
    if (t && std::find(characters.begin(), characters.end(), t) == characters.end()) characters.push_back(t);
    // A group with a bad soldier index is counted here as well; SpawnCharacter takes its units off
    // again when they can't be made. A negative count adds nothing.
    alive += std::max(g.count, 0);
  }
  total_ = alive;

  // Pools whose template is still needed are kept; the others go.
  for (auto& p : pools) p.ForEach([](Characater* u) { u->ReStart(); });
  // Backwards, so erasing a pool doesn't shift the ones still to be visited.
  for (size_t i = pools.size(); i-- > 0;) {
    Pool& p = pools[i];
    p.HideAll();
    const std::string name = p.template_ ? p.template_->gameObject().name : std::string();
    const auto before = characters.size();
    // Templates are matched by name. A match means this pool serves the new wave set, and striking
    // it from the list keeps a second pool from being made below; no match means the pool is no
    // longer needed.
    characters.erase(std::remove_if(characters.begin(), characters.end(),
                                    [&](Characater* c) { return c->gameObject().name == name; }),
                     characters.end());
    if (characters.size() == before) {
      p.DestoryAll();
      pools.erase(pools.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (Characater* t : characters) pools.emplace_back(t, unitParent, poolSize, true);
  characters.clear();

  // The loop of the previous wave set stops; the battle's start plays this one's.
  if (ambient) ambient(data.ambient_sfx, false);
}

void EnemyManager::Restart() {
  Base::Restart();
  wave = 0;
  cashTime = 0;
  InitData();
  ShowCount();
}

void EnemyManager::Spawn() {
  if (!GameState::playing || end) return;
  // Checked before the index is used, which also covers a wave set without groups.
  if (wave < 0 || wave >= static_cast<int>(data.waves.size())) {
    End();
    return;
  }
  const float delay = data.waves[static_cast<size_t>(wave)].delay;
  if (cashTime > delay) {
    // The remainder carries over to the next group: 1.02 against a delay of 1 leaves 0.02. The
    // comparison is strict and a spawning step adds no time, so even a delay of 0 waits until some
    // time has built up.
    cashTime -= delay;
    SpawnCharacter();
  } else {
    cashTime += scene().time.fixedDeltaTime;
  }
}

Characater* EnemyManager::FindEnemy(const Characater* _template) {
  if (_template)
    for (size_t i = pools.size(); i-- > 0;)
      if (pools[i].template_ && pools[i].template_->gameObject().name == _template->gameObject().name)
        return pools[i].EmptyObject();
  engine::log::Info("-----> Not Found");
  return nullptr;
}

void EnemyManager::SpawnCharacter() {
  const LaneWave g = data.waves[static_cast<size_t>(wave)];
  const bool known = g.soldier >= 0 && g.soldier < static_cast<int>(data.soldiers.size());
  const LaneSoldier kind = known ? data.soldiers[static_cast<size_t>(g.soldier)] : LaneSoldier{};
  auto& rnd = scene().random;
  int missing = 0;
  for (int i = 0; i < g.count; ++i) {
    const engine::Vec2 at = transform().position().xy() +
                            engine::Vec2(rnd.Range(rangeMakeX.x, rangeMakeX.y), rnd.Range(rangeMakeY.x, rangeMakeY.y));
    Characater* unit = FindEnemy(kind.unit);
    if (!unit) {
      ++missing;
      continue;
    }
    cashSpawn = unit;
    unit->hp = kind.hp;
    if (unit->gun) unit->gun->damage = kind.damage;
    unit->powerNeeded = kind.powerNeeded;
    // The target takes only its x from the other side and keeps the unit's own y, so each unit
    // heads straight along its row. Without an opposite side it is one unit to the left.
    const engine::Vec2 toward = opposite ? opposite->transform().position().xy() : at - engine::Vec2(1, 0);
    unit->Born(true, nullptr, at, {toward.x, at.y, 0}, nullptr);
    if (onBorn) onBorn(*unit);
    unit->ResetHp();
    unit->StartGame();
  }
  ++wave;
  if (opposite) opposite->FindTarget();
  // Must come before the check on missing units, which needs end: if a last group of 3 finds no
  // pool and only those 3 were left, the battle is won here.
  if (wave >= static_cast<int>(data.waves.size())) End();
  // A unit that could not come is not waited for: the battle stays winnable.
  if (missing > 0) {
    alive -= missing;
    ShowCount();
    if (alive <= 0 && end && onWin) onWin();
  }
}

void EnemyManager::Remove(Characater* unit) {
  // Looked up before the base class handles the removal, so that removing a unit which isn't on
  // the list neither lowers alive nor reports a death.
  const bool present = std::find(alives.begin(), alives.end(), unit) != alives.end();
  Base::Remove(unit);
  if (!present) return;
  if (onUnitDied && unit) onUnitDied(unit->transform().position().xy());
  PlayerEvents::Emit(PlayerEvents::Kind::EnemyDefeated);
  --alive;
  ShowCount();
  if (alive <= 0 && end && onWin) onWin();
}

void EnemyManager::End() {
  // Keeps repeated calls harmless. Ending only stops the spawning; the win is reported elsewhere.
  if (end) return;
  end = true;
  engine::log::Info("--------------<End>---------------");
}

void EnemyManager::ShowCount() {
  if (!HUD) return;
  HUD->ShowEnergyEnergy(std::max(alive, 0));
  // Progress is the number already gone: with 12 in total and 5 alive it shows 7 of 12.
  HUD->ShowWave(total_ - std::max(alive, 0), total_);
}

void EnemyManager::Damage(const BigDouble& value, bool isEnemy, float y) {
  // What a hit pays is counted once, at the hit: the hit points it took off a standing base,
  // during a running battle. A base already at 0 pays nothing more.
  BigDouble paid = BigDouble::Zero;
  // Worked out before the base class applies the hit, while nowHp is still the old value: 50
  // damage on 30 left pays 30.
  if (GameState::playing && nowHp > BigDouble::Zero && value > BigDouble::Zero) paid = value < nowHp ? value : nowHp;
  Base::Damage(value, isEnemy, y);
  if (paid > BigDouble::Zero && onReward) onReward(paid, transform().position().xy());
}

void EnemyManager::Hit() { Base::Hit(); }

void EnemyManager::Dead() {
  Base::Dead();
  if (ambient) ambient(data.ambient_sfx, false);
  if (onWin) onWin();
}
