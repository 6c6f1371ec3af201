/*
 * Answers guns and shells by passing each call to the side it concerns, the player's or the
 * enemy's SpawnCharacter. The constructor makes the two each other's opposite, and side() picks
 * one by flag. A missing side gives null or an empty list and ignores Add and Remove.
 */
#include "game/battle/LaneBattleField.h"

LaneBattleField::LaneBattleField(SpawnCharacter* friendSide, SpawnCharacter* enemySide)
    : friend_(friendSide), enemy_(enemySide) {
  if (friend_ && enemy_) {
    friend_->opposite = enemy_;
    enemy_->opposite = friend_;
  }
}

Hp* LaneBattleField::FindNearEnemySoldier(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight,
                                          const CanTargetFn& canTarget) {
  return enemy_ ? enemy_->FindNearTarget(pos, rangeX, rangeY, forwardRight, canTarget) : nullptr;
}

Hp* LaneBattleField::FindNearPlayerSoldier(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight,
                                           const CanTargetFn& canTarget) {
  return friend_ ? friend_->FindNearTarget(pos, rangeX, rangeY, forwardRight, canTarget) : nullptr;
}

const std::vector<Hp*>& LaneBattleField::FindTargets(bool isEnemySide, engine::Vec2 pos, float distance) {
  SpawnCharacter* s = side(isEnemySide);
  // The fallback is a member because a reference is returned; a local empty list would be gone
  // before the caller reads it.
  return s ? s->FindNearTargets(pos, distance) : noTargets_;
}

const std::vector<Characater*>& LaneBattleField::Units(bool isEnemySide) {
  SpawnCharacter* s = side(isEnemySide);
  // The caller gets the side's own list, not a copy, so changes to it during a loop show up there.
  return s ? s->alives : none_;
}

Hp* LaneBattleField::Base(bool isEnemySide) {
  SpawnCharacter* s = side(isEnemySide);
  return s ? s->finalTarget : nullptr;
}

void LaneBattleField::Add(bool isEnemySide, Characater* unit) {
  if (SpawnCharacter* s = side(isEnemySide)) s->Add(unit);
}

void LaneBattleField::Remove(bool isEnemySide, Characater* unit) {
  if (SpawnCharacter* s = side(isEnemySide)) s->Remove(unit);
}

void LaneBattleField::AddReward(const BigDouble& amount, engine::Vec2 pos) {
  if (onReward) onReward(amount, pos);
}
