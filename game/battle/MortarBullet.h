#pragma once
// An arcing shell: flies like an arrow (no collider), lies on the aim point for `delayDamage`
// seconds, then explodes: every unit of the other side strictly within `area` of the aim point
// that the launching gun may attack takes the damage.
#include <vector>

#include "engine/anim/Curve.h"
#include "game/battle/Bulllet.h"

class MortarBullet : public engine::Cloneable<MortarBullet, Bulllet> {
public:
  engine::Vec3 target;
  float cash = 0;
  engine::Vec2 startPos;
  float heigth = 5;
  float targetHeigth = 5;
  engine::Curve curveH = engine::Curve({{0, 0}, {0.5f, 1}, {1, 0}});
  float area = 1;
  float delayDamage = 5;
  float cashTime = 0;
  std::vector<Hp*> targets;

  using Bulllet::Born;
  void Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2 pos, Hp* _target) override;
  void Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2 pos, Hp* _target, engine::Vec2 targetPoint) override;
  // The tower's launch: the shell keeps the damage and side it had.
  void BornToTarget(engine::Vec2 pos, engine::Vec2 _target) override;
  bool Move() override;

private:
  void Launch(engine::Vec2 from, engine::Vec2 aim);
  void Explode();
};
