#pragma once
// 2D colliders. A collider rides on the nearest Rigidbody2D of its object or its parents; with none
// it is a static body of its own. It follows its object's transform (position, rotation, lossy
// scale) and layer; the fields below may be changed at any time and are picked up at the next
// fixed step (or Physics2D::SyncTransforms); values set right after AddComponent, before the next
// step, are seen by queries at once. Deactivating the object takes the collider out of the
// world (contacts end with exit callbacks to the other side), reactivating puts it back.
//
// World units are metres: a soldier is about one unit tall. Keep it so: Box2D moves a body at most
// 2 units per step (100 units per second at the 0.02 s step) and tunes its tolerances for metres.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

class b2Fixture;
class b2Body;

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

namespace detail {
// A collider's shape in the coordinates of the body that carries it.
struct ShapeDef {
  enum class Kind { Circle, Box } kind = Kind::Circle;
  Vec2 center;
  float radius = 0;       // circle
  Vec2 halfExtents;       // box
  float angle = 0;        // box, radians
  bool SameAs(const ShapeDef& o) const;
};

// Maps a point of the collider object's local space into the carrying body's space.
struct BodyFrame {
  const Transform* body = nullptr;
  Vec2 position;
  float angleDegrees = 0;
  Vec2 ToBody(const Transform& t, Vec3 lossyScale, Vec2 local) const;
};
}  // namespace detail

class Collider2D : public Component {
public:
  bool isTrigger = false;
  Vec2 offset;
  // Layers (bit mask) this collider makes no contact with, whatever the layer matrix says: a
  // contact needs both the matrix and neither side excluding the other's layer.
  int excludeLayers = 0;

  Collider2D();
  Collider2D(const Collider2D& other);  // configuration only

  Rigidbody2D* attachedRigidbody() const { return attached_; }
  // Whether the collider takes part in the simulation now (enabled, active, in a world).
  bool inWorld() const { return fixture_ != nullptr; }
  // Exact test against the collider's current transform (not the last synced pose).
  bool OverlapPoint(Vec2 worldPoint) const;
  // Whether this collider and other are in contact (as of the last step).
  bool IsTouching(const Collider2D& other) const;

  std::uint64_t physicsId() const { return id_; }

protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  virtual detail::ShapeDef ComputeShape(const detail::BodyFrame& frame) const = 0;
  virtual bool ContainsWorldPoint(Vec2 world) const = 0;

private:
  friend class PhysicsWorld;
  std::uint64_t id_;
  PhysicsWorld* world_ = nullptr;       // set while registered with a world
  size_t worldIndex_ = 0;
  b2Fixture* fixture_ = nullptr;
  std::uint32_t fixtureGen_ = 0;        // bumped per fixture, so stale contact events can be told apart
  Rigidbody2D* attached_ = nullptr;
  b2Body* ownBody_ = nullptr;           // static body when no rigidbody carries the collider
  Vec2 ownPos_;                         // pose last exchanged between ownBody_ and the transform
  float ownAngle_ = 0;
  const Transform* attachParent_ = nullptr;  // parent at attach time: a reparent re-resolves the body
  int builtLayer_ = 0;
  int builtExclude_ = 0;
  bool builtTrigger_ = false;
  detail::ShapeDef builtShape_;
};

class CircleCollider2D : public Cloneable<CircleCollider2D, Collider2D> {
public:
  float radius = 0.5f;

protected:
  detail::ShapeDef ComputeShape(const detail::BodyFrame& frame) const override;
  bool ContainsWorldPoint(Vec2 world) const override;
};

class BoxCollider2D : public Cloneable<BoxCollider2D, Collider2D> {
public:
  Vec2 size{1, 1};

protected:
  detail::ShapeDef ComputeShape(const detail::BodyFrame& frame) const override;
  bool ContainsWorldPoint(Vec2 world) const override;
};

}  // namespace engine
