#pragma once
// The lane battle as the field its units fight in: the player's side and the enemy side are two
// SpawnCharacter objects, whose searches answer the guns and shells. Kill rewards of the lane
// battle are paid by its own flow, so AddReward only forwards to `onReward` when one is set.
#include <functional>

#include "game/battle/BattleField.h"
#include "game/battle/SpawnCharacter.h"

class LaneBattleField : public IBattleField {
public:
  LaneBattleField(SpawnCharacter* friendSide, SpawnCharacter* enemySide);

  std::function<void(const BigDouble&, engine::Vec2)> onReward;

  Hp* FindNearEnemySoldier(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight,
                           const CanTargetFn& canTarget) override;
  Hp* FindNearPlayerSoldier(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight,
                            const CanTargetFn& canTarget) override;
  const std::vector<Hp*>& FindTargets(bool isEnemySide, engine::Vec2 pos, float distance) override;
  const std::vector<Characater*>& Units(bool isEnemySide) override;
  Hp* Base(bool isEnemySide) override;
  bool IsMergeBase(const Hp*) const override { return false; }
  void Add(bool isEnemySide, Characater* unit) override;
  void Remove(bool isEnemySide, Characater* unit) override;
  void AddReward(const BigDouble& amount, engine::Vec2 pos) override;

  SpawnCharacter* side(bool isEnemySide) const { return isEnemySide ? enemy_ : friend_; }

private:
  SpawnCharacter* friend_;
  SpawnCharacter* enemy_;
  std::vector<Characater*> none_;
  std::vector<Hp*> noTargets_;
};
