/*
 * Runs a firing cycle: a shot leads to waiting for a tap, the tap to reloading, and an expired
 * timer to the next shot. The timer falls on every update whatever the state, so an early tap is
 * kept and fires once the reload ends. Awake starts in Reloading, so the first shell needs no tap.
 */
#include "game/battle/MortarTower.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

MortarTower::MortarTower(const MortarTower& other)
    : engine::Cloneable<MortarTower>(other),
      state(other.state),
      target(other.target),
      fireRate(other.fireRate),
      timer(other.timer),
      collider(other.collider),
      cashPos(other.cashPos),
      click(other.click) {
  // Only the pool's settings are taken over; the copy sets up its own pool in Awake.
  gun.template_ = other.gun.template_;
  gun.parent = other.gun.parent;
  gun.lengthItems = other.gun.lengthItems;
}

void MortarTower::RemapReferences(const engine::CloneMap& map) {
  target = map.Remap(target);
  collider = map.Remap(collider);
  gun.template_ = map.Remap(gun.template_);
  gun.parent = map.Remap(gun.parent);
}

void MortarTower::Awake() {
  // Detached so that turning the tower cannot swing the marker around with it.
  if (target) target->SetParent(nullptr, true);
  gun.Init();
  state = State::Reloading;
  if (!collider) collider = GetComponent<engine::CircleCollider2D>();
}

engine::Vec2 MortarTower::TouchWorldPoint() const {
  const engine::Vec2 screen = scene().input.mousePosition();
  if (auto* cam = engine::render::Camera::main()) return cam->ScreenToWorldPoint({screen.x, screen.y, 0}).xy();
  return screen;
}

void MortarTower::Update() {
  switch (state) {
    case State::Fire: {
      state = State::Find;
      const engine::Vec2 me = transform().position().xy();
      const engine::Vec2 aim = target ? target->position().xy() : me;
      // For an aim straight above, atan2 gives -90 degrees and adding 90 makes 0, so an unrotated
      // tower faces up.
      transform().SetRotation(std::atan2(me.y - aim.y, me.x - aim.x) * 180.f / 3.1415927f + 90.f);
      if (gun.template_)
        if (Bulllet* shell = gun.EmptyObject()) shell->BornToTarget(me, aim);
      timer = fireRate;
      break;
    }
    case State::Reloading:
      if (timer <= 0) state = State::Fire;
      break;
    case State::Find:
      if (scene().input.GetMouseButtonDown(0)) {
        cashPos = TouchWorldPoint();
        if (collider && collider->OverlapPoint(cashPos)) state = State::Reloading;
      }
      break;
    default:
      break;
  }
  timer -= scene().time.fixedDeltaTime;
}
