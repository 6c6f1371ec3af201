#pragma once
// A 2D rigid body. Colliders on its object and on child objects (up to the next rigidbody) ride on
// it. Every setter acts on the live body at once; while the component is disabled or inactive the
// values are kept and given to the body when it comes back. Velocities are in world units (metres)
// per second; keep them under 100, Box2D's limit of 2 units per 0.02 s step.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

class b2Body;

namespace engine {

class Collider2D;
class PhysicsWorld;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };

class Rigidbody2D : public Cloneable<Rigidbody2D> {
public:
  Rigidbody2D() = default;
  Rigidbody2D(const Rigidbody2D& other);  // configuration only

  RigidbodyType2D bodyType() const { return type_; }
  void SetBodyType(RigidbodyType2D type);

  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  float angularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degreesPerSecond);

  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  bool fixedRotation() const { return fixedRotation_; }
  void SetFixedRotation(bool on);
  // A body that is not simulated takes no part in contacts or queries, with all its colliders.
  bool simulated() const { return simulated_; }
  void SetSimulated(bool on);
  float mass() const { return mass_; }
  void SetMass(float mass);
  float drag() const { return drag_; }
  void SetDrag(float linearDamping);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float angularDamping);

  // Pose of the body as the physics sees it (the transform's when not in a world).
  Vec2 position() const;
  float rotation() const;  // degrees
  // Moves the body to the point during the next fixed step (as a velocity for that step, so
  // contacts on the way are seen); a static body is placed there.
  void MovePosition(Vec2 position);
  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  // A dynamic body at rest with trigger colliders only sleeps through the step (see PhysicsWorld.h).
  bool IsSleeping() const;

  const std::vector<Collider2D*>& attachedColliders() const { return colliders_; }

protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  friend class PhysicsWorld;
  RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
  Vec2 velocity_;
  float angularVelocity_ = 0;
  float gravityScale_ = 1;
  bool fixedRotation_ = false;
  bool simulated_ = true;
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool hasMoveTarget_ = false;
  Vec2 moveTarget_;
  int disturbed_ = 2;           // steps to stay awake after being placed, reshaped, refiltered or pushed
  bool movedLastStep_ = false;  // the last step moved or turned it

  PhysicsWorld* world_ = nullptr;
  size_t worldIndex_ = 0;
  b2Body* body_ = nullptr;
  Vec2 syncedPos_;        // pose last exchanged between body and transform
  float syncedAngle_ = 0;
  std::vector<Collider2D*> colliders_;
};

}  // namespace engine
