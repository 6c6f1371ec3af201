/*
 * Moves a shell in a straight line while its arrow rises and falls on a curve, then damages units
 * around the aim point. Each birth runs the base version first and then Launch, which resets clock
 * and path. Move advances that clock and calls Explode once flight and delay have passed.
 */
#include "game/battle/MortarBullet.h"

#include "engine/core/Recycling.h"
#include "engine/core/Scene.h"
#include "game/battle/BattleField.h"
#include "game/battle/Hp.h"

void MortarBullet::Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2 pos, Hp* _target) {
  Bulllet::Born(_isEnemy, _damage, pos, _target);
  Launch(pos, _target ? _target->transform().position().xy() : pos);
}

void MortarBullet::Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2 pos, Hp* _target, engine::Vec2 targetPoint) {
  Bulllet::Born(_isEnemy, _damage, pos, _target, targetPoint);
  Launch(pos, targetPoint);
}

void MortarBullet::BornToTarget(engine::Vec2 pos, engine::Vec2 _target) {
  Bulllet::BornToTarget(pos, _target);
  Launch(pos, _target);
}

void MortarBullet::Launch(engine::Vec2 from, engine::Vec2 aim) {
  gameObject().SetActive(true);
  startPos = from;
  transform().SetPosition({from.x, from.y, 0});
  target = {aim.x, aim.y, 0};
  cash = 0;
  LookAtTarget(from, aim);
  // Read after the shell is placed, so the first heading is measured from this launch, not an
  // earlier flight.
  cashPos = ArrowPos();
  targetHeigth = ArcHeight(from, aim, heigth);
}

bool MortarBullet::Move() {
  if (!active) return false;
  Bulllet::Move();
  cash += scene().time.deltaTime;
  // Here speed is the flight time in seconds: at speed 2, a cash of 1 gives t = 0.5, halfway along
  // and at the curve's peak. From speed up to speed + delayDamage neither branch runs, so the
  // shell waits.
  if (cash < speed) {
    const float t = engine::Clamp01(speed > 0 ? cash / speed : 1.f);
    cashTime = t;
    const engine::Vec2 p = engine::Vec2::Lerp(startPos, target.xy(), t);
    transform().SetPosition({p.x, p.y, 0});
    if (arrow) {
      arrow->localPosition = {0, curveH.Evaluate(t) * targetHeigth, 0};
      const engine::Vec2 now = arrow->position().xy();
      if ((now - cashPos).SqrLength() > 1e-12f) arrow->SetRotation(FindDegree(cashPos, now));
      cashPos = now;
    }
  } else if (cash > speed + delayDamage) {
    Explode();
    active = false;
  }
  return true;
}

void MortarBullet::Explode() {
  Hide();
  auto* field = IBattleField::Current();
  if (!field) return;
  const float y = transform().position().y;
  // One list for every shell's explosion instead of one per shell, each grown on its first
  // crowd (the member stays the empty scratch list it always was between explosions).
  static engine::KeptList<Hp*> hits;
  engine::KeptList<Hp*>::Lease list(hits);
  const auto& found = field->FindTargets(!isEnemy, target.xy(), area);
  // Copied before any damage, so the loop does not walk the field's own result while Damage runs.
  list->assign(found.begin(), found.end());
  for (Hp* h : *list)
    if (h && CanDamage(h)) h->Damage(damage, isEnemy, y);
  targets.clear();
}
