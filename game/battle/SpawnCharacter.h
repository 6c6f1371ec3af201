#pragma once
// One side of the lane battle: the side's base (hit points of its own), the list of the side's
// living units, and the nearest-target and area searches over them that guns and shells use.
#include <vector>

#include "engine/anim/Animator.h"
#include "game/battle/BattleField.h"
#include "game/battle/Characater.h"
#include "game/battle/Hp.h"
#include "game/battle/TargetSearch.h"

class SpawnCharacter : public engine::Cloneable<SpawnCharacter, Hp> {
public:
  bool isEnemy = false;
  int count = 0;
  std::vector<Characater*> alives;
  Hp* finalTarget = nullptr;
  engine::Vec2 pivotBase{-0.5f, 0};
  engine::GameObject* baseObj = nullptr;
  engine::Animator* baseAni = nullptr;
  int destoryBase_sfx = 0;
  int indexCash = -1;
  float distanceCash = TargetSearchCache::kStartDistance;
  float cash2 = 0;
  std::vector<Hp*> targets;
  // The other lane side, whose units search again whenever this side's list changes.
  SpawnCharacter* opposite = nullptr;

  virtual void Restart();
  virtual void Add(Characater* unit);
  virtual void Remove(Characater* unit);
  void Hide() override;
  void ShowBase(const engine::GameObject& look);
  void SetFinalTarget(Hp* _target) { finalTarget = _target; }

  void FindTarget();
  void DamageUnit();
  void UpdateState();

  void Hit() override;
  void Dead() override;

  Hp* FindNearTarget(engine::Vec2 pos);
  Hp* FindNearTarget(engine::Vec2 pos, RangeY rangeY);
  Hp* FindNearTarget(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight);
  Hp* FindNearTarget(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight, const CanTargetFn& canTarget);
  static bool InRangeX(engine::Vec2 start, engine::Vec2 target, float rangeX, bool forwardRight) {
    return TargetSearch::InRangeX(start, target, rangeX, forwardRight);
  }
  static bool InRangeY(engine::Vec2 start, engine::Vec2 target, RangeY rangeY) {
    return TargetSearch::InRangeY(start, target, rangeY);
  }
  // Both refill and return the side's one `targets` list: use it before the next search.
  std::vector<Hp*>& FindNearTargets(engine::Vec2 pos, float distance);
  std::vector<Hp*>& FindNearTargetsFront(engine::Vec2 pos, float distance, bool arrow);
  std::vector<Hp*>& FindNearTargetsFront(engine::Vec2 pos, float distance, bool arrow, const CanTargetFn& canTarget);

  void RemapReferences(const engine::CloneMap& map) override;

private:
  void OppositeSearchAgain();
};
