/*
 * Flies a shot towards its goal and settles it once. Born resets the shot and turns it towards the
 * target; each Move call then advances it by one frame's distance until the rest of the way fits
 * into a step, and Deliver applies the damage. Both endings, arrival and a lost target, clear
 * `active` and hide the shot.
 */
#include "game/battle/DirectBullet.h"

#include "engine/core/Scene.h"
#include "game/battle/Hp.h"

void DirectBullet::RemapReferences(const engine::CloneMap& map) {
  Bulllet::RemapReferences(map);
  collider = map.Remap(collider);
}

void DirectBullet::Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2 pos, Hp* _target) {
  Bulllet::Born(_isEnemy, _damage, pos, _target);
  useTargetPoint = false;
  gameObject().SetActive(true);
  transform().SetPosition({pos.x, pos.y, 0});
  target = _target;
  damageSubmitted = false;
  if (_target) LookAtTarget(pos, _target->transform().position().xy());
  if (collider) collider->SetEnabled(false);
}

void DirectBullet::Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2 pos, Hp* _target, engine::Vec2 _targetPoint) {
  Born(_isEnemy, _damage, pos, _target);
  // Set only after the shorter Born, which clears this flag and aims at the target itself.
  useTargetPoint = true;
  targetPoint = _targetPoint;
  LookAtTarget(pos, _targetPoint);
}

bool DirectBullet::Move() {
  if (!active) return false;
  Bulllet::Move();
  Hp* t = target.get();
  // This holds for a fixed point too: the shot vanishes with its target even though it isn't
  // flying to it.
  if (!t || !t->gameObject().activeInHierarchy()) {
    active = false;
    Hide();
    return false;
  }
  const engine::Vec2 pos = transform().position().xy();
  const engine::Vec2 goal = useTargetPoint ? targetPoint : t->transform().position().xy();
  const float step = speed * scene().time.deltaTime;
  // At speed 10 and a 0.02 s frame the step is 0.2, so with 0.15 left the shot lands exactly on
  // the goal instead of flying past.
  if (engine::Vec2::Distance(pos, goal) <= step) {
    transform().SetPosition({goal.x, goal.y, 0});
    Deliver();
    return false;
  }
  LookAtTarget(pos, goal);
  const engine::Vec2 next = pos + (goal - pos).Normalized() * step;
  transform().SetPosition({next.x, next.y, 0});
  return true;
}

void DirectBullet::Deliver() {
  if (damageSubmitted) return;
  active = false;
  damageSubmitted = true;
  Hp* t = target.get();
  // A target that CanDamage refuses takes nothing, yet the shot is used up all the same.
  if (t && t->gameObject().activeInHierarchy() && CanDamage(t)) t->Damage(damage, isEnemy, transform().position().y);
  Hide();
}
