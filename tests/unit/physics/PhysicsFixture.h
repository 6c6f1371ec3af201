/*
 * Gives each test its own current scene and writes global physics settings back when the test
 * ends, so one test's switches do not leak into the next. Tests place objects through the helpers,
 * run frames with Steps, then compare poses or recorded contacts. Each Recorder callback becomes
 * one log entry stamped with the scene's frame count, which lets a test check order and timing as
 * well as totals.
 */
#pragma once
// A scene with a physics world, helpers to place bodies, and a component that writes down every
// contact callback its object receives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace physics_test {

using namespace engine;

struct Contact {
  std::string kind;   // "enter", "stay", "exit", "collision"
  std::string other;  // the other object's name
  long long frame;
};

using ContactLog = std::vector<Contact>;

inline size_t Count(const ContactLog& log, const std::string& kind) {
  size_t n = 0;
  for (auto& c : log) n += c.kind == kind;
  return n;
}

class Recorder : public Component {
public:
  // Shared, so a test can still read it after the recorder's object is destroyed.
  std::shared_ptr<ContactLog> shared = std::make_shared<ContactLog>();
  // Bound to the list that shared points at, so shared must stay declared above it: members are
  // initialised in declaration order.
  ContactLog& log = *shared;
  std::function<void(Collider2D&)> onEnter;  // reaction under test

  void OnTriggerEnter2D(Collider2D& o) override {
    Add("enter", o);
    // Runs after the entry is logged, because the reaction may destroy this recorder; nothing here
    // touches a member afterwards.
    if (onEnter) onEnter(o);
  }
  void OnTriggerStay2D(Collider2D& o) override { Add("stay", o); }
  void OnTriggerExit2D(Collider2D& o) override { Add("exit", o); }
  void OnCollisionEnter2D(Collider2D& o) override { Add("collision", o); }

  // The qualifier is needed, since this member hides the free function of the same name.
  size_t Count(const std::string& kind) const { return physics_test::Count(log, kind); }

private:
  void Add(const char* kind, Collider2D& o) { log.push_back({kind, o.gameObject().name, scene().time.frameCount}); }
};

class PhysicsTest : public ::testing::Test {
public:  // table cases reach the scene and helpers
  PhysicsTest() : saved_(PhysicsSettings::Current()) {
    savedHitTriggers_ = Physics2D::queriesHitTriggers;
    savedAutoSync_ = Physics2D::autoSyncTransforms;
    Scene::SetCurrent(&scene);
  }
  ~PhysicsTest() override {
    // The scene is a member, so it is torn down after this body, with the saved settings already
    // back.
    PhysicsSettings::Apply(saved_);
    Physics2D::queriesHitTriggers = savedHitTriggers_;
    Physics2D::autoSyncTransforms = savedAutoSync_;
  }

  GameObject* Object(const std::string& name, Vec2 at, int layer = 0) {
    GameObject* o = scene.CreateObject(name);
    o->transform.localPosition = {at.x, at.y, 0};
    o->layer = layer;
    return o;
  }
  CircleCollider2D* Circle(GameObject* o, float radius, bool trigger = false) {
    auto* c = o->AddComponent<CircleCollider2D>();
    c->radius = radius;
    c->isTrigger = trigger;
    return c;
  }
  BoxCollider2D* Box(GameObject* o, Vec2 size, bool trigger = false) {
    auto* c = o->AddComponent<BoxCollider2D>();
    c->size = size;
    c->isTrigger = trigger;
    return c;
  }
  Rigidbody2D* Body(GameObject* o, RigidbodyType2D type = RigidbodyType2D::Dynamic, Vec2 velocity = {}) {
    auto* rb = o->AddComponent<Rigidbody2D>();
    rb->SetBodyType(type);
    rb->SetVelocity(velocity);
    return rb;
  }
  void Steps(int n) {
    // Expected positions rest on this length: a velocity of 5 moves a body 0.1 a step.
    for (int i = 0; i < n; ++i) scene.Frame(0.02f);
  }
  PhysicsWorld& world() { return PhysicsWorld::Of(scene); }

  Scene scene;

private:
  PhysicsSettings saved_;
  bool savedHitTriggers_;
  bool savedAutoSync_;
};

}  // namespace physics_test
