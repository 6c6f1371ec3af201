#pragma once
// A standalone tap-to-fire tower: after its reload a tap on the tower launches one shell from its
// pool at the aim marker. It runs every frame; the reload counts down once per frame by the
// fixed step length.
#include "engine/physics/Collider2D.h"
#include "game/base/tools/ObjectPool.h"
#include "game/battle/Bulllet.h"

class MortarTower : public engine::Cloneable<MortarTower> {
public:
  enum class State { Idle = 0, Find = 1, Rotating = 2, Reloading = 3, Fire = 4 };

  State state = State::Idle;
  engine::Transform* target = nullptr;  // aim marker
  Korvel::Tool::ObjectPool<Bulllet> gun;
  float fireRate = 3;
  float timer = 0;
  engine::CircleCollider2D* collider = nullptr;
  engine::Vec2 cashPos;
  bool click = false;

  MortarTower() = default;
  MortarTower(const MortarTower& other);

  void RemapReferences(const engine::CloneMap& map) override;

protected:
  void Awake() override;
  void Update() override;

private:
  engine::Vec2 TouchWorldPoint() const;
};
