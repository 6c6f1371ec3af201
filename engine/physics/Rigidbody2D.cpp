/*
 * Holds a body's settings in fields and mirrors them onto a Box2D body while there is one. Setters
 * write the field first, so a value set without a body is kept. Velocity and pose are read back
 * from the live body, because a step changes them there and not in the fields. Angles are degrees
 * here and radians in Box2D.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Velocities go through the getters, so copying a live body takes its present speed. World, body
// and pending move target keep their defaults: the copy joins a world only through its own
// OnEnable.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : Cloneable<Rigidbody2D>(other),
      type_(other.type_),
      velocity_(other.velocity()),
      angularVelocity_(other.angularVelocity()),
      gravityScale_(other.gravityScale_),
      fixedRotation_(other.fixedRotation_),
      simulated_(other.simulated_),
      mass_(other.mass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_) {}

void Rigidbody2D::OnEnable() { PhysicsWorld::Of(scene()).AddRigidbody(this); }

void Rigidbody2D::OnDisable() {
  if (world_) world_->RemoveRigidbody(this, true);
}

void Rigidbody2D::OnDestroy() {
  if (world_) world_->RemoveRigidbody(this, false);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  if (type_ == type) return;
  type_ = type;
  if (world_ && body_) world_->ChangeBodyType(this);
}

Vec2 Rigidbody2D::velocity() const {
  if (!body_) return velocity_;
  const b2Vec2 v = body_->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  velocity_ = v;
  if (body_) body_->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const { return body_ ? body_->GetAngularVelocity() * kRad2Deg : angularVelocity_; }

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  angularVelocity_ = degreesPerSecond;
  if (body_) body_->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

void Rigidbody2D::SetGravityScale(float scale) {
  gravityScale_ = scale;
  if (body_) body_->SetGravityScale(scale);
}

void Rigidbody2D::SetFixedRotation(bool on) {
  fixedRotation_ = on;
  if (body_) {
    body_->SetFixedRotation(on);
    // Box2D recomputes the mass from the fixtures when this flag changes, so mass_ has to be
    // applied again afterwards.
    world_->UpdateMass(this);
  }
}

void Rigidbody2D::SetSimulated(bool on) {
  if (simulated_ == on) return;
  simulated_ = on;
  if (world_ && body_) world_->ChangeSimulated(this);
}

void Rigidbody2D::SetMass(float mass) {
  mass_ = std::max(mass, 0.0001f);
  if (world_) world_->UpdateMass(this);
}

void Rigidbody2D::SetDrag(float linearDamping) {
  drag_ = std::max(linearDamping, 0.f);
  if (body_) body_->SetLinearDamping(drag_);
}

void Rigidbody2D::SetAngularDrag(float angularDamping) {
  angularDrag_ = std::max(angularDamping, 0.f);
  if (body_) body_->SetAngularDamping(angularDrag_);
}

Vec2 Rigidbody2D::position() const {
  if (!body_) return transform().position().xy();
  const b2Vec2 p = body_->GetPosition();
  return {p.x, p.y};
}

float Rigidbody2D::rotation() const { return body_ ? body_->GetAngle() * kRad2Deg : transform().rotation(); }

// Only notes the target; a second call before the step replaces the first.
void Rigidbody2D::MovePosition(Vec2 position) {
  moveTarget_ = position;
  hasMoveTarget_ = true;
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  // Without a body the push is dropped, not kept as a velocity would be.
  if (!body_ || type_ != RigidbodyType2D::Dynamic) return;
  disturbed_ = 2;  // a force waits in the body for the step: it must not be put to sleep
  // A force acts over the step, an impulse at once: with mass 1 and a 0.02 s step, 2 adds 0.04 m/s
  // as a force and 2 m/s as an impulse.
  if (mode == ForceMode2D::Force)
    body_->ApplyForceToCenter({force.x, force.y}, true);
  else
    body_->ApplyLinearImpulseToCenter({force.x, force.y}, true);
}

bool Rigidbody2D::IsSleeping() const { return body_ && !body_->IsAwake(); }

}  // namespace engine
