/*
 * Turns a collider's fields and its object's transform into a shape in the space of the body that
 * carries it. Enabling registers the collider with its scene's PhysicsWorld, which calls
 * ComputeShape to build a fixture and again at each sync, using SameAs to skip changes within
 * rounding noise. OverlapPoint tests the live transform instead of the fixture, so it can differ
 * from the world's queries until the next sync.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
std::uint64_t g_nextColliderId = 1;

// Below Box2D's linear slop a shape is degenerate; thinner colliders are kept at this size.
constexpr float kMinHalfExtent = 0.005f;
constexpr float kMinRadius = 0.0005f;
constexpr float kShapeEpsilon = 1e-5f;

bool Near(float a, float b) { return std::fabs(a - b) <= kShapeEpsilon; }
bool Near(Vec2 a, Vec2 b) { return Near(a.x, b.x) && Near(a.y, b.y); }
}  // namespace

namespace detail {

bool ShapeDef::SameAs(const ShapeDef& o) const {
  if (kind != o.kind || !Near(center, o.center)) return false;
  if (kind == Kind::Circle) return Near(radius, o.radius);
  return Near(halfExtents, o.halfExtents) && Near(angle, o.angle);
}

// On the body's own object only the scale is applied, since the Box2D body already carries
// position and rotation. Otherwise the world point is turned back by the body's angle: for a body
// at (1, 0) turned 90 degrees, world (1, 2) becomes (2, 0).
Vec2 BodyFrame::ToBody(const Transform& t, Vec3 lossyScale, Vec2 local) const {
  if (&t == body) return {local.x * lossyScale.x, local.y * lossyScale.y};
  const Vec2 d = t.TransformPoint(local) - position;
  const float r = -angleDegrees * kDeg2Rad;
  const float c = std::cos(r), s = std::sin(r);
  return {d.x * c - d.y * s, d.x * s + d.y * c};
}

}  // namespace detail

Collider2D::Collider2D() : id_(g_nextColliderId++) {}

// World, fixture and body links keep their null defaults, so the copy must register for itself.
Collider2D::Collider2D(const Collider2D& other)
    : Component(other),
      isTrigger(other.isTrigger),
      offset(other.offset),
      excludeLayers(other.excludeLayers),
      id_(g_nextColliderId++) {}

void Collider2D::OnEnable() { PhysicsWorld::Of(scene()).AddCollider(this); }

void Collider2D::OnDisable() {
  if (world_) world_->RemoveCollider(this, true);
}

// Does nothing if OnDisable already took the collider out; otherwise it leaves without exit
// callbacks.
void Collider2D::OnDestroy() {
  if (world_) world_->RemoveCollider(this, false);
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
  return isActiveAndEnabled() && ContainsWorldPoint(worldPoint);
}

bool Collider2D::IsTouching(const Collider2D& other) const { return world_ && world_->IsTouching(*this, other); }

// ---- circle ----

detail::ShapeDef CircleCollider2D::ComputeShape(const detail::BodyFrame& frame) const {
  const Vec3 s = transform().lossyScale();
  detail::ShapeDef def;
  def.kind = detail::ShapeDef::Kind::Circle;
  def.center = frame.ToBody(transform(), s, offset);
  // A circle cannot become an ellipse, so the larger axis scale wins: radius 0.5 at scale (2, -3)
  // gives 1.5.
  def.radius = std::max(std::fabs(radius) * std::max(std::fabs(s.x), std::fabs(s.y)), kMinRadius);
  return def;
}

bool CircleCollider2D::ContainsWorldPoint(Vec2 world) const {
  const Vec3 s = transform().lossyScale();
  const float r = std::fabs(radius) * std::max(std::fabs(s.x), std::fabs(s.y));
  return (world - transform().TransformPoint(offset)).SqrLength() <= r * r;
}

// ---- box ----

detail::ShapeDef BoxCollider2D::ComputeShape(const detail::BodyFrame& frame) const {
  const Vec3 s = transform().lossyScale();
  detail::ShapeDef def;
  def.kind = detail::ShapeDef::Kind::Box;
  if (frame.body == &transform()) {
    def.center = frame.ToBody(transform(), s, offset);
    def.halfExtents = {std::fabs(size.x * s.x) / 2, std::fabs(size.y * s.y) / 2};
    def.angle = 0;
  } else {
    // On a parent's body: the box's own axes, as they lie in that body.
    def.center = frame.ToBody(transform(), s, offset);
    // Half-edges mapped into the body give both size and angle: a 2 by 1 box turned 90 degrees
    // yields (0, 1) and (-0.5, 0), so half extents 1 and 0.5.
    const Vec2 ex = frame.ToBody(transform(), s, offset + Vec2{size.x / 2, 0}) - def.center;
    const Vec2 ey = frame.ToBody(transform(), s, offset + Vec2{0, size.y / 2}) - def.center;
    def.halfExtents = {ex.Length(), ey.Length()};
    def.angle = ex.SqrLength() > 0 ? std::atan2(ex.y, ex.x) : 0.f;
  }
  def.halfExtents.x = std::max(def.halfExtents.x, kMinHalfExtent);
  def.halfExtents.y = std::max(def.halfExtents.y, kMinHalfExtent);
  return def;
}

bool BoxCollider2D::ContainsWorldPoint(Vec2 world) const {
  const Vec3 s = transform().lossyScale();
  // A zero scale cannot be inverted, so a flattened box contains no point, though its fixture
  // keeps the minimum size.
  if (s.x == 0 || s.y == 0) return false;
  const Vec2 local = transform().InverseTransformPoint(world) - offset;
  return std::fabs(local.x) <= std::fabs(size.x) / 2 && std::fabs(local.y) <= std::fabs(size.y) / 2;
}

}  // namespace engine
