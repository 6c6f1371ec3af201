#pragma once
// What a unit, its gun and its shells need of the battle they fight in. The merge arena
// implements it (and the lane battle through LaneBattleField); units and guns never see the
// arena's own types, so the two can be built and tested apart.
//
// Sides: `isEnemy` false is the player's side. A player unit's gun searches the enemy side
// (FindNearEnemySoldier, forwardRight true), an enemy unit's gun the player side
// (FindNearPlayerSoldier, forwardRight false).
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "game/base/PerGame.h"
#include "game/economy/BigDouble.h"

class Hp;
class Characater;

// Optional predicate of a search: empty means "every candidate is acceptable".
using CanTargetFn = std::function<bool(Hp*)>;

// Vertical window of a search as (lowest, highest) allowed y offset from the searcher:
// x = lowest, y = highest. Ends are included.
using RangeY = engine::Vec2;

class IBattleField {
public:
  virtual ~IBattleField() = default;

  // The battle running now (null outside a battle: units then fight nobody).
  static IBattleField* Current() { return current_; }
  static void SetCurrent(IBattleField* field) { current_ = field; }

  // Nearest unit of the enemy (opponent) side inside the windows, or the enemy base when it is
  // usable and nearer along x; null when nothing qualifies. rangeX may be +infinity.
  virtual Hp* FindNearEnemySoldier(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight,
                                   const CanTargetFn& canTarget) = 0;
  // The same over the player's side and the player's base.
  virtual Hp* FindNearPlayerSoldier(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight,
                                    const CanTargetFn& canTarget) = 0;

  // Every living unit of side `isEnemySide` whose x/y distance from pos is strictly less than
  // distance, in list order (the merge arena lists units only; a lane side adds its base under
  // the same test). The list is the side's reused scratch list: use it before the next call on
  // the same side. Mortar explosions use it.
  virtual const std::vector<Hp*>& FindTargets(bool isEnemySide, engine::Vec2 pos, float distance) = 0;

  // Area melee needs the opposing side itself: its living units in list order and its base.
  virtual const std::vector<Characater*>& Units(bool isEnemySide) = 0;
  virtual Hp* Base(bool isEnemySide) = 0;  // null when the side has none

  // Whether target is one of the battle's bases (guns aim at a base's front, level with the muzzle).
  virtual bool IsMergeBase(const Hp* target) const = 0;

  // Registration of a born unit in its side list, and its removal when it dies or is destroyed. Removing the
  // last unit of a side ends the battle for that side; removing an absent unit does nothing.
  virtual void Add(bool isEnemySide, Characater* unit) = 0;
  virtual void Remove(bool isEnemySide, Characater* unit) = 0;

  // Kill reward of an enemy unit that died at pos (amount 1 per kill).
  virtual void AddReward(const BigDouble& amount, engine::Vec2 pos) = 0;

private:
  static inline IBattleField* current_ = nullptr;
  static inline const bool resetRegistered_ = PerGame::OnReset([] { current_ = nullptr; });
};

// The board item that carries a unit in the merge arena (ItemMerge). A unit hides its owner when
// it dies or is cleared; the owner removes the unit from its side list and destroys it.
class IUnitOwner {
public:
  virtual ~IUnitOwner() = default;
  virtual void Hide() = 0;
};
