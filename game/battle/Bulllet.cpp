/*
 * Holds what the shell kinds share: arming, turning the arrow along its path, ageing after the
 * flight, and the smoke trail child. A birth call arms the shell, then every update asks the
 * virtual Move whether it is still flying. Once that answers no, age builds up until the shell
 * hides and becomes free for its pool.
 */
#include "game/battle/Bulllet.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "game/base/tools/Resources.h"
#include "game/battle/Gun.h"
#include "game/battle/Hp.h"

namespace {
// The smoke-trail template, looked up once for the whole run.
engine::GameObject* SmokeTrailTemplate() {
  static bool looked = false;
  static engine::Ref<engine::GameObject> cached;
  // A template that was not found, or has since gone, is asked for again on the next call.
  if (!looked || !cached) {
    looked = true;
    cached = Resources::Load(Bulllet::SmokeTrailResourcePath);
  }
  return cached.get();
}
}  // namespace

void Bulllet::Awake() {
  // A shell cloned from one that already carries a trail keeps it; the name set below is what this
  // check finds.
  if (transform().Find(SmokeTrailResourcePath)) return;
  if (auto* tmpl = SmokeTrailTemplate()) {
    auto* trail = scene().Instantiate(*tmpl, &transform());
    trail->name = SmokeTrailResourcePath;
    trail->SetActive(true);
  }
}

void Bulllet::RemapReferences(const engine::CloneMap& map) {
  arrow = map.Remap(arrow);
  damageFilter = map.Remap(damageFilter);
}

// Resetting the age matters for reuse: a shell hidden early would otherwise carry its old age into
// the next flight. The damage filter is left as it was.
void Bulllet::Arm(bool _isEnemy, const BigDouble& _damage) {
  damage = _damage;
  isEnemy = _isEnemy;
  active = true;
  cashAlive = 0;
}

void Bulllet::Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2, engine::Vec3) { Arm(_isEnemy, _damage); }
void Bulllet::Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2, Hp*) { Arm(_isEnemy, _damage); }
void Bulllet::Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2, Hp*, engine::Vec2) { Arm(_isEnemy, _damage); }
void Bulllet::Born(bool _isEnemy, const BigDouble& _damage, engine::Vec3) { Arm(_isEnemy, _damage); }
void Bulllet::Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2) { Arm(_isEnemy, _damage); }

// Damage and side stay as last armed, so they must be set before this form is used.
void Bulllet::BornToTarget(engine::Vec2, engine::Vec2) {
  active = true;
  cashAlive = 0;
}

engine::Vec2 Bulllet::ArrowPos() const { return (arrow ? arrow : &transform())->position().xy(); }

bool Bulllet::Move() {
  if (activeArrow && arrow) {
    const engine::Vec2 now = arrow->position().xy();
    // A resting arrow keeps its last heading.
    if ((now - cashPos).SqrLength() > 1e-12f) arrow->SetRotation(FindDegree(cashPos, now));
    cashPos = now;
  }
  return false;
}

void Bulllet::Update() {
  // The base Move returns false, so a shell that does not override it ages from its first update.
  if (Move()) return;
  cashAlive += scene().time.deltaTime;
  if (cashAlive >= timeAlive) {
    Hide();
    cashAlive = 0;
  }
}

bool Bulllet::CanDamage(Hp* _target) const { return !damageFilter || damageFilter->CanDamage(_target); }

// Degrees counterclockwise from the positive x axis: from (0, 0) to (0, 2) gives 90.
float Bulllet::FindDegree(engine::Vec2 start, engine::Vec2 _target) {
  return std::atan2(_target.y - start.y, _target.x - start.x) * 180.f / 3.1415927f;
}

void Bulllet::LookAtTarget(engine::Vec2 start, engine::Vec2 _target) { transform().SetRotation(FindDegree(start, _target)); }

float Bulllet::ArcHeight(engine::Vec2 from, engine::Vec2 to, float heigth) {
  // With heigth 5, a launch from y 0 to y 3 gives 8, while one from y 3 to y 0 gives 5.
  return from.y > to.y ? heigth : std::fabs(from.y - to.y) + heigth;
}
