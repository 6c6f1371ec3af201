/*
 * Runs a pooled mover that moves each update, ages and hides itself when its time or its hit
 * points run out. Being born resets both, so a reused object starts fresh.
 */
#include "game/battle/BaseEnemy.h"

#include <cmath>

#include "engine/core/Scene.h"

void BaseEnemy::Born() {
  hp = 100;
  cashAlive = 0;
}

void BaseEnemy::Damage(int amount) {
  hp -= amount;
  if (hp <= 0) Hide();
}

void BaseEnemy::Update() {
  Move();
  if (cashAlive >= timeAlive) {
    Hide();
    cashAlive = 0;
  } else {
    cashAlive += scene().time.deltaTime;
  }
}

void DirectEnemy::Born(engine::Vec3 pos, engine::Vec3 direction) {
  BaseEnemy::Born();
  gameObject().SetActive(true);
  transform().SetPosition(pos);
  dir = direction;
  transform().SetRotation(direction.z);
}

void DirectEnemy::Move() {
  const float a = transform().rotation() * engine::kDeg2Rad;
  // Rotation 0 gives (0, 1) and 90 degrees gives (-1, 0).
  const engine::Vec3 up{-std::sin(a), std::cos(a), 0};
  transform().Translate(up * (speed * scene().time.deltaTime));
}
