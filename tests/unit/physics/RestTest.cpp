// Resting trigger bodies sleep through Box2D's step. A scripted scene of resting units, a static
// zone, a flying shell and a walker, poked in every way that can start or end a contact, must give
// the same callbacks on the same frames and the same poses whether resting bodies sleep or not.
#include <sstream>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

struct RunResult {
  std::vector<std::string> events;  // "frame self kind other"
  std::vector<std::string> poses;   // per frame, every body's point
  int sleepingFrames = 0;           // frames in which the first resting unit slept
};

class Tagger : public Component {
public:
  std::vector<std::string>* out = nullptr;
  void OnTriggerEnter2D(Collider2D& o) override { Add("enter", o); }
  void OnTriggerStay2D(Collider2D& o) override { Add("stay", o); }
  void OnTriggerExit2D(Collider2D& o) override { Add("exit", o); }
  void OnCollisionEnter2D(Collider2D& o) override { Add("collision", o); }

private:
  void Add(const char* kind, Collider2D& o) {
    std::ostringstream s;
    s << scene().time.frameCount << ' ' << name() << ' ' << kind << ' ' << o.gameObject().name;
    out->push_back(s.str());
  }
};

RunResult RunScript(bool sleep) {
  Physics2D::sleepAtRest = sleep;
  RunResult r;
  Scene scene(5);
  Scene* previous = Scene::Current();
  Scene::SetCurrent(&scene);
  auto make = [&](const std::string& name, Vec2 at, int layer = 0) {
    GameObject* o = scene.CreateObject(name);
    o->transform.localPosition = {at.x, at.y, 0};
    o->layer = layer;
    o->AddComponent<Tagger>()->out = &r.events;
    return o;
  };
  auto body = [](GameObject* o, RigidbodyType2D type) {
    auto* rb = o->AddComponent<Rigidbody2D>();
    rb->SetBodyType(type);
    return rb;
  };
  auto circle = [](GameObject* o, float radius) {
    auto* c = o->AddComponent<CircleCollider2D>();
    c->radius = radius;
    c->isTrigger = true;
    return c;
  };
  GameObject* zone = make("Zone", {10, 0});
  auto* zoneBox = zone->AddComponent<BoxCollider2D>();
  zoneBox->size = {1, 1};
  zoneBox->isTrigger = true;
  GameObject* r1 = make("R1", {0, 0});
  Rigidbody2D* b1 = body(r1, RigidbodyType2D::Dynamic);
  CircleCollider2D* c1 = circle(r1, 0.5f);
  GameObject* r2 = make("R2", {3, 0});
  Rigidbody2D* b2 = body(r2, RigidbodyType2D::Dynamic);
  CircleCollider2D* c2 = circle(r2, 0.5f);
  GameObject* shell = make("Shell", {-4, 0.3f});
  body(shell, RigidbodyType2D::Kinematic);
  circle(shell, 0.2f);
  GameObject* walker = make("Walker", {0, 2});
  Rigidbody2D* bw = body(walker, RigidbodyType2D::Dynamic);
  circle(walker, 0.4f);

  for (int f = 0; f < 140; ++f) {
    // The shell crosses the scene by hand, 0.25 a frame, twice.
    shell->transform.localPosition = {-4 + 0.25f * static_cast<float>(f % 70), 0.3f, 0};
    switch (f) {
      case 10: zone->transform.localPosition = {0, 0.2f, 0}; break;   // a static zone placed on R1
      case 16: zone->transform.localPosition = {10, 0, 0}; break;
      case 20: r2->transform.localPosition = {10, 0.1f, 0}; break;    // a resting unit placed in it
      case 26: r2->transform.localPosition = {11.2f, 0, 0}; break;
      case 30: c2->radius = 1.0f; break;                              // grows into the zone
      case 34: c2->radius = 0.5f; break;
      case 38: r2->transform.localScale = {-2.5f, 2.5f, 1}; break;    // a flip that grows it too
      case 42: r2->transform.localScale = {1, 1, 1}; break;
      case 46: bw->SetVelocity({0, -25}); break;                      // walks onto R1 and stops there
      case 49: bw->SetVelocity({0, 0}); break;
      case 55: Physics2D::IgnoreLayerCollision(0, 0); break;          // the matrix parts everyone
      case 57: Physics2D::IgnoreLayerCollision(0, 0, false); break;
      case 60: c1->excludeLayers = 1; break;
      case 63: c1->excludeLayers = 0; break;
      case 66: b1->AddForce({30, 0}); break;                          // a push waits for the step
      case 72: b1->SetVelocity({0, 0}); break;
      case 76: r2->transform.localPosition = {10.2f, 0, 0}; break;   // back in the zone, then out of
      case 80: b2->SetSimulated(false); break;                        // the world and in again
      case 82: b2->SetSimulated(true); break;
      case 84: zone->SetActive(false); break;
      case 86: zone->transform.localPosition = {r1->transform.position().x, 0, 0}; zone->SetActive(true); break;
      case 92: bw->MovePosition({0, 2}); break;
      case 100: b1->SetBodyType(RigidbodyType2D::Kinematic); break;
      case 103: b1->SetBodyType(RigidbodyType2D::Dynamic); break;
      case 110: r1->transform.localRotation = 30; break;
      default: break;
    }
    scene.Frame(0.02f);
    if (b1->IsSleeping()) ++r.sleepingFrames;
    std::ostringstream s;
    s << f;
    for (GameObject* o : {r1, r2, walker, shell}) s << ' ' << o->transform.position().x << ',' << o->transform.position().y;
    r.poses.push_back(s.str());
  }
  Scene::SetCurrent(previous);
  return r;
}

class RestTest : public PhysicsTest {
protected:
  ~RestTest() override { Physics2D::sleepAtRest = true; }
};

TEST_F(RestTest, SleepingAtRestChangesNoContactAndNoPose) {
  const RunResult awake = RunScript(false);
  const RunResult sleeping = RunScript(true);
  EXPECT_EQ(awake.sleepingFrames, 0);
  EXPECT_GT(sleeping.sleepingFrames, 50);  // it did sleep, most of the time
  EXPECT_EQ(sleeping.poses, awake.poses);
  ASSERT_EQ(sleeping.events, awake.events);
  // The script did reach every kind of change: each leaves its mark.
  auto has = [&](const std::string& what) {
    for (auto& e : awake.events)
      if (e.find(what) != std::string::npos) return true;
    return false;
  };
  for (const char* e : {"R1 enter Zone", "R1 exit Zone", "R2 enter Zone", "R2 exit Zone", "R1 enter Shell",
                          "R2 exit Shell", "Walker enter R1", "R1 exit Walker", "82 R2 enter Zone"})
    EXPECT_TRUE(has(e)) << e;
}

TEST_F(RestTest, OnlyTriggerBodiesAtRestWithoutGravitySleep) {
  GameObject* still = Object("Still", {0, 0});
  Rigidbody2D* stillBody = Body(still);
  Circle(still, 0.5f, true);
  GameObject* solid = Object("Solid", {5, 0});
  Rigidbody2D* solidBody = Body(solid);
  Circle(solid, 0.5f);
  GameObject* moving = Object("Moving", {0, 5});
  Rigidbody2D* movingBody = Body(moving, RigidbodyType2D::Dynamic, {1, 0});
  Circle(moving, 0.5f, true);
  Steps(4);
  EXPECT_TRUE(stillBody->IsSleeping());
  EXPECT_FALSE(solidBody->IsSleeping());
  EXPECT_FALSE(movingBody->IsSleeping());
  // Set going, it moves in the very next step.
  stillBody->SetVelocity({2, 0});
  EXPECT_FALSE(stillBody->IsSleeping());
  Steps(1);
  EXPECT_NEAR(still->transform.position().x, 0.04f, 1e-4);
  // Under gravity nothing rests.
  stillBody->SetVelocity({0, 0});
  Physics2D::gravity = {0, -10};
  Steps(4);
  Physics2D::gravity = {0, 0};
  EXPECT_FALSE(stillBody->IsSleeping());
  EXPECT_LT(still->transform.position().y, -0.01f);
}

}  // namespace
}  // namespace physics_test
