#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {

constexpr float kMaxCastLength = 1e5f;  // an "infinite" ray, kept finite for Box2D
constexpr float kPointQueryMargin = 1e-4f;
constexpr float kMaxStepTravel = 0.95f * b2_maxTranslation;

// Never destroyed: a world may outlive its scene only while empty, and must not be touched at exit.
std::unordered_map<Scene*, std::unique_ptr<PhysicsWorld>>& Registry() {
  static auto* registry = new std::unordered_map<Scene*, std::unique_ptr<PhysicsWorld>>();
  return *registry;
}

b2Vec2 B(Vec2 v) { return {v.x, v.y}; }
Vec2 V(const b2Vec2& v) { return {v.x, v.y}; }

Collider2D* ColliderOf(const b2Fixture* f) {
  return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

b2BodyType TypeOf(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    case RigidbodyType2D::Dynamic: break;
  }
  return b2_dynamicBody;
}

int LayerIndex(int layer) { return layer < 0 || layer >= kLayerCount ? 0 : layer; }

bool HitTriggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics2D::queriesHitTriggers);
}

template <class F>
struct RayCallback final : b2RayCastCallback {
  explicit RayCallback(F f) : fn(std::move(f)) {}
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    return fn(fixture, point, normal, fraction);
  }
  F fn;
};

template <class F>
struct QueryCallback final : b2QueryCallback {
  explicit QueryCallback(F f) : fn(std::move(f)) {}
  bool ReportFixture(b2Fixture* fixture) override {
    fn(fixture);
    return true;
  }
  F fn;
};

void WriteShape(const detail::ShapeDef& def, b2Shape* shape) {
  if (def.kind == detail::ShapeDef::Kind::Circle) {
    auto* c = static_cast<b2CircleShape*>(shape);
    c->m_p = B(def.center);
    c->m_radius = def.radius;
  } else {
    static_cast<b2PolygonShape*>(shape)->SetAsBox(def.halfExtents.x, def.halfExtents.y, B(def.center), def.angle);
  }
}

// Refilter alone finds newly allowed pairs only after a further step; touching the body's
// transform makes the next step look for them first.
void Refilter(b2Fixture* f) {
  f->Refilter();
  b2Body* body = f->GetBody();
  body->SetTransform(body->GetPosition(), body->GetAngle());
}

Vec2 WorldCenter(const b2Fixture* f) {
  const b2Shape* s = f->GetShape();
  const b2Vec2 local = s->GetType() == b2Shape::e_circle ? static_cast<const b2CircleShape*>(s)->m_p
                                                        : static_cast<const b2PolygonShape*>(s)->m_centroid;
  return V(f->GetBody()->GetWorldPoint(local));
}

}  // namespace

struct PhysicsWorld::ContactEvent {
  std::uint64_t idA, idB;
  std::uint32_t genA, genB;
  bool begin;
  bool trigger;
};

struct PhysicsWorld::Impl final : b2ContactListener, b2ContactFilter {
  explicit Impl(PhysicsWorld* o) : owner(o), world(b2Vec2(0, 0)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    // Box2D's own sleep would let a resting body miss a trigger moved onto it; we choose who sleeps
    // each step (PutRestingBodiesToSleep).
    world.SetAllowSleeping(false);
  }
  void BeginContact(b2Contact* c) override { owner->RecordContact(c, true); }
  void EndContact(b2Contact* c) override { owner->RecordContact(c, false); }
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return owner->ShouldCollide(a, b); }

  PhysicsWorld* owner;
  b2World world;
  bool stepping = false;
  // Contacts seen inside Step, delivered after it; and those ended by our own changes between steps
  // (a fixture or body destroyed, a type changed), delivered as soon as that change is done.
  std::vector<ContactEvent> stepEvents;
  std::vector<ContactEvent> outEvents;
};

// ---- registry ----

PhysicsWorld* PhysicsWorld::Find(Scene& scene) {
  auto& r = Registry();
  auto it = r.find(&scene);
  return it == r.end() ? nullptr : it->second.get();
}

PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
  auto& slot = Registry()[&scene];
  if (!slot) slot.reset(new PhysicsWorld(scene));
  // Cheap, and keeps a world left behind by a dead scene at the same address stepping.
  scene.AddSystem(slot.get());
  return *slot;
}

PhysicsWorld* PhysicsWorld::Current() {
  Scene* s = Scene::Current();
  return s ? Find(*s) : nullptr;
}

void PhysicsWorld::RefilterAll() {
  for (auto& [scene, world] : Registry())
    for (Collider2D* c : world->colliders_)
      if (c->fixture_) {
        Refilter(c->fixture_);
        world->Disturb(c->fixture_->GetBody());
      }
}

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>(this)) { scene.AddSystem(this); }

PhysicsWorld::~PhysicsWorld() {
  // Bodies go with the b2World; components forget them without callbacks.
  for (Collider2D* c : colliders_) {
    c->world_ = nullptr;
    c->fixture_ = nullptr;
    c->ownBody_ = nullptr;
    c->attached_ = nullptr;
  }
  for (Rigidbody2D* rb : rigidbodies_) {
    if (rb->body_) {
      rb->velocity_ = V(rb->body_->GetLinearVelocity());
      rb->angularVelocity_ = rb->body_->GetAngularVelocity() * kRad2Deg;
    }
    rb->world_ = nullptr;
    rb->body_ = nullptr;
    rb->colliders_.clear();
  }
  scene_.RemoveSystem(this);
}

void PhysicsWorld::Release() {
  Scene* key = &scene_;
  Registry().erase(key);  // deletes this
}

void PhysicsWorld::EndFrame(Scene&) {
  if (colliders_.empty() && rigidbodies_.empty()) Release();
}

// ---- membership ----

void PhysicsWorld::AddCollider(Collider2D* c) {
  if (c->world_ == this) return;
  c->world_ = this;
  c->worldIndex_ = colliders_.size();
  colliders_.push_back(c);
  byId_[c->id_] = c;
  Attach(c, Resolve(c, nullptr));
}

void PhysicsWorld::RemoveCollider(Collider2D* c, bool notify) {
  if (c->world_ != this) return;
  const std::uint32_t gen = c->fixtureGen_;
  Detach(c);
  Collider2D* last = colliders_.back();
  colliders_[c->worldIndex_] = last;
  last->worldIndex_ = c->worldIndex_;
  colliders_.pop_back();
  byId_.erase(c->id_);
  c->world_ = nullptr;
  const std::uint64_t id = c->id_;
  FlushOutOfStep(notify);
  // Box2D ends every touching contact of a destroyed fixture; this only guards the bookkeeping.
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    const bool mine = (it->first.first == id && it->second.genA == gen) || (it->first.second == id && it->second.genB == gen);
    if (mine) ++pairsEnded_;
    it = mine ? pairs_.erase(it) : std::next(it);
  }
  // Only a scene being torn down destroys colliders that were never disabled: free the world with it.
  if (!notify && colliders_.empty() && rigidbodies_.empty()) Release();
}

void PhysicsWorld::AddRigidbody(Rigidbody2D* rb) {
  EnsureBody(rb);
  // Colliders below that ride on another body (or their own) move onto this one: the active
  // ones, as GetComponentsInChildren lists them, without the list.
  struct Walk {
    PhysicsWorld* w;
    Rigidbody2D* rb;
    void Visit(GameObject& o) {
      if (!o.activeInHierarchy()) return;
      for (size_t i = 0; i < o.components().size(); ++i) {
        auto* c = dynamic_cast<Collider2D*>(o.components()[i].get());
        if (!c || c->destroyed() || c->world_ != w || c->attached_ == rb) continue;
        if (w->Resolve(c, nullptr) != rb) continue;
        w->Detach(c);
        w->Attach(c, rb);
      }
      for (size_t i = 0; i < o.transform.children().size(); ++i) Visit(o.transform.children()[i]->gameObject());
    }
  };
  Walk{this, rb}.Visit(rb->gameObject());
  FlushOutOfStep(true);
}

void PhysicsWorld::RemoveRigidbody(Rigidbody2D* rb, bool notify) {
  if (rb->world_ != this) return;
  DropRigidbody(rb);
  FlushOutOfStep(notify);
  // Release deletes this world, its kept lists with it: nothing of it is used after.
  if (!notify && colliders_.empty() && rigidbodies_.empty()) Release();
}

void PhysicsWorld::DropRigidbody(Rigidbody2D* rb) {
  KeptList<Collider2D*>::Lease lease(riders_);
  std::vector<Collider2D*>& riders = *lease;
  riders.assign(rb->colliders_.begin(), rb->colliders_.end());
  for (Collider2D* c : riders) Detach(c);
  if (rb->body_) {
    rb->velocity_ = V(rb->body_->GetLinearVelocity());
    rb->angularVelocity_ = rb->body_->GetAngularVelocity() * kRad2Deg;
    impl_->world.DestroyBody(rb->body_);
    rb->body_ = nullptr;
  }
  Rigidbody2D* last = rigidbodies_.back();
  rigidbodies_[rb->worldIndex_] = last;
  last->worldIndex_ = rb->worldIndex_;
  rigidbodies_.pop_back();
  rb->world_ = nullptr;
  rb->colliders_.clear();
  // Colliders that stay active fall back to the next rigidbody up, or to bodies of their own.
  for (Collider2D* c : riders)
    if (c->world_ == this && c->isActiveAndEnabled() && !c->gameObject().destroyed()) Attach(c, Resolve(c, rb));
}

void PhysicsWorld::ChangeBodyType(Rigidbody2D* rb) {
  rb->body_->SetType(TypeOf(rb->type_));  // drops the body's contacts; they come back next step
  rb->disturbed_ = 2;
  staticDisturbed_ = 2;  // it may have been, or now be, static
  UpdateMass(rb);
  FlushOutOfStep(true);
}

void PhysicsWorld::ChangeSimulated(Rigidbody2D* rb) {
  rb->body_->SetEnabled(rb->simulated_);
  Disturb(rb->body_);
  FlushOutOfStep(true);
}

void PhysicsWorld::UpdateMass(Rigidbody2D* rb) {
  b2Body* body = rb->body_;
  if (!body || body->GetType() != b2_dynamicBody) return;
  // Mass is the rigidbody's own value (1 by default), whatever the collider sizes.
  body->ResetMassData();
  b2MassData md;
  body->GetMassData(&md);
  if (md.mass <= 0) return;
  const float k = rb->mass_ / md.mass;
  md.mass = rb->mass_;
  md.I *= k;
  body->SetMassData(&md);
}

Rigidbody2D* PhysicsWorld::Resolve(const Collider2D* c, const Rigidbody2D* exclude) const {
  for (const Transform* t = &c->transform(); t; t = t->parent())
    for (auto& comp : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()))
        if (rb != exclude && !rb->destroyed() && rb->enabled()) return rb;
  return nullptr;
}

void PhysicsWorld::EnsureBody(Rigidbody2D* rb) {
  if (!rb->world_) {
    rb->world_ = this;
    rb->worldIndex_ = rigidbodies_.size();
    rigidbodies_.push_back(rb);
  }
  if (rb->body_) return;
  const Transform& t = rb->transform();
  const Vec2 p = t.position().xy();
  const float a = t.rotation();
  b2BodyDef d;
  d.type = TypeOf(rb->type_);
  d.position = B(p);
  d.angle = a * kDeg2Rad;
  d.linearVelocity = B(rb->velocity_);
  d.angularVelocity = rb->angularVelocity_ * kDeg2Rad;
  d.linearDamping = rb->drag_;
  d.angularDamping = rb->angularDrag_;
  d.gravityScale = rb->gravityScale_;
  d.fixedRotation = rb->fixedRotation_;
  d.enabled = rb->simulated_;
  d.allowSleep = false;
  d.userData.pointer = reinterpret_cast<uintptr_t>(rb);
  rb->body_ = impl_->world.CreateBody(&d);
  rb->disturbed_ = 2;
  rb->syncedPos_ = p;
  rb->syncedAngle_ = a;
  UpdateMass(rb);
  freshBodies_.emplace_back(rb);
}

detail::BodyFrame PhysicsWorld::FrameOf(const Collider2D* c) const {
  const Transform& t = c->attached_ ? c->attached_->transform() : c->transform();
  return {&t, t.position().xy(), t.rotation()};
}

void PhysicsWorld::Attach(Collider2D* c, Rigidbody2D* rb) {
  c->attachParent_ = c->transform().parent();
  freshColliders_.emplace_back(c);
  if (rb) {
    EnsureBody(rb);
    c->attached_ = rb;
    rb->colliders_.push_back(c);
    CreateFixture(c, rb->body_, FrameOf(c));
    UpdateMass(rb);
    return;
  }
  const Transform& t = c->transform();
  b2BodyDef d;
  d.type = b2_staticBody;
  c->ownPos_ = t.position().xy();
  c->ownAngle_ = t.rotation();
  d.position = B(c->ownPos_);
  d.angle = c->ownAngle_ * kDeg2Rad;
  c->ownBody_ = impl_->world.CreateBody(&d);
  CreateFixture(c, c->ownBody_, FrameOf(c));
}

void PhysicsWorld::Detach(Collider2D* c) {
  if (c->ownBody_) {
    impl_->world.DestroyBody(c->ownBody_);
    c->ownBody_ = nullptr;
  } else if (c->fixture_ && c->attached_ && c->attached_->body_) {
    c->attached_->body_->DestroyFixture(c->fixture_);
  }
  c->fixture_ = nullptr;
  if (Rigidbody2D* rb = c->attached_) {
    auto& v = rb->colliders_;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    c->attached_ = nullptr;
    UpdateMass(rb);
  }
}

void PhysicsWorld::CreateFixture(Collider2D* c, b2Body* body, const detail::BodyFrame& frame) {
  const detail::ShapeDef def = c->ComputeShape(frame);
  b2CircleShape circle;
  b2PolygonShape box;
  b2Shape* shape = def.kind == detail::ShapeDef::Kind::Circle ? static_cast<b2Shape*>(&circle) : &box;
  WriteShape(def, shape);
  b2FixtureDef fd;
  fd.shape = shape;
  fd.density = 1;
  fd.friction = 0.4f;
  fd.restitution = 0;
  fd.isSensor = c->isTrigger;
  fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
  // The filter reads these while the fixture is being made.
  c->builtLayer_ = LayerIndex(c->gameObject().layer);
  c->builtExclude_ = c->excludeLayers;
  c->builtTrigger_ = c->isTrigger;
  c->builtShape_ = def;
  ++c->fixtureGen_;
  c->fixture_ = body->CreateFixture(&fd);
  Disturb(body);
}

void PhysicsWorld::UpdateFixture(Collider2D* c, const detail::BodyFrame& frame) {
  const detail::ShapeDef def = c->ComputeShape(frame);
  if (!def.SameAs(c->builtShape_)) {
    // Reshaped in place, so the contacts it has stay (a facing flip is not a new touch).
    WriteShape(def, c->fixture_->GetShape());
    c->builtShape_ = def;
    b2Body* body = c->fixture_->GetBody();
    if (c->attached_) UpdateMass(c->attached_);
    body->SetTransform(body->GetPosition(), body->GetAngle());  // refreshes the broad-phase bounds
    Disturb(body);
  }
  const int layer = LayerIndex(c->gameObject().layer);
  if (layer != c->builtLayer_ || c->excludeLayers != c->builtExclude_) {
    c->builtLayer_ = layer;
    c->builtExclude_ = c->excludeLayers;
    Refilter(c->fixture_);
    Disturb(c->fixture_->GetBody());
  }
}

// ---- stepping ----

void PhysicsWorld::SyncBody(Rigidbody2D* rb) {
  if (!rb->body_) return;
  const Transform& t = rb->transform();
  const Vec2 p = t.position().xy();
  const float a = t.rotation();
  if (p == rb->syncedPos_ && a == rb->syncedAngle_) return;
  rb->body_->SetTransform(B(p), a * kDeg2Rad);
  rb->disturbed_ = 2;
  rb->syncedPos_ = p;
  rb->syncedAngle_ = a;
}

void PhysicsWorld::SyncCollider(Collider2D* c, std::vector<Ref<Collider2D>>& rebuild, bool bodiesSynced) {
  if (!c->fixture_) {
    if (c->isActiveAndEnabled() && !c->gameObject().destroyed()) rebuild.emplace_back(c);
    return;
  }
  // A trigger flag change makes a new fixture: the contacts end and begin again as the new kind.
  if (c->isTrigger != c->builtTrigger_ || c->transform().parent() != c->attachParent_) {
    rebuild.emplace_back(c);
    return;
  }
  if (c->ownBody_) {
    const Transform& t = c->transform();
    const Vec2 p = t.position().xy();
    const float a = t.rotation();
    if (p != c->ownPos_ || a != c->ownAngle_) {
      c->ownBody_->SetTransform(B(p), a * kDeg2Rad);
      staticDisturbed_ = 2;
      c->ownPos_ = p;
      c->ownAngle_ = a;
    }
    UpdateFixture(c, {&t, p, a});
    return;
  }
  Rigidbody2D* rb = c->attached_;
  if (bodiesSynced && rb && rb->body_)
    UpdateFixture(c, {&rb->transform(), rb->syncedPos_, rb->syncedAngle_});
  else
    UpdateFixture(c, FrameOf(c));
}

void PhysicsWorld::Rebuild(std::vector<Ref<Collider2D>>& rebuild) {
  for (auto& ref : rebuild) {
    Collider2D* c = ref.get();
    if (!c || c->world_ != this) continue;
    Detach(c);
    if (c->isActiveAndEnabled()) Attach(c, Resolve(c, nullptr));
    FlushOutOfStep(true);
  }
}

void PhysicsWorld::SyncTransforms() {
  freshBodies_.clear();
  freshColliders_.clear();
  for (Rigidbody2D* rb : rigidbodies_) SyncBody(rb);
  KeptList<Ref<Collider2D>>::Lease rebuild(rebuild_);
  for (Collider2D* c : colliders_) SyncCollider(c, *rebuild, true);
  Rebuild(*rebuild);
}

void PhysicsWorld::SyncFresh() {
  if (freshBodies_.empty() && freshColliders_.empty()) return;
  // The lists trade buffers with the fresh ones, so neither goes back to the heap.
  KeptList<Ref<Rigidbody2D>>::Lease bodies(freshBodyBatch_);
  KeptList<Ref<Collider2D>>::Lease colliders(freshColliderBatch_), rebuild(freshRebuild_);
  bodies->swap(freshBodies_);
  colliders->swap(freshColliders_);
  for (auto& ref : *bodies)
    if (Rigidbody2D* rb = ref.get(); rb && rb->world_ == this) SyncBody(rb);
  for (auto& ref : *colliders)
    if (Collider2D* c = ref.get(); c && c->world_ == this) SyncCollider(c, *rebuild, false);
  Rebuild(*rebuild);
}

void PhysicsWorld::FixedStep(Scene&, float dt) {
  lastDt_ = dt;
  SyncTransforms();

  KeptList<BeforeStep>::Lease lease(before_);
  std::vector<BeforeStep>& before = *lease;
  before.resize(rigidbodies_.size());
  float farthestSq = 0;  // of the step's moves, squared
  for (size_t i = 0; i < rigidbodies_.size(); ++i) {
    Rigidbody2D* rb = rigidbodies_[i];
    if (!rb->body_) continue;
    b2Body* body = rb->body_;
    before[i].moved = false;
    if (rb->hasMoveTarget_) {
      rb->hasMoveTarget_ = false;
      const float way = (rb->moveTarget_ - V(body->GetPosition())).Length();
      // Box2D clamps a step to 2 units; a longer move is a placement.
      if (body->GetType() == b2_staticBody || !body->IsEnabled() || dt <= 0 || way > kMaxStepTravel) {
        farthestSq = std::max(farthestSq, way * way);
        body->SetTransform(B(rb->moveTarget_), body->GetAngle());
        Disturb(body);
        Transform& t = rb->transform();
        t.SetPosition({rb->moveTarget_.x, rb->moveTarget_.y, t.position().z});
        rb->syncedPos_ = t.position().xy();
      } else {
        before[i].moved = true;
        before[i].velocity = V(body->GetLinearVelocity());
        body->SetLinearVelocity(B((rb->moveTarget_ - V(body->GetPosition())) / dt));
      }
    }
    before[i].position = V(body->GetPosition());
    before[i].angle = body->GetAngle();
  }

  PutRestingBodiesToSleep();
  impl_->world.SetGravity(B(Physics2D::gravity));
  impl_->stepping = true;
  impl_->world.Step(dt, Physics2D::velocityIterations, Physics2D::positionIterations);
  impl_->stepping = false;
  if (staticDisturbed_ > 0) --staticDisturbed_;

  for (size_t i = 0; i < rigidbodies_.size(); ++i) {
    Rigidbody2D* rb = rigidbodies_[i];
    b2Body* body = rb->body_;
    if (!body) continue;
    if (before[i].moved) body->SetLinearVelocity(B(before[i].velocity));
    if (rb->disturbed_ > 0) --rb->disturbed_;
    rb->movedLastStep_ = false;
    if (body->GetType() == b2_staticBody || !body->IsEnabled()) continue;
    const b2Vec2 p = body->GetPosition();
    const float a = body->GetAngle();
    const bool movedPos = p.x != before[i].position.x || p.y != before[i].position.y;
    const bool turned = a != before[i].angle;
    if (!movedPos && !turned) continue;  // resting bodies leave their transforms untouched
    if (movedPos) {
      const float dx = p.x - before[i].position.x, dy = p.y - before[i].position.y;
      farthestSq = std::max(farthestSq, dx * dx + dy * dy);
    }
    rb->movedLastStep_ = true;
    Transform& t = rb->transform();
    if (movedPos) t.SetPosition({p.x, p.y, t.position().z});
    if (turned) t.SetRotation(a * kRad2Deg);
    rb->syncedPos_ = t.position().xy();
    rb->syncedAngle_ = t.rotation();
  }

  travelled_ += std::sqrt(static_cast<double>(farthestSq));

  // The step's events trade buffers with the list Box2D fills.
  // Box2D adds to the step's list only inside Step, so it is read in place and kept.
  ProcessEvents(impl_->stepEvents, true);
  impl_->stepEvents.clear();
  DeliverStays();
}

void PhysicsWorld::Disturb(b2Body* body) {
  if (body->GetType() == b2_staticBody)
    staticDisturbed_ = 2;
  else if (auto* rb = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer))
    rb->disturbed_ = 2;
}

void PhysicsWorld::PutRestingBodiesToSleep() {
  // Box2D updates a contact while one of its bodies is awake and not static. A resting body's
  // contacts with static or sleeping bodies can only change when one of them moves, reshapes or is
  // refiltered, and each of those keeps the bodies concerned awake (Disturb).
  const bool gravity = Physics2D::gravity.x != 0 || Physics2D::gravity.y != 0;
  for (Rigidbody2D* rb : rigidbodies_) {
    b2Body* body = rb->body_;
    if (!body) continue;
    const b2Vec2 v = body->GetLinearVelocity();
    bool rest = Physics2D::sleepAtRest && staticDisturbed_ == 0 && rb->disturbed_ == 0 && !rb->movedLastStep_ &&
                body->GetType() == b2_dynamicBody && body->IsEnabled() && v.x == 0 && v.y == 0 &&
                body->GetAngularVelocity() == 0 && !(gravity && body->GetGravityScale() != 0);
    for (const b2Fixture* f = body->GetFixtureList(); rest && f; f = f->GetNext()) rest = f->IsSensor();
    if (body->IsAwake() == rest) body->SetAwake(!rest);
  }
}

// ---- contacts ----

bool PhysicsWorld::ShouldCollide(const b2Fixture* a, const b2Fixture* b) const {
  const Collider2D* ca = ColliderOf(a);
  const Collider2D* cb = ColliderOf(b);
  if (!ca || !cb) return false;
  const auto excludes = [](const Collider2D* c, int layer) {
    return (static_cast<std::uint32_t>(c->builtExclude_) >> layer) & 1u;
  };
  if (excludes(ca, cb->builtLayer_) || excludes(cb, ca->builtLayer_)) return false;
  return PhysicsSettings::Current().Collides(ca->builtLayer_, cb->builtLayer_);
}

void PhysicsWorld::RecordContact(b2Contact* contact, bool begin) {
  const b2Fixture* fa = contact->GetFixtureA();
  const b2Fixture* fb = contact->GetFixtureB();
  const Collider2D* a = ColliderOf(fa);
  const Collider2D* b = ColliderOf(fb);
  if (!a || !b) return;
  ContactEvent e{a->id_, b->id_, a->fixtureGen_, b->fixtureGen_, begin, fa->IsSensor() || fb->IsSensor()};
  if (e.idA > e.idB) {
    std::swap(e.idA, e.idB);
    std::swap(e.genA, e.genB);
  }
  (impl_->stepping ? impl_->stepEvents : impl_->outEvents).push_back(e);
}

void PhysicsWorld::FlushOutOfStep(bool notify) {
  if (impl_->outEvents.empty()) return;
  KeptList<ContactEvent>::Lease events(outBatch_);
  events->swap(impl_->outEvents);
  ProcessEvents(*events, notify);
}

void PhysicsWorld::ProcessEvents(std::vector<ContactEvent>& events, bool deliver) {
  for (const ContactEvent& e : events) {
    const PairKey key{e.idA, e.idB};
    if (e.begin) {
      auto ia = byId_.find(e.idA);
      auto ib = byId_.find(e.idB);
      if (ia == byId_.end() || ib == byId_.end()) continue;
      Collider2D* a = ia->second;
      Collider2D* b = ib->second;
      // A fixture made again since (a callback re-enabled it) has its own contacts coming.
      if (!a->fixture_ || !b->fixture_ || a->fixtureGen_ != e.genA || b->fixtureGen_ != e.genB) continue;
      if (pairs_.count(key)) continue;
      auto& pair = pairs_.emplace(key, Pair{Ref<Collider2D>(a), Ref<Collider2D>(b), e.genA, e.genB, e.trigger}).first->second;
      if (!deliver) continue;
      const Callback kind = e.trigger ? Callback::TriggerEnter : Callback::CollisionEnter;
      Ref<Collider2D> ra(a), rb(b);
      pair.toldA = true;
      Deliver(ra, rb, kind, &key);
      // The first callback may have ended the pair (and told the first side of it).
      auto again = pairs_.find(key);
      if (again == pairs_.end()) continue;
      again->second.toldB = true;
      Deliver(rb, ra, kind, &key);
    } else {
      auto it = pairs_.find(key);
      if (it == pairs_.end() || it->second.genA != e.genA || it->second.genB != e.genB) continue;
      const Pair p = it->second;
      pairs_.erase(it);
      ++pairsEnded_;
      if (!deliver || !p.trigger) continue;
      if (p.toldA) Deliver(p.a, p.b, Callback::TriggerExit, nullptr);
      if (p.toldB) Deliver(p.b, p.a, Callback::TriggerExit, nullptr);
    }
  }
}

bool PhysicsWorld::Listens(const Collider2D* c, Component::ContactCall call) {
  if (!c) return false;
  auto on = [&](const GameObject& o) {
    for (const auto& comp : o.components())
      if (!comp->destroyed() && comp->hasContactCall(call)) return true;
    return false;
  };
  const GameObject& own = c->gameObject();
  if (on(own)) return true;
  return c->attached_ && &c->attached_->gameObject() != &own && on(c->attached_->gameObject());
}

void PhysicsWorld::DeliverStays() {
  // Only a stay callback could make another pair's object listen: when no object of any pair
  // listens to stays, none runs.
  bool anyListens = false;
  for (auto& [key, p] : pairs_)
    if (p.trigger && !p.fresh && (Listens(p.a.get(), Component::ContactCall::TriggerStay) ||
                                  Listens(p.b.get(), Component::ContactCall::TriggerStay))) {
      anyListens = true;
      break;
    }
  if (anyListens) {
    // Deliver looks the pair up again: one that a callback ended gets nothing more.
    KeptList<Stay>::Lease lease(stays_);
    std::vector<Stay>& stays = *lease;
    for (auto& [key, p] : pairs_)
      if (p.trigger && !p.fresh) stays.push_back({key, p.a, p.b});
    for (const Stay& s : stays) {
      Deliver(s.a, s.b, Callback::TriggerStay, &s.key);
      Deliver(s.b, s.a, Callback::TriggerStay, &s.key);
    }
  }
  for (auto& [key, p] : pairs_) p.fresh = false;
}

void PhysicsWorld::Deliver(const Ref<Collider2D>& self, const Ref<Collider2D>& other, Callback kind,
                           const PairKey* key) {
  // self and other are copies the caller holds: a callback may end the pair they came from.
  // Every check is made again after each callback: it may have destroyed, disabled or moved anything.
  // Pairs end rarely, so the table is searched only when some pair has ended since the last look.
  std::uint64_t seen = pairsEnded_;
  auto stillOn = [&] {
    if (!self.get() || !other.get()) return false;
    if (!key || seen == pairsEnded_) return true;
    seen = pairsEnded_;
    return pairs_.count(*key) > 0;
  };
  if (!self.get() || !other.get()) return;
  // The collider's object, then the object of the rigidbody it rides on when that is another one.
  GameObject* own = &self->gameObject();
  Ref<Rigidbody2D> body;
  if (self->attached_ && &self->attached_->gameObject() != own) body = Ref<Rigidbody2D>(self->attached_);
  const Component::ContactCall call = kind == Callback::TriggerEnter  ? Component::ContactCall::TriggerEnter
                                      : kind == Callback::TriggerStay ? Component::ContactCall::TriggerStay
                                      : kind == Callback::TriggerExit ? Component::ContactCall::TriggerExit
                                                                      : Component::ContactCall::CollisionEnter;
  // Only callbacks can change anything: with none to call there is nothing to look up.
  if (!Listens(self.get(), call)) return;
  if (key && !pairs_.count(*key)) return;
  for (int target = 0; target < 2; ++target) {
    GameObject* obj = own;
    if (target == 1) {
      Rigidbody2D* rb = body.get();
      if (!rb) return;
      obj = &rb->gameObject();
    }
    for (size_t i = 0; i < obj->components().size(); ++i) {
      if (obj->destroyed() || !obj->activeInHierarchy()) break;
      Component* comp = obj->components()[i].get();
      if (comp->destroyed() || !comp->hasContactCall(call)) continue;
      Collider2D& o = *other.get();
      switch (kind) {
        case Callback::TriggerEnter: comp->OnTriggerEnter2D(o); break;
        case Callback::TriggerStay: comp->OnTriggerStay2D(o); break;
        case Callback::TriggerExit: comp->OnTriggerExit2D(o); break;
        case Callback::CollisionEnter: comp->OnCollisionEnter2D(o); break;
      }
      if (!stillOn()) return;
      if (target == 1 && !body.get()) return;
    }
  }
}

bool PhysicsWorld::IsTouching(const Collider2D& a, const Collider2D& b) const {
  const PairKey key = a.id_ < b.id_ ? PairKey{a.id_, b.id_} : PairKey{b.id_, a.id_};
  return pairs_.count(key) > 0;
}

// ---- queries ----

void PhysicsWorld::PrepareQuery() {
  if (Physics2D::autoSyncTransforms)
    SyncTransforms();
  else
    SyncFresh();
}

bool PhysicsWorld::Accepts(const Collider2D* c, int layerMask, bool hitTriggers) const {
  if (!c || !c->fixture_) return false;
  if (!((static_cast<std::uint32_t>(layerMask) >> LayerIndex(c->gameObject().layer)) & 1u)) return false;
  return hitTriggers || !c->fixture_->IsSensor();
}

void PhysicsWorld::SortByDistance(std::vector<Collider2D*>& out, Vec2 point) const {
  std::vector<std::pair<float, Collider2D*>> keyed;
  keyed.reserve(out.size());
  for (Collider2D* c : out) keyed.emplace_back((WorldCenter(c->fixture_) - point).SqrLength(), c);
  std::sort(keyed.begin(), keyed.end(), [](auto& x, auto& y) {
    return x.first != y.first ? x.first < y.first : x.second->id_ < y.second->id_;
  });
  for (size_t i = 0; i < out.size(); ++i) out[i] = keyed[i].second;
}

std::vector<Collider2D*> PhysicsWorld::OverlapPointAll(Vec2 point, int layerMask, QueryTriggerInteraction q) {
  PrepareQuery();
  const bool triggers = HitTriggers(q);
  std::vector<Collider2D*> out;
  const b2Vec2 p = B(point);
  QueryCallback cb([&](b2Fixture* f) {
    Collider2D* c = ColliderOf(f);
    if (Accepts(c, layerMask, triggers) && f->TestPoint(p)) out.push_back(c);
  });
  b2AABB box;
  box.lowerBound = {point.x - kPointQueryMargin, point.y - kPointQueryMargin};
  box.upperBound = {point.x + kPointQueryMargin, point.y + kPointQueryMargin};
  impl_->world.QueryAABB(&cb, box);
  SortByDistance(out, point);
  return out;
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vec2 point, float radius, int layerMask,
                                                        QueryTriggerInteraction q) {
  PrepareQuery();
  const bool triggers = HitTriggers(q);
  std::vector<Collider2D*> out;
  b2CircleShape circle;
  circle.m_radius = std::max(std::fabs(radius), 0.0005f);
  b2Transform xf;
  xf.Set(B(point), 0);
  QueryCallback cb([&](b2Fixture* f) {
    Collider2D* c = ColliderOf(f);
    if (Accepts(c, layerMask, triggers) && b2TestOverlap(f->GetShape(), 0, &circle, 0, f->GetBody()->GetTransform(), xf))
      out.push_back(c);
  });
  b2AABB box;
  circle.ComputeAABB(&box, xf, 0);
  impl_->world.QueryAABB(&cb, box);
  SortByDistance(out, point);
  return out;
}

std::vector<Collider2D*> PhysicsWorld::OverlapBoxAll(Vec2 point, Vec2 size, float angleDegrees, int layerMask,
                                                     QueryTriggerInteraction q) {
  PrepareQuery();
  const bool triggers = HitTriggers(q);
  std::vector<Collider2D*> out;
  b2PolygonShape poly;
  poly.SetAsBox(std::max(std::fabs(size.x) / 2, 0.005f), std::max(std::fabs(size.y) / 2, 0.005f));
  b2Transform xf;
  xf.Set(B(point), angleDegrees * kDeg2Rad);
  QueryCallback cb([&](b2Fixture* f) {
    Collider2D* c = ColliderOf(f);
    if (Accepts(c, layerMask, triggers) && b2TestOverlap(f->GetShape(), 0, &poly, 0, f->GetBody()->GetTransform(), xf))
      out.push_back(c);
  });
  b2AABB box;
  poly.ComputeAABB(&box, xf, 0);
  impl_->world.QueryAABB(&cb, box);
  SortByDistance(out, point);
  return out;
}

RaycastHit2D PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask,
                                   QueryTriggerInteraction q) {
  PrepareQuery();
  const bool triggers = HitTriggers(q);
  const float length = direction.Length();
  const Vec2 dir = length > 1e-6f ? direction / length : Vec2{};
  RaycastHit2D hit;
  if (Physics2D::queriesStartInColliders) {
    // A ray that starts inside a collider hits it where it starts (a zero-length cast is a point test).
    auto inside = OverlapPointAll(origin, layerMask, q);
    if (!inside.empty()) {
      hit.collider = inside.front();
      hit.rigidbody = hit.collider->attachedRigidbody();
      hit.point = origin;
      hit.normal = -dir;
      return hit;
    }
  }
  if (length <= 1e-6f || !(distance > 0)) return hit;
  const float reach = std::min(distance, kMaxCastLength);
  RayCallback cb([&](b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) -> float {
    Collider2D* c = ColliderOf(f);
    if (!Accepts(c, layerMask, triggers)) return -1;  // skip: go on as if it were not there
    hit.collider = c;
    hit.point = V(point);
    hit.normal = V(normal);
    hit.fraction = fraction;
    return fraction;  // clip the ray here: only closer hits follow
  });
  impl_->world.RayCast(&cb, B(origin), B(origin + dir * reach));
  if (hit.collider) {
    hit.rigidbody = hit.collider->attachedRigidbody();
    hit.distance = hit.fraction * reach;
  }
  return hit;
}

RaycastHit2D PhysicsWorld::RaycastFirstOther(Vec2 origin, Vec2 direction, float distance, int layerMask,
                                            QueryTriggerInteraction q, const GameObject* skip) {
  // RaycastAll's order without its lists: the colliders the ray starts in come first, nearest
  // centre first (ties by id), then the hits along the ray by distance (ties by id).
  PrepareQuery();
  const bool triggers = HitTriggers(q);
  const float length = direction.Length();
  const Vec2 dir = length > 1e-6f ? direction / length : Vec2{};
  RaycastHit2D hit;
  if (Physics2D::queriesStartInColliders) {
    PrepareQuery();  // as OverlapPointAll does
    const b2Vec2 p = B(origin);
    Collider2D* best = nullptr;
    float bestKey = 0;
    QueryCallback cb([&](b2Fixture* f) {
      Collider2D* c = ColliderOf(f);
      if (!Accepts(c, layerMask, triggers) || !f->TestPoint(p) || &c->gameObject() == skip) return;
      const float key = (WorldCenter(c->fixture_) - origin).SqrLength();
      if (!best || key < bestKey || (key == bestKey && c->id_ < best->id_)) {
        best = c;
        bestKey = key;
      }
    });
    b2AABB box;
    box.lowerBound = {origin.x - kPointQueryMargin, origin.y - kPointQueryMargin};
    box.upperBound = {origin.x + kPointQueryMargin, origin.y + kPointQueryMargin};
    impl_->world.QueryAABB(&cb, box);
    if (best) {
      hit.collider = best;
      hit.rigidbody = best->attachedRigidbody();
      hit.point = origin;
      hit.normal = -dir;
      return hit;
    }
  }
  if (length <= 1e-6f || !(distance > 0)) return hit;
  const float reach = std::min(distance, kMaxCastLength);
  // Colliders on `skip` that the ray starts in are the only ones RaycastAll would have listed
  // before the ray; they are skipped here with the rest of `skip`'s.
  RayCallback cb([&](b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) -> float {
    Collider2D* c = ColliderOf(f);
    if (!Accepts(c, layerMask, triggers)) return -1;
    if (&c->gameObject() == skip) return 1;
    const float d = fraction * reach;
    if (!hit.collider || d < hit.distance || (d == hit.distance && c->physicsId() < hit.collider->physicsId())) {
      hit.collider = c;
      hit.point = V(point);
      hit.normal = V(normal);
      hit.fraction = fraction;
      hit.distance = d;
    }
    return 1;  // the whole ray, as RaycastAll looks at it
  });
  impl_->world.RayCast(&cb, B(origin), B(origin + dir * reach));
  if (hit.collider) hit.rigidbody = hit.collider->attachedRigidbody();
  return hit;
}

std::vector<RaycastHit2D> PhysicsWorld::RaycastAll(Vec2 origin, Vec2 direction, float distance, int layerMask,
                                                   QueryTriggerInteraction q) {
  PrepareQuery();
  const bool triggers = HitTriggers(q);
  const float length = direction.Length();
  const Vec2 dir = length > 1e-6f ? direction / length : Vec2{};
  std::vector<RaycastHit2D> out;
  if (Physics2D::queriesStartInColliders)
    for (Collider2D* c : OverlapPointAll(origin, layerMask, q)) {
      RaycastHit2D h;
      h.collider = c;
      h.rigidbody = c->attachedRigidbody();
      h.point = origin;
      h.normal = -dir;
      out.push_back(h);
    }
  if (length <= 1e-6f || !(distance > 0)) return out;
  const size_t startInside = out.size();
  const float reach = std::min(distance, kMaxCastLength);
  RayCallback cb([&](b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) -> float {
    Collider2D* c = ColliderOf(f);
    if (!Accepts(c, layerMask, triggers)) return -1;
    for (size_t i = 0; i < startInside; ++i)
      if (out[i].collider == c) return 1;
    RaycastHit2D h;
    h.collider = c;
    h.rigidbody = c->attachedRigidbody();
    h.point = V(point);
    h.normal = V(normal);
    h.fraction = fraction;
    h.distance = fraction * reach;
    out.push_back(h);
    return 1;  // keep the whole ray
  });
  impl_->world.RayCast(&cb, B(origin), B(origin + dir * reach));
  std::stable_sort(out.begin() + startInside, out.end(), [](const RaycastHit2D& x, const RaycastHit2D& y) {
    return x.distance != y.distance ? x.distance < y.distance : x.collider->physicsId() < y.collider->physicsId();
  });
  return out;
}

}  // namespace engine
