// Bodies move their objects; objects moved by hand move their bodies; colliders follow transforms.
#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using MotionTest = PhysicsTest;

struct VelocityCase {
  const char* name;
  RigidbodyType2D type;
  Vec2 velocity;
  int steps;
  Vec2 expected;  // from the origin
};

void PrintTo(const VelocityCase& c, std::ostream* os) { *os << c.name; }

class VelocityTest : public PhysicsTest, public ::testing::WithParamInterface<VelocityCase> {};

TEST_P(VelocityTest, MovesVelocityTimesFixedStepsAndWritesTheTransform) {
  const VelocityCase& c = GetParam();
  GameObject* unit = Object("Unit", {0, 0});
  Body(unit, c.type, c.velocity);
  Circle(unit, 0.5f);
  Steps(c.steps);
  EXPECT_NEAR(unit->transform.position().x, c.expected.x, 1e-3);
  EXPECT_NEAR(unit->transform.position().y, c.expected.y, 1e-3);
  EXPECT_EQ(unit->transform.position().z, 0);
}

INSTANTIATE_TEST_SUITE_P(Bodies, VelocityTest,
                         ::testing::Values(VelocityCase{"dynamic", RigidbodyType2D::Dynamic, {2, 0}, 50, {2, 0}},
                                           VelocityCase{"dynamicDiagonal", RigidbodyType2D::Dynamic, {-1, 3}, 25, {-0.5f, 1.5f}},
                                           VelocityCase{"kinematic", RigidbodyType2D::Kinematic, {0, -4}, 10, {0, -0.8f}},
                                           VelocityCase{"staticIgnoresVelocity", RigidbodyType2D::Static, {5, 5}, 10, {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MotionTest, GravityIsZeroSoARestingBodyStaysPut) {
  GameObject* unit = Object("Unit", {1, 2});
  Body(unit);
  Circle(unit, 0.5f);
  Steps(20);
  EXPECT_EQ(unit->transform.position().x, 1);
  EXPECT_EQ(unit->transform.position().y, 2);
}

TEST_F(MotionTest, VelocitySetEveryFixedUpdateDrivesTheUnit) {
  // The game's units set their velocity in FixedUpdate, before the physics step of the same step.
  struct Walker : Component {
    void FixedUpdate() override { GetComponent<Rigidbody2D>()->SetVelocity({transform().localScale.x > 0 ? 2.f : -2.f, 0}); }
  };
  GameObject* unit = Object("Unit", {0, 0});
  Body(unit);
  Circle(unit, 0.5f);
  unit->AddComponent<Walker>();
  Steps(10);
  EXPECT_NEAR(unit->transform.position().x, 0.4f, 1e-4);
  unit->transform.localScale.x = -1;  // face left
  Steps(20);
  EXPECT_NEAR(unit->transform.position().x, -0.4f, 1e-4);
}

TEST_F(MotionTest, MovingTheTransformTeleportsTheBody) {
  GameObject* unit = Object("Unit", {0, 0});
  auto* rb = Body(unit, RigidbodyType2D::Dynamic, {1, 0});
  Circle(unit, 0.5f);
  Steps(1);
  unit->transform.SetPosition({10, 5, 0});
  Steps(1);
  EXPECT_NEAR(rb->position().x, 10.02f, 1e-4);
  EXPECT_NEAR(unit->transform.position().x, 10.02f, 1e-4);
  EXPECT_NEAR(unit->transform.position().y, 5, 1e-4);
}

TEST_F(MotionTest, MovePositionArrivesInOneStepAndKeepsTheVelocity) {
  GameObject* mover = Object("Mover", {0, 0});
  auto* rb = Body(mover, RigidbodyType2D::Kinematic, {1, 0});
  Circle(mover, 0.5f);
  rb->MovePosition({0.5f, -0.3f});  // swept as a velocity for one step
  Steps(1);
  EXPECT_NEAR(mover->transform.position().x, 0.5f, 1e-4);
  EXPECT_NEAR(mover->transform.position().y, -0.3f, 1e-4);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-6);
  Steps(1);
  EXPECT_NEAR(mover->transform.position().x, 0.52f, 1e-4);
  rb->MovePosition({30, 4});  // beyond what Box2D lets a body travel in one step: placed there
  Steps(1);
  EXPECT_NEAR(mover->transform.position().x, 30.02f, 1e-4);
  EXPECT_NEAR(mover->transform.position().y, 4, 1e-4);
}

TEST_F(MotionTest, TheWorldAddsUpTheFarthestTravelOfEachStep) {
  // What a search over positions noted earlier relies on: no body went farther since than the
  // growth of this sum, placements included, and moves by hand are not the physics'.
  GameObject* slow = Object("Slow", {0, 0});
  Body(slow, RigidbodyType2D::Dynamic, {1, 0});
  Circle(slow, 0.25f, true);
  GameObject* fast = Object("Fast", {5, 0});
  auto* fastBody = Body(fast, RigidbodyType2D::Kinematic, {0, -3});
  Circle(fast, 0.25f, true);
  Steps(1);
  PhysicsWorld& w = PhysicsWorld::Of(scene);
  const double start = w.travelled();
  Steps(2);  // the faster one sets each step's figure: 3 * 0.02
  EXPECT_NEAR(w.travelled() - start, 0.12, 1e-5);
  fastBody->SetVelocity({0, 0});
  const float fromY = fast->transform.position().y;
  fastBody->MovePosition({5, 20});  // placed: farther than a step may carry
  Steps(1);
  EXPECT_NEAR(w.travelled() - start, 0.12 + (20 - fromY), 1e-4);
  slow->GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
  fast->transform.SetPosition({-7, 3, 0});  // by hand, between steps
  const double before = w.travelled();
  Steps(3);
  EXPECT_EQ(w.travelled(), before);
}

TEST_F(MotionTest, ChildColliderRidesOnTheParentsBody) {
  GameObject* unit = Object("Unit", {0, 0});
  auto* rb = Body(unit, RigidbodyType2D::Dynamic, {5, 0});
  GameObject* area = scene.CreateObject("TouchArea", &unit->transform);
  area->transform.localPosition = {0, 1, 0};
  auto* touch = Circle(area, 0.25f, true);
  EXPECT_EQ(touch->attachedRigidbody(), rb);
  Steps(10);  // 1 unit to the right
  EXPECT_NEAR(area->transform.position().x, 1, 1e-4);
  EXPECT_EQ(Physics2D::OverlapPoint({1, 1}, Physics2D::kAllLayers, QueryTriggerInteraction::Collide), touch);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 1}, Physics2D::kAllLayers, QueryTriggerInteraction::Collide), nullptr);
}

TEST_F(MotionTest, RigidbodyAddedAfterTheColliderTakesItOverAndLeavingHandsItBack) {
  GameObject* unit = Object("Unit", {0, 0});
  auto* circle = Circle(unit, 0.5f);
  EXPECT_EQ(circle->attachedRigidbody(), nullptr);
  auto* rb = Body(unit, RigidbodyType2D::Dynamic, {1, 0});
  EXPECT_EQ(circle->attachedRigidbody(), rb);
  Steps(10);
  EXPECT_NEAR(unit->transform.position().x, 0.2f, 1e-4);
  rb->SetEnabled(false);  // the collider becomes a static body of its own where it stands
  EXPECT_EQ(circle->attachedRigidbody(), nullptr);
  EXPECT_TRUE(circle->inWorld());
  Steps(10);
  EXPECT_NEAR(unit->transform.position().x, 0.2f, 1e-4);
  EXPECT_EQ(Physics2D::OverlapPoint({0.6f, 0}), circle);
}

TEST_F(MotionTest, ColliderFollowsScaleAndOffset) {
  GameObject* o = Object("Big", {0, 0});
  auto* c = Circle(o, 0.5f);
  c->offset = {1, 0};  // set right after adding: counts at once
  EXPECT_EQ(Physics2D::OverlapPoint({1.4f, 0}), c);
  Steps(1);
  o->transform.localScale = {2, 2, 1};
  EXPECT_TRUE(c->OverlapPoint({2.9f, 0}));  // exact test reads the transform at once
  EXPECT_EQ(Physics2D::OverlapPoint({2.9f, 0}), nullptr);  // the world sees it after a sync
  Physics2D::SyncTransforms();
  EXPECT_EQ(Physics2D::OverlapPoint({2.9f, 0}), c);
  EXPECT_EQ(Physics2D::OverlapPoint({-0.1f, 0}), nullptr);
}

TEST_F(MotionTest, RotatedBoxFollowsItsObject) {
  GameObject* o = Object("Plank", {0, 0});
  auto* box = Box(o, {4, 0.2f});
  o->transform.localRotation = 90;
  Physics2D::SyncTransforms();
  EXPECT_EQ(Physics2D::OverlapPoint({0, 1.8f}), box);
  EXPECT_EQ(Physics2D::OverlapPoint({1.8f, 0}), nullptr);
  EXPECT_TRUE(box->OverlapPoint({0, -1.8f}));
  EXPECT_FALSE(box->OverlapPoint({1.8f, 0}));
}

TEST_F(MotionTest, InstantiatedCopyIsABodyOfItsOwn) {
  GameObject* tmpl = Object("Soldier", {0, 0});
  Body(tmpl, RigidbodyType2D::Dynamic, {0, 1});
  Circle(tmpl, 0.4f);
  tmpl->SetActive(false);
  GameObject* copy = scene.Instantiate(*tmpl);
  copy->SetActive(true);
  auto* rb = copy->GetComponent<Rigidbody2D>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(copy->GetComponent<CircleCollider2D>()->attachedRigidbody(), rb);
  EXPECT_NEAR(copy->GetComponent<CircleCollider2D>()->radius, 0.4f, 0);
  Steps(5);
  EXPECT_NEAR(copy->transform.position().y, 0.1f, 1e-4);
  EXPECT_EQ(tmpl->transform.position().y, 0);
  EXPECT_EQ(world().rigidbodyCount(), 1u);
}

TEST_F(MotionTest, SolidBodiesPushApartAndReportCollisionEnter) {
  GameObject* a = Object("A", {0, 0});
  Body(a, RigidbodyType2D::Dynamic, {2, 0});
  Circle(a, 0.5f);
  auto* recA = a->AddComponent<Recorder>();
  GameObject* wall = Object("Wall", {3, 0});
  Box(wall, {1, 10});
  Steps(100);
  EXPECT_NEAR(a->transform.position().x, 2.0f, 0.03f);  // stopped with its edge at the wall's face, x = 2.5
  EXPECT_EQ(recA->Count("collision"), 1u);
  EXPECT_EQ(recA->Count("enter"), 0u);
}

TEST_F(MotionTest, SceneTornDownWithBodiesLeavesNoWorldBehind) {
  {
    Scene other;
    GameObject* o = other.CreateObject("Unit");
    o->AddComponent<Rigidbody2D>();
    o->AddComponent<CircleCollider2D>();
    other.Frame(0.02f);
    EXPECT_NE(PhysicsWorld::Find(other), nullptr);
  }
  Scene fresh;
  EXPECT_EQ(PhysicsWorld::Find(fresh), nullptr);
  GameObject* o = fresh.CreateObject("Unit");
  o->AddComponent<Rigidbody2D>()->SetVelocity({1, 0});
  o->AddComponent<CircleCollider2D>();
  fresh.Frame(0.02f);
  EXPECT_NEAR(o->transform.position().x, 0.02f, 1e-5);
}

TEST_F(MotionTest, EmptiedWorldIsReleasedAtTheEndOfTheFrame) {
  GameObject* o = Object("Unit", {0, 0});
  Circle(o, 0.5f);
  ASSERT_NE(PhysicsWorld::Find(scene), nullptr);
  scene.Destroy(o);
  Steps(2);  // destroyed at the end of the first frame, found empty at the end of the next
  EXPECT_EQ(PhysicsWorld::Find(scene), nullptr);
  EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {1, 0}));
}

}  // namespace
}  // namespace physics_test
