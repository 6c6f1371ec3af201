#pragma once
// Queries against the physics world of the current scene (Scene::Current()), and the global
// physics settings. Queries see colliders where the last fixed step (or SyncTransforms) put them;
// set autoSyncTransforms to push moved transforms before every query instead.
//
// Triggers are skipped unless asked (queriesHitTriggers or QueryTriggerInteraction::Collide).
// A ray that starts inside a collider hits it at distance 0 (queriesStartInColliders).
#include <limits>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class Transform;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  Vec2 point;
  Vec2 normal;
  float distance = 0;
  float fraction = 0;  // of the cast length
  explicit operator bool() const { return collider != nullptr; }
  Transform* transform() const;
};

class Physics2D {
public:
  static constexpr int kAllLayers = -1;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static inline Vec2 gravity{0, 0};  // top-down game: nothing falls
  static inline bool queriesHitTriggers = false;
  static inline bool queriesStartInColliders = true;
  static inline bool autoSyncTransforms = false;
  static inline int velocityIterations = 8;
  static inline int positionIterations = 3;
  // Resting bodies whose colliders are all triggers sleep through the steps they cannot move in
  // (see PhysicsWorld.h). The contacts are the same either way; off, every body is stepped.
  static inline bool sleepAtRest = true;

  static RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = kInfinity, int layerMask = kAllLayers,
                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                              int layerMask = kAllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The first hit of RaycastAll whose collider is not on `skip`, or no hit; allocates nothing
  // (a unit probing the way ahead past its own collider).
  static RaycastHit2D RaycastFirstOther(Vec2 origin, Vec2 direction, float distance, int layerMask,
                                        QueryTriggerInteraction triggers, const class GameObject* skip);
  static RaycastHit2D Linecast(Vec2 start, Vec2 end, int layerMask = kAllLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Overlap queries return colliders nearest first (by the distance of the collider's centre to
  // the query point); the single forms return the nearest or null.
  static Collider2D* OverlapPoint(Vec2 point, int layerMask = kAllLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider2D*> OverlapPointAll(Vec2 point, int layerMask = kAllLayers,
                                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static Collider2D* OverlapCircle(Vec2 point, float radius, int layerMask = kAllLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider2D*> OverlapCircleAll(Vec2 point, float radius, int layerMask = kAllLayers,
                                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // angle in degrees
  static Collider2D* OverlapBox(Vec2 point, Vec2 size, float angle, int layerMask = kAllLayers,
                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider2D*> OverlapBoxAll(Vec2 point, Vec2 size, float angle, int layerMask = kAllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Layer collision matrix (see PhysicsSettings); a change re-filters live contacts.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  static int GetLayerCollisionMask(int layer);

  // Pushes moved transforms and changed collider fields to the current world now.
  static void SyncTransforms();
};

}  // namespace engine
