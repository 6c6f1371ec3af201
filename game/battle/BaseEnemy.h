#pragma once
// A small pooled timed mover: it lives `timeAlive` seconds after its birth, then hides.
// DirectEnemy also flies along its own up direction.
#include "engine/core/Object.h"
#include "game/base/tools/ObjectPool.h"

class BaseEnemy : public engine::Cloneable<BaseEnemy>, public Korvel::Tool::ObjectPoolInterface {
public:
  int hp = 100;
  float speed = 10;
  float timeAlive = 4;
  float cashAlive = 0;

  bool GetState() override { return gameObject().activeSelf(); }
  void Hide() override { gameObject().SetActive(false); }

  virtual void Born();
  virtual void Move() {}
  void Damage(int amount);

protected:
  void Update() override;
};

class DirectEnemy : public engine::Cloneable<DirectEnemy, BaseEnemy> {
public:
  engine::Vec3 dir;

  using BaseEnemy::Born;
  // Shown at pos with its rotation angles set to direction (z: degrees).
  void Born(engine::Vec3 pos, engine::Vec3 direction);
  void Move() override;
};
