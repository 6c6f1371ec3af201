#pragma once
// A homing shot: flies at `speed` world units per second to its target (or to a fixed point)
// and delivers its damage on arrival, at most once. Its own collider stays off: hits come only
// from arriving. A target that is gone or inactive makes it vanish without damage.
#include "engine/physics/Collider2D.h"
#include "game/battle/Bulllet.h"

class DirectBullet : public engine::Cloneable<DirectBullet, Bulllet> {
public:
  engine::Vec3 dir;
  engine::Ref<Hp> target;
  engine::Collider2D* collider = nullptr;
  int damage_sfx = 0;
  bool useTargetPoint = false;
  engine::Vec2 targetPoint;
  bool damageSubmitted = false;

  using Bulllet::Born;
  void Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2 pos, Hp* _target) override;
  void Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2 pos, Hp* _target, engine::Vec2 _targetPoint) override;
  bool Move() override;

  void RemapReferences(const engine::CloneMap& map) override;

private:
  void Deliver();
};
