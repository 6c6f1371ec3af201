// Ray casts and overlap queries: closest solid hit, masks, distance, triggers on request, rays
// that start inside a collider, and what a caller can reach from a hit.
#include "PhysicsFixture.h"

namespace physics_test {
namespace {

// Along +x from the origin: a trigger at x 2, a solid box "Near" at x 4 on layer 3 tagged
// "Friend", a solid box "Far" at x 6 on layer 4 tagged "Enemy". Each box is 1 x 1.
class QueryTest : public PhysicsTest {
protected:
  // With half a unit on either side of each centre, the faces lie at 1.5 and 2.5, 3.5 and 4.5, 5.5
  // and 6.5; the distances in the tests below come from these. No step is run, so tests that query
  // straight away also show that new colliders are found without one.
  void SetUp() override {
    trigger = Box(Object("Trigger", {2, 0}, 3), {1, 1}, true);
    nearBox = Box(Object("Near", {4, 0}, 3), {1, 1});
    nearBox->gameObject().tag = "Friend";
    farBox = Box(Object("Far", {6, 0}, 4), {1, 1});
    farBox->gameObject().tag = "Enemy";
  }
  Collider2D* trigger = nullptr;
  Collider2D* nearBox = nullptr;
  Collider2D* farBox = nullptr;
};

struct RayCase {
  const char* name;
  Vec2 origin, direction;
  float distance;
  int mask;
  QueryTriggerInteraction triggers;
  const char* expected;  // object name, or "" for no hit
  float expectedDistance;
  Vec2 expectedNormal;
};

void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

class RayTest : public QueryTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayTest, HitsTheClosestAcceptedCollider) {
  const RayCase& c = GetParam();
  const RaycastHit2D hit = Physics2D::Raycast(c.origin, c.direction, c.distance, c.mask, c.triggers);
  if (std::string(c.expected).empty()) {
    // The message is evaluated just when the check fails, that is when something was hit, so the
    // collider is there to read its name from.
    EXPECT_FALSE(hit) << hit.collider->gameObject().name;
    return;
  }
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider->gameObject().name, c.expected);
  EXPECT_NEAR(hit.distance, c.expectedDistance, 1e-4);
  EXPECT_NEAR(hit.normal.x, c.expectedNormal.x, 1e-4);
  EXPECT_NEAR(hit.normal.y, c.expectedNormal.y, 1e-4);
  // Normalised first, so a direction of {10, 0} with distance 3.5 still gives the point 3.5 ahead,
  // not 35. When the expected distance is 0 the hit point has to be the origin itself.
  const Vec2 along = c.direction.Normalized() * c.expectedDistance;
  EXPECT_NEAR(hit.point.x, c.origin.x + along.x, 1e-4);
  EXPECT_NEAR(hit.point.y, c.origin.y + along.y, 1e-4);
  // The fraction is the share of the ray used up, such as 4.5 / 10 = 0.45 for fromAbove. Endless
  // and zero-length rays are left out, as the division says nothing useful for them.
  if (std::isfinite(c.distance) && c.distance > 0) {
    EXPECT_NEAR(hit.fraction, c.expectedDistance / c.distance, 1e-4);
  }
}

constexpr auto kAll = Physics2D::kAllLayers;
constexpr auto kUse = QueryTriggerInteraction::UseGlobal;
constexpr auto kHit = QueryTriggerInteraction::Collide;
constexpr float kInf = Physics2D::kInfinity;

// The pair 3.4 and 3.6 brackets Near's face at 3.5. UseGlobal rows count on the global switch
// being off, so they pass through the trigger. A ray that starts inside a box reports distance 0
// and a normal against its direction, while a zero-length one has no direction and reports a zero
// normal.
INSTANTIATE_TEST_SUITE_P(
    Rays, RayTest,
    ::testing::Values(RayCase{"skipsTheTrigger", {0, 0}, {1, 0}, kInf, kAll, kUse, "Near", 3.5f, {-1, 0}},
                      RayCase{"triggerWhenAsked", {0, 0}, {1, 0}, kInf, kAll, kHit, "Trigger", 1.5f, {-1, 0}},
                      RayCase{"maskSkipsNear", {0, 0}, {1, 0}, kInf, 1 << 4, kUse, "Far", 5.5f, {-1, 0}},
                      RayCase{"maskMatchesNothing", {0, 0}, {1, 0}, kInf, 1 << 7, kHit, "", 0, {}},
                      RayCase{"tooShort", {0, 0}, {1, 0}, 3.4f, kAll, kUse, "", 0, {}},
                      RayCase{"justLongEnough", {0, 0}, {1, 0}, 3.6f, kAll, kUse, "Near", 3.5f, {-1, 0}},
                      RayCase{"directionIsNormalised", {0, 0}, {10, 0}, 3.6f, kAll, kUse, "Near", 3.5f, {-1, 0}},
                      RayCase{"fromTheOtherSide", {10, 0}, {-1, 0}, kInf, kAll, kUse, "Far", 3.5f, {1, 0}},
                      RayCase{"fromAbove", {4, 5}, {0, -1}, 10, kAll, kUse, "Near", 4.5f, {0, 1}},
                      RayCase{"passesBelow", {0, -1}, {1, 0}, kInf, kAll, kHit, "", 0, {}},
                      RayCase{"startsInside", {4.2f, 0.1f}, {1, 0}, 1, kAll, kUse, "Near", 0, {-1, 0}},
                      RayCase{"zeroLengthIsAPointTest", {6, 0.3f}, {0, 0}, 0, kAll, kUse, "Far", 0, {0, 0}},
                      RayCase{"zeroLengthOutside", {5, 0}, {0, 0}, 0, kAll, kHit, "", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The argument of a single call outranks the global switch: Ignore skips the trigger even while
// the switch is on. The fixture's destructor puts the switch back.
TEST_F(QueryTest, GlobalSwitchMakesRaysHitTriggers) {
  Physics2D::queriesHitTriggers = true;
  EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}).collider, trigger);
  EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}, kInf, kAll, QueryTriggerInteraction::Ignore).collider, nearBox);
}

TEST_F(QueryTest, RaycastAllListsEveryHitNearestFirst) {
  auto hits = Physics2D::RaycastAll({0, 0}, {1, 0}, kInf, kAll, kHit);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider, trigger);
  EXPECT_EQ(hits[1].collider, nearBox);
  EXPECT_EQ(hits[2].collider, farBox);
  EXPECT_NEAR(hits[2].distance, 5.5f, 1e-4);
  EXPECT_EQ(Physics2D::RaycastAll({0, 0}, {1, 0}, 5).size(), 1u);  // Far starts at 5.5; the trigger is skipped
  // Starting inside Near still lists it, at distance 0 and ahead of Far, and the ray goes on
  // through it.
  auto fromInside = Physics2D::RaycastAll({4, 0}, {1, 0});
  ASSERT_EQ(fromInside.size(), 2u);
  EXPECT_EQ(fromInside[0].collider, nearBox);
  EXPECT_EQ(fromInside[0].distance, 0);
  EXPECT_EQ(fromInside[1].collider, farBox);
}

// The unit stands at x 8, clear of Far's face at 6.5, so the downward ray can meet nothing else.
// It reaches the circle's top at y 0.5 after 2.5 of its 5 units.
TEST_F(QueryTest, HitLeadsToTheObjectItsTagAndItsComponents) {
  GameObject* unit = Object("Unit", {8, 0});
  unit->tag = "Enemy";
  auto* rb = Body(unit, RigidbodyType2D::Kinematic);
  Circle(unit, 0.5f);
  const RaycastHit2D hit = Physics2D::Raycast({8, 3}, {0, -1}, 5);
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit.collider->gameObject().CompareTag("Enemy"));
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_EQ(hit.collider->GetComponent<Rigidbody2D>(), rb);
  EXPECT_EQ(hit.transform(), &unit->transform);
}

TEST_F(QueryTest, BlockingProbeFindsAnAllyJustAhead) {
  // A friendly unit at x 0 probes from x + 0.75, a quarter unit towards its target.
  GameObject* ally = Object("Friend", {1.4f, 0.3f}, LayerMask::NameToLayer("Default"));
  ally->tag = "Friend";
  Body(ally);
  Circle(ally, 0.5f, true);  // units are triggers once the battle starts
  // Built from the ally's own layer, so the test does not depend on the number behind the layer
  // name. It also keeps the boxes on layers 3 and 4 out of the probe.
  const int ownLayer = 1 << ally->layer;
  const RaycastHit2D miss = Physics2D::Raycast({0.75f, 0.25f}, {1, 0}, 0.25f, ownLayer);
  EXPECT_FALSE(miss);  // trigger skipped by default
  // The probe runs 0.05 below the circle's centre, where the half chord is sqrt(0.25 - 0.0025),
  // about 0.4975. It therefore enters at x 1.4 - 0.4975 = 0.9025, about 0.15 from its start and
  // inside its reach of 0.25.
  const RaycastHit2D hit = Physics2D::Raycast({0.75f, 0.25f}, {1, 0}, 0.25f, ownLayer, QueryTriggerInteraction::Collide);
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit.collider->gameObject().CompareTag("Friend"));
  EXPECT_GT(hit.distance, 0);  // a real hit along the probe, not a start inside
  EXPECT_LT(hit.distance, 0.25f);
}

TEST_F(QueryTest, QueriesSeeMovedObjectsAfterTheNextStep) {
  Steps(1);
  nearBox->gameObject().transform.localPosition = {4, 10, 0};
  EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}).collider, nearBox);  // still where the last step left it
  Steps(1);
  EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}).collider, farBox);
  // From here a query brings moved transforms into the world itself, so the box put back in the
  // ray's path is found with no step in between.
  Physics2D::autoSyncTransforms = true;
  nearBox->gameObject().transform.localPosition = {4, 0, 0};
  EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}).collider, nearBox);
}

TEST_F(QueryTest, OverlapCircleReturnsTheNearestAcceptedCollider) {
  // The circle spans 4.4 to 5.4 and so stops short of Far's face at 5.5.
  EXPECT_EQ(Physics2D::OverlapCircle({4.9f, 0}, 0.5f), nearBox);  // touches Near's face at 4.5 only
  // Spans 4.4 to 5.8. The centres are 0.9 and 1.1 away, which decides for Far; the mask two lines
  // down removes Far and leaves Near as the answer.
  EXPECT_EQ(Physics2D::OverlapCircle({5.1f, 0}, 0.7f), farBox);   // both, Far's centre is nearer
  EXPECT_EQ(Physics2D::OverlapCircle({5, 0}, 0.3f), nullptr);
  EXPECT_EQ(Physics2D::OverlapCircle({5.1f, 0}, 0.7f, 1 << 3), nearBox);
  EXPECT_EQ(Physics2D::OverlapCircle({2, 0}, 0.2f), nullptr);  // trigger only
  EXPECT_EQ(Physics2D::OverlapCircle({2, 0}, 0.2f, kAll, kHit), trigger);
  // Radius 3 covers x 1 to 7 and so all three boxes. Without Collide the trigger drops out and two
  // remain.
  auto all = Physics2D::OverlapCircleAll({4, 0}, 3, kAll, kHit);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], nearBox);  // at the centre
  EXPECT_EQ(Physics2D::OverlapCircleAll({4, 0}, 3).size(), 2u);
}

TEST_F(QueryTest, OverlapPointAndBox) {
  EXPECT_EQ(Physics2D::OverlapPoint({4.4f, -0.4f}), nearBox);
  EXPECT_EQ(Physics2D::OverlapPoint({4.6f, 0}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({4.4f, 0}, 1 << 4), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({2, 0}, kAll, kHit), trigger);
  EXPECT_EQ(Physics2D::OverlapPointAll({2, 0}).size(), 0u);
  EXPECT_EQ(Physics2D::OverlapBox({5, 0}, {0.8f, 0.5f}, 0), nullptr);  // 4.6..5.4 lies between the boxes
  // A width of 1.6 covers 4.2 to 5.8 and reaches into both boxes. Turned by 90 degrees, the same
  // box covers just 4.75 to 5.25 and fits in the gap.
  EXPECT_EQ(Physics2D::OverlapBoxAll({5, 0}, {1.6f, 0.5f}, 0).size(), 2u);
  EXPECT_EQ(Physics2D::OverlapBoxAll({5, 0}, {1.6f, 0.5f}, 90).size(), 0u);  // turned upright, 0.5 wide
}

TEST_F(QueryTest, ColliderOverlapPointIsTheBoardsHitTest) {
  // The exact corner counts as inside, while 0.01 beyond the face does not. An inactive object's
  // collider answers false even at its own centre.
  EXPECT_TRUE(nearBox->OverlapPoint({4.5f, 0.5f}));
  EXPECT_FALSE(nearBox->OverlapPoint({4.51f, 0}));
  nearBox->gameObject().SetActive(false);
  EXPECT_FALSE(nearBox->OverlapPoint({4, 0}));
  EXPECT_EQ(Physics2D::OverlapPoint({4, 0}), nullptr);
  // With Near inactive the ray may go on to Far, so the check is that Near is not the hit, not
  // that there is none.
  EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}).collider == nearBox);
}

}  // namespace
}  // namespace physics_test
