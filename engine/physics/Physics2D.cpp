/*
 * Forwards queries to the current scene's PhysicsWorld and edits the layer matrix that all worlds
 * share. With no current scene, or no world for it yet, queries return an empty hit, an empty list
 * or null rather than creating a world. The single overlap forms run the full list query and take
 * its front, which is nearest because the world sorts by centre distance, then by id. Layer
 * changes go through PhysicsSettings, so they outlast the scene.
 */
#include "engine/physics/Physics2D.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Transform* RaycastHit2D::transform() const { return collider ? &collider->transform() : nullptr; }

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask, QueryTriggerInteraction q) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->Raycast(origin, direction, distance, layerMask, q) : RaycastHit2D{};
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, int layerMask,
                                                QueryTriggerInteraction q) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->RaycastAll(origin, direction, distance, layerMask, q) : std::vector<RaycastHit2D>{};
}

RaycastHit2D Physics2D::RaycastFirstOther(Vec2 origin, Vec2 direction, float distance, int layerMask,
                                         QueryTriggerInteraction q, const GameObject* skip) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->RaycastFirstOther(origin, direction, distance, layerMask, q, skip) : RaycastHit2D{};
}

// The world normalises the direction, so the plain difference will do, and its length sets the
// reach: (1, 1) to (4, 5) casts 5 units. Equal points can still hit a collider around the start
// while queriesStartInColliders is on.
RaycastHit2D Physics2D::Linecast(Vec2 start, Vec2 end, int layerMask, QueryTriggerInteraction q) {
  return Raycast(start, end - start, (end - start).Length(), layerMask, q);
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, int layerMask, QueryTriggerInteraction q) {
  auto all = OverlapPointAll(point, layerMask, q);
  return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point, int layerMask, QueryTriggerInteraction q) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->OverlapPointAll(point, layerMask, q) : std::vector<Collider2D*>{};
}

Collider2D* Physics2D::OverlapCircle(Vec2 point, float radius, int layerMask, QueryTriggerInteraction q) {
  auto all = OverlapCircleAll(point, radius, layerMask, q);
  return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 point, float radius, int layerMask, QueryTriggerInteraction q) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->OverlapCircleAll(point, radius, layerMask, q) : std::vector<Collider2D*>{};
}

Collider2D* Physics2D::OverlapBox(Vec2 point, Vec2 size, float angle, int layerMask, QueryTriggerInteraction q) {
  auto all = OverlapBoxAll(point, size, angle, layerMask, q);
  return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vec2 point, Vec2 size, float angle, int layerMask,
                                                  QueryTriggerInteraction q) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->OverlapBoxAll(point, size, angle, layerMask, q) : std::vector<Collider2D*>{};
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return;
  // Works on a copy, because Apply both stores the table and re-filters live contacts. The two
  // masks change together to keep the matrix symmetric: ignoring 2 and 4 clears bit 4 of mask 2
  // and bit 2 of mask 4.
  PhysicsSettings s = PhysicsSettings::Current();
  if (ignore) {
    s.collisionMasks[layerA] &= ~(1u << layerB);
    s.collisionMasks[layerB] &= ~(1u << layerA);
  } else {
    s.collisionMasks[layerA] |= 1u << layerB;
    s.collisionMasks[layerB] |= 1u << layerA;
  }
  PhysicsSettings::Apply(s);
}

// Layers out of range count as ignored, since Collides is false for them.
bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
  return !PhysicsSettings::Current().Collides(layerA, layerB);
}

// A layer that touches all 32 gives -1, equal to kAllLayers, so the result can serve directly as a
// query's layerMask.
int Physics2D::GetLayerCollisionMask(int layer) {
  if (layer < 0 || layer >= kLayerCount) return 0;
  return static_cast<int>(PhysicsSettings::Current().collisionMasks[layer]);
}

void Physics2D::SyncTransforms() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SyncTransforms();
}

}  // namespace engine
