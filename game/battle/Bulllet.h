#pragma once
// A pooled shell. The base forms of Born only arm it (damage, side, in flight, age 0); the three
// kinds place, show and fly it: ArrowBullet (arcs, hits what it touches), DirectBullet (homes on
// its target) and MortarBullet (arcs, explodes over an area). After its flight a shell lies for
// `timeAlive` seconds and goes back to its pool.
#include <string>

#include "engine/core/Object.h"
#include "game/base/tools/ObjectPool.h"
#include "game/economy/BigDouble.h"

class Gun;
class Hp;

class Bulllet : public engine::Cloneable<Bulllet>, public Korvel::Tool::ObjectPoolInterface {
public:
  static constexpr const char* SmokeTrailResourcePath = "BulletSmokeTrail";

  bool active = false;
  float speed = 10;  // arcing kinds: flight time in seconds; homing kind: world units per second
  float timeAlive = 4;
  bool isEnemy = false;
  BigDouble damage;
  Gun* damageFilter = nullptr;
  bool activeArrow = false;
  engine::Transform* arrow = nullptr;
  engine::Vec2 cashPos;
  float cashAlive = 0;

  bool GetState() override { return gameObject().activeSelf(); }
  void Hide() override { gameObject().SetActive(false); }

  virtual void Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2 pos, engine::Vec3 dir);
  virtual void Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2 pos, Hp* _target);
  virtual void Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2 pos, Hp* _target, engine::Vec2 targetPoint);
  virtual void Born(bool _isEnemy, const BigDouble& _damage, engine::Vec3 pos);
  virtual void Born(bool _isEnemy, const BigDouble& _damage, engine::Vec2 pos);
  virtual void BornToTarget(engine::Vec2 pos, engine::Vec2 _target);
  // Returns whether the shell is still flying; the base only turns the arrow along its movement.
  virtual bool Move();
  void Born() { cashAlive = 0; }

  void SetDamageFilter(Gun* gun) { damageFilter = gun; }
  bool CanDamage(Hp* _target) const;
  void LookAtTarget(engine::Vec2 start, engine::Vec2 _target);
  static float FindDegree(engine::Vec2 start, engine::Vec2 _target);
  bool ChekAlive() const { return active; }

  void RemapReferences(const engine::CloneMap& map) override;

protected:
  void Awake() override;  // attaches the smoke trail
  void Update() override;  // flies, then ages once the flight is over
  void Arm(bool _isEnemy, const BigDouble& _damage);
  engine::Vec2 ArrowPos() const;
  // Height of the arc: `heigth` over a launch above the aim, plus the climb otherwise.
  static float ArcHeight(engine::Vec2 from, engine::Vec2 to, float heigth);
};
