#pragma once
// The Box2D world of one Scene, run as one of the scene's systems. Each fixed step:
//   1. push transforms that moved (and collider fields that changed) to the bodies,
//   2. step Box2D by dt (0.02 s), gravity Physics2D::gravity (zero by default),
//   3. copy the poses of dynamic and kinematic bodies that moved back to their transforms,
//   4. deliver the contacts of the step: trigger enter / stay / exit and collision enter, to every
//      component of the objects involved.
// A dynamic body at rest (no velocity, no gravity on it, nothing pending) whose colliders are all
// triggers sleeps through Box2D's step: nothing but us can move it, so only its contacts with other
// movers can change, and Box2D keeps updating those. Being placed, reshaped or refiltered, moving in
// the last step, or a change to any static collider keeps it awake for the next two steps (a Box2D
// build may find the pairs of a placement only at the end of a step and update them in the next),
// so no contact is missed. A battle's units standing at grips are the common case.
// Callbacks never run inside Box2D; they may destroy or deactivate anything, the world included.
// A collider that leaves the world (its object deactivated or destroyed, the collider disabled)
// ends its trigger contacts at once: the other side gets OnTriggerExit2D right then.
//
// The world is made on first use by PhysicsWorld::Of(scene) (every collider and rigidbody does so)
// and released at the end of a frame in which it was left empty.
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Recycling.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

class b2Body;
class b2Contact;
class b2Fixture;

namespace engine {

class Collider2D;
class Rigidbody2D;

class PhysicsWorld final : public System {
public:
  // The world of the scene, or null when it has none yet.
  static PhysicsWorld* Find(Scene& scene);
  // The world of the scene, made on first use.
  static PhysicsWorld& Of(Scene& scene);
  // The world of Scene::Current(), or null.
  static PhysicsWorld* Current();
  // Re-filters every contact of every world (after the layer matrix changed).
  static void RefilterAll();

  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void FixedStep(Scene& scene, float dt) override;
  void EndFrame(Scene& scene) override;
  void SyncTransforms();

  RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask, QueryTriggerInteraction q);
  std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance, int layerMask,
                                       QueryTriggerInteraction q);
  // RaycastAll's first hit whose collider is not on `skip` (see Physics2D), without its lists.
  RaycastHit2D RaycastFirstOther(Vec2 origin, Vec2 direction, float distance, int layerMask, QueryTriggerInteraction q,
                                 const GameObject* skip);
  std::vector<Collider2D*> OverlapPointAll(Vec2 point, int layerMask, QueryTriggerInteraction q);
  std::vector<Collider2D*> OverlapCircleAll(Vec2 point, float radius, int layerMask, QueryTriggerInteraction q);
  std::vector<Collider2D*> OverlapBoxAll(Vec2 point, Vec2 size, float angleDegrees, int layerMask,
                                         QueryTriggerInteraction q);

  bool IsTouching(const Collider2D& a, const Collider2D& b) const;
  size_t colliderCount() const { return colliders_.size(); }
  size_t rigidbodyCount() const { return rigidbodies_.size(); }
  size_t contactCount() const { return pairs_.size(); }
  // The farthest any body was carried in each step (a placement by MovePosition included), summed
  // over every step of this world so far: whoever notes it at some moment knows that no body has
  // since moved through the physics by more than the growth from there.
  double travelled() const { return travelled_; }
  Scene& scene() const { return scene_; }

private:
  friend class Collider2D;
  friend class Rigidbody2D;
  struct Impl;
  struct ContactEvent;
  using PairKey = std::pair<std::uint64_t, std::uint64_t>;  // collider ids, lower first
  struct Pair {
    Ref<Collider2D> a, b;           // a has the lower id
    std::uint32_t genA = 0, genB = 0;  // fixtures the contact was made between
    bool trigger = false;
    bool fresh = true;              // entered in this step: no stay yet
    bool toldA = false, toldB = false;  // enter delivered; only those get the exit
  };
  enum class Callback { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

  explicit PhysicsWorld(Scene& scene);

  // Component entry points.
  void AddCollider(Collider2D* c);
  void RemoveCollider(Collider2D* c, bool notify);
  void AddRigidbody(Rigidbody2D* rb);
  void RemoveRigidbody(Rigidbody2D* rb, bool notify);
  void DropRigidbody(Rigidbody2D* rb);  // RemoveRigidbody but for the flush and the release
  void ChangeBodyType(Rigidbody2D* rb);
  void ChangeSimulated(Rigidbody2D* rb);
  void UpdateMass(Rigidbody2D* rb);

  Rigidbody2D* Resolve(const Collider2D* c, const Rigidbody2D* exclude) const;
  void EnsureBody(Rigidbody2D* rb);
  void Attach(Collider2D* c, Rigidbody2D* rb);
  void Detach(Collider2D* c);
  void CreateFixture(Collider2D* c, b2Body* body, const detail::BodyFrame& frame);
  void UpdateFixture(Collider2D* c, const detail::BodyFrame& frame);
  detail::BodyFrame FrameOf(const Collider2D* c) const;
  void SyncBody(Rigidbody2D* rb);
  // With bodiesSynced every rigidbody was synced just before: its pose is the one it last took.
  void SyncCollider(Collider2D* c, std::vector<Ref<Collider2D>>& rebuild, bool bodiesSynced);
  void Rebuild(std::vector<Ref<Collider2D>>& rebuild);
  void SyncFresh();
  void PrepareQuery();
  // Notes that a body's pose, shapes or filtering changed outside the step (keeps it awake).
  void Disturb(b2Body* body);
  void PutRestingBodiesToSleep();

  void RecordContact(b2Contact* contact, bool begin);
  bool ShouldCollide(const b2Fixture* a, const b2Fixture* b) const;
  void FlushOutOfStep(bool notify);
  void ProcessEvents(std::vector<ContactEvent>& events, bool deliver);
  void DeliverStays();
  // Whether a component of the collider's object, or of the object of the body it rides on, has
  // that callback of its own.
  static bool Listens(const Collider2D* c, Component::ContactCall call);
  void Deliver(const Ref<Collider2D>& self, const Ref<Collider2D>& other, Callback kind, const PairKey* key);
  void Release();
  bool Accepts(const Collider2D* c, int layerMask, bool hitTriggers) const;
  void SortByDistance(std::vector<Collider2D*>& out, Vec2 point) const;

  Scene& scene_;
  std::unique_ptr<Impl> impl_;
  std::vector<Collider2D*> colliders_;
  std::vector<Rigidbody2D*> rigidbodies_;
  // Node containers that gain and lose entries every step keep their nodes (no heap in a step).
  std::unordered_map<std::uint64_t, Collider2D*, std::hash<std::uint64_t>, std::equal_to<std::uint64_t>,
                     RecyclingAllocator<std::pair<const std::uint64_t, Collider2D*>>>
      byId_;
  std::map<PairKey, Pair, std::less<PairKey>, RecyclingAllocator<std::pair<const PairKey, Pair>>> pairs_;
  std::uint64_t pairsEnded_ = 0;  // bumped whenever a pair leaves the table
  // Added since the last sync: queries check these first, so fields set right after AddComponent
  // (size, trigger flag, position) count at once.
  std::vector<Ref<Rigidbody2D>> freshBodies_;
  std::vector<Ref<Collider2D>> freshColliders_;
  // Working lists of a step, kept between steps (see KeptList).
  struct BeforeStep {
    Vec2 position;
    float angle;
    bool moved;
    Vec2 velocity;  // to restore after a MovePosition step
  };
  struct Stay {
    PairKey key;
    Ref<Collider2D> a, b;
  };
  KeptList<BeforeStep> before_;
  KeptList<ContactEvent> outBatch_;
  KeptList<Stay> stays_;
  KeptList<Ref<Collider2D>> rebuild_, freshColliderBatch_, freshRebuild_;
  KeptList<Ref<Rigidbody2D>> freshBodyBatch_;
  KeptList<Collider2D*> riders_;
  float lastDt_ = 0.02f;
  double travelled_ = 0;
  int staticDisturbed_ = 2;  // steps every body stays awake after a static collider was placed, made or changed
};

}  // namespace engine
