/*
 * Flies a shell along a straight line while its arrow child is lifted by a curve, and deals damage
 * on the first accepted trigger contact. Each launch form first lets the base arm the shell, then
 * shares one routine that places, aims and shows it. The per-frame step moves it, switches the
 * collider off on arrival and later ends the flight, after which the base class ages and hides it.
 */
#include "game/battle/ArrowBullet.h"

#include "engine/core/Scene.h"
#include "engine/physics/Layers.h"
#include "game/battle/Hp.h"

void ArrowBullet::RemapReferences(const engine::CloneMap& map) {
  Bulllet::RemapReferences(map);
  box = map.Remap(box);
}

void ArrowBullet::Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2 pos, Hp* _target) {
  Bulllet::Born(_isEnemy, _damage, pos, _target);
  // The target's position is read once, so the arrow does not follow a target that moves; with no
  // target it aims at its own launch point.
  Launch(pos, _target ? _target->transform().position().xy() : pos);
}

void ArrowBullet::Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2 pos, Hp* _target, engine::Vec2 targetPoint) {
  Bulllet::Born(_isEnemy, _damage, pos, _target, targetPoint);
  Launch(pos, targetPoint);
}

void ArrowBullet::BornToTarget(engine::Vec2 pos, engine::Vec2 _target) {
  Bulllet::BornToTarget(pos, _target);
  Launch(pos, _target);
}

void ArrowBullet::Launch(engine::Vec2 from, engine::Vec2 aim) {
  startPos = from;
  transform().SetPosition({from.x, from.y, 0});
  target = {aim.x, aim.y, 0};
  cash = 0;
  // The mask depends on isEnemy, so the base must have armed the shell before this runs.
  if (box) {
    // Its own side's melee layer holds only units it never hits: no contacts to make there.
    box->excludeLayers = engine::LayerMask::GetMask({isEnemy ? "EnemyMellie" : "FriendMellie"});
    box->SetEnabled(true);
  }
  LookAtTarget(from, aim);
  // Taken after the shell is placed, so the first heading is not measured from where the last
  // flight ended.
  cashPos = ArrowPos();
  targetHeigth = ArcHeight(from, aim, heigth);
  gameObject().SetActive(true);
}

bool ArrowBullet::Move() {
  if (!active) return false;
  Bulllet::Move();
  cash += scene().time.deltaTime;
  if (cash < speed) {
    const float t = engine::Clamp01(speed > 0 ? cash / speed : 1.f);
    cashTime = t;
    const engine::Vec2 p = engine::Vec2::Lerp(startPos, target.xy(), t);
    transform().SetPosition({p.x, p.y, 0});
    if (arrow) arrow->localPosition = {0, curveH.Evaluate(t) * targetHeigth, 0};
  } else {
    if (box) box->SetEnabled(false);
    // With speed 10 and delayDamage 5 the shell stays active until cash passes 15; only then does
    // the base start counting timeAlive.
    if (cash > speed + delayDamage) active = false;
  }
  return true;
}

void ArrowBullet::OnTriggerEnter2D(engine::Collider2D& other) {
  // Hide leaves active true, so the hierarchy check is what stops a second contact from dealing
  // damage after a hit.
  if (!active || !gameObject().activeInHierarchy() || (box && !box->enabled())) return;
  if (!other.gameObject().CompareTag(isEnemy ? "Friend" : "Enemy")) return;
  Hp* hp = other.gameObject().GetComponentInParent<Hp>();
  if (!hp || !CanDamage(hp)) return;
  hp->Damage(damage, isEnemy, transform().position().y);
  Hide();
}
