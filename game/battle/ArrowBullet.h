#pragma once
// An arcing arrow: flies in a straight line from the launch point to the aim point in `speed`
// seconds while its visual part rises and falls along `curveH`; during the flight it hits the
// first allowed body of the other side that it touches (not necessarily its target).
#include "engine/anim/Curve.h"
#include "engine/physics/Collider2D.h"
#include "game/battle/Bulllet.h"

class ArrowBullet : public engine::Cloneable<ArrowBullet, Bulllet> {
public:
  engine::Vec3 target;
  float cash = 0;
  engine::Vec2 startPos;
  float heigth = 5;
  float targetHeigth = 5;
  engine::Curve curveH = engine::Curve({{0, 0}, {0.5f, 1}, {1, 0}});
  engine::Collider2D* box = nullptr;
  float delayDamage = 5;
  float cashTime = 0;

  using Bulllet::Born;
  void Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2 pos, Hp* _target) override;
  void Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2 pos, Hp* _target, engine::Vec2 targetPoint) override;
  // The tower's launch: the shell keeps the damage and side it had.
  void BornToTarget(engine::Vec2 pos, engine::Vec2 _target) override;
  bool Move() override;

  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void RemapReferences(const engine::CloneMap& map) override;

private:
  void Launch(engine::Vec2 from, engine::Vec2 aim);
};
