/*
 * Keeps one side's living units and its base, and answers target searches over both. Add and
 * Remove change the list and count together, then make the other side's units search again, while
 * the per-step calls are passed on to the units. The searches treat finalTarget as one more
 * candidate after the units. They leave their results in members, so a later search overwrites an
 * earlier one.
 */
#include "game/battle/SpawnCharacter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "game/battle/BattleHooks.h"

void SpawnCharacter::RemapReferences(const engine::CloneMap& map) {
  // A clone starts with pointers into the tree it was copied from; these lines turn them to the
  // copy's own objects, after the base class has done the same for its part.
  Hp::RemapReferences(map);
  finalTarget = map.Remap(finalTarget);
  baseObj = map.Remap(baseObj);
  baseAni = map.Remap(baseAni);
}

void SpawnCharacter::OppositeSearchAgain() {
  if (!opposite) return;
  for (Characater* u : opposite->alives) u->FindTarget();
}

void SpawnCharacter::Add(Characater* unit) {
  alives.push_back(unit);
  ++count;
  OppositeSearchAgain();
}

void SpawnCharacter::Remove(Characater* unit) {
  auto it = std::find(alives.begin(), alives.end(), unit);
  // A unit that is not listed changes nothing, so a second Remove cannot push count below the size
  // of the list.
  if (it == alives.end()) return;
  alives.erase(it);
  --count;
  OppositeSearchAgain();
}

void SpawnCharacter::Restart() {
  for (Characater* u : alives) u->Hide();
  ResetHp();
  alives.clear();
  count = 0;
  gameObject().SetActive(true);
}

void SpawnCharacter::Hide() {
  gameObject().SetActive(false);
  if (baseObj) baseObj->SetActive(false);
}

void SpawnCharacter::ShowBase(const engine::GameObject& look) {
  // The old look is destroyed before its pointer is overwritten; baseAni is then replaced too, and
  // becomes null when the new look has no Animator.
  if (baseObj) scene().Destroy(baseObj);
  baseObj = scene().Instantiate(look, &transform());
  baseObj->transform.localPosition = {pivotBase.x, pivotBase.y, 0};
  baseObj->SetActive(true);
  baseAni = baseObj->GetComponent<engine::Animator>();
  if (baseAni) {
    // A fresh start: parameters back to their defaults, the default state from its beginning.
    baseAni->SetEnabled(false);
    baseAni->SetEnabled(true);
  }
  ResetHp();
}

void SpawnCharacter::FindTarget() {
  for (Characater* u : alives) u->FindTarget();
}

void SpawnCharacter::DamageUnit() {
  for (Characater* u : alives) u->Fire();
}

void SpawnCharacter::UpdateState() {
  // A dying unit leaves the list during its own check.
  const std::vector<Characater*> snapshot = alives;
  // The copy still visits units that were removed earlier in this loop, so a unit must outlive the
  // loop even after it has left alives.
  for (Characater* u : snapshot) u->UpdataDamage();
  if (finalTarget) finalTarget->ChekHp();
}

void SpawnCharacter::Hit() {
  if (baseAni && baseAni->HasState("Damage")) baseAni->Play("Damage");
}

void SpawnCharacter::Dead() {
  if (baseAni && baseAni->HasState("Destory")) baseAni->Play("Destory");
  BattleHooks::PlayBaseDestroyedSound(destoryBase_sfx);
}

Hp* SpawnCharacter::FindNearTarget(engine::Vec2 pos) {
  return FindNearTarget(pos, TargetSearch::kInfinity, TargetSearch::Unlimited(), true, {});
}
Hp* SpawnCharacter::FindNearTarget(engine::Vec2 pos, RangeY rangeY) {
  return FindNearTarget(pos, TargetSearch::kInfinity, rangeY, true, {});
}
Hp* SpawnCharacter::FindNearTarget(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight) {
  return FindNearTarget(pos, rangeX, rangeY, forwardRight, {});
}

Hp* SpawnCharacter::FindNearTarget(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight,
                                   const CanTargetFn& canTarget) {
  TargetSearchCache c;
  Characater* best = TargetSearch::FindNear(alives, pos, rangeX, rangeY, forwardRight, canTarget, c);
  indexCash = c.indexCash;
  distanceCash = c.distanceCash;
  cash2 = c.cash2;
  // The base is measured along x only and has no vertical window.
  if (finalTarget && (!canTarget || canTarget(finalTarget))) {
    const float bx = finalTarget->transform().position().x;
    // The base wins only when strictly nearer than the best unit. From (0, 0), a unit at (3, 4) is
    // 5 away, so a base at x = 4 is returned and one at x = 5 is not. With no unit found,
    // distanceCash is 10000 and the base must be nearer than that.
    if (InRangeX(pos, {bx, pos.y}, rangeX, forwardRight) && distanceCash > std::fabs(bx - pos.x)) return finalTarget;
  }
  return best;
}

std::vector<Hp*>& SpawnCharacter::FindNearTargets(engine::Vec2 pos, float distance) {
  targets.clear();
  for (Characater* u : alives)
    if (engine::Vec2::Distance(pos, u->transform().position().xy()) < distance) targets.push_back(u);
  if (finalTarget && engine::Vec2::Distance(pos, finalTarget->transform().position().xy()) < distance)
    targets.push_back(finalTarget);
  return targets;
}

std::vector<Hp*>& SpawnCharacter::FindNearTargetsFront(engine::Vec2 pos, float distance, bool arrow) {
  return FindNearTargetsFront(pos, distance, arrow, {});
}

std::vector<Hp*>& SpawnCharacter::FindNearTargetsFront(engine::Vec2 pos, float distance, bool arrow,
                                                       const CanTargetFn& canTarget) {
  targets.clear();
  auto accept = [&](Hp* h) {
    if (canTarget && !canTarget(h)) return false;
    const engine::Vec2 p = h->transform().position().xy();
    if (!(engine::Vec2::Distance(pos, p) < distance)) return false;
    // A target at exactly the same x is in front for neither direction.
    return arrow ? p.x > pos.x : p.x < pos.x;
  };
  for (Characater* u : alives)
    if (accept(u)) targets.push_back(u);
  if (finalTarget && accept(finalTarget)) targets.push_back(finalTarget);
  return targets;
}
