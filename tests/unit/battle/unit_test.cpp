// Birth, ground movement, the blocking-ally probe, facing, draw order and the aircraft path.
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/battle/Bulllet.h"

namespace {

using UnitTest = BattleTest;

// Crosses side with weapon. The tag, which is also the object's name, tells the side, while the
// layer depends on the weapon as well, so code that needs a unit's side cannot rely on its layer.
TEST_F(UnitTest, BirthPutsTheUnitOnItsSideAndLayer) {
  const struct {
    bool enemy;
    bool ranged;
    const char* layer;
    const char* tag;
  } cases[] = {
      {false, false, "FriendMellie", "Friend"},
      {true, false, "EnemyMellie", "Enemy"},
      {false, true, "EnemyRange", "Friend"},  // ranged units of both sides share a layer
      {true, true, "EnemyRange", "Enemy"},
  };
  for (const auto& c : cases) {
    UnitDef def = c.ranged ? Ranged(GunDef::Kind::Arrow) : Melee();
    // The two colours differ so that a unit painted for the wrong side would show.
    def.friendColor = engine::Color(0, 1, 0);
    def.enemyColor = engine::Color(1, 0, 0);
    auto* u = Spawn(def, c.enemy, {1, 2});
    SCOPED_TRACE(c.layer);
    EXPECT_EQ(u->gameObject().layer, engine::LayerMask::NameToLayer(c.layer));
    EXPECT_EQ(u->gameObject().tag, c.tag);
    EXPECT_EQ(u->gameObject().name, c.tag);
    EXPECT_EQ(u->isEnemy, c.enemy);
    EXPECT_EQ(u->gun->isEnemy, c.enemy);
    EXPECT_EQ(u->body->GetColor("_Color"), c.enemy ? def.enemyColor : def.friendColor);
    EXPECT_EQ(u->FacingRight(), !c.enemy);
    EXPECT_NEAR(u->nowHp.ToDouble(), 100, 1e-6);
    // The side flag is the index: sides[0] holds the friends and sides[1] the enemies, with the
    // newest unit last.
    EXPECT_EQ(field.sides[c.enemy].back(), u);
    EXPECT_FLOAT_EQ(u->gun->rangeX, def.gun.rangeX);  // copied from the unit at creation
  }
}

// A unit destroyed before it died (its board cleared, its parent gone) leaves its side at once:
// the next search must never read it.
TEST_F(UnitTest, ADestroyedUnitLeavesItsSideAndIsNeverSearchedAgain) {
  // The near enemy would win the search if it were still listed, so getting the far one back shows
  // that the destroyed one is out. Both ways of destroying it must give the same result.
  for (const bool viaParent : {false, true}) {
    SCOPED_TRACE(viaParent ? "its parent destroyed" : "destroyed itself");
    auto* hunter = Spawn(Melee(10), false, {0, 0});
    auto* near = Spawn(Melee(), true, {1, 0});
    auto* far = Spawn(Melee(), true, {3, 0});
    engine::GameObject* board = scene->CreateObject("board");
    if (viaParent) near->transform().SetParent(&board->transform, true);
    scene->Destroy(viaParent ? board : &near->gameObject());
    // The step lets the destruction take effect. From here on the pointer to the destroyed unit
    // must not be read, so the checks use the far one.
    Steps(1);
    ASSERT_EQ(field.sides[1].size(), 1u);
    EXPECT_EQ(field.sides[1][0], far);
    EXPECT_EQ(field.FindNearEnemySoldier({0, 0}, TargetSearch::kInfinity, TargetSearch::Unlimited(), true, {}), far);
    // One enemy is still standing, so the end of that side must not have been reported yet.
    EXPECT_EQ(field.ends[1], 0);
    // The side's last unit gone: that side's end, as when it dies.
    scene->Destroy(&far->gameObject());
    Steps(1);
    EXPECT_TRUE(field.sides[1].empty());
    EXPECT_EQ(field.ends[1], 1);
    scene->Destroy(&hunter->gameObject());
    Steps(1);
    EXPECT_TRUE(field.sides[0].empty());
    // The field is shared by both passes, and the second again expects the enemy side's count to
    // go from 0 to 1.
    field.ends[0] = field.ends[1] = 0;
  }
}

// Facing is stored as the sign of the x scale. The size of 1.5 must survive, and facing the same
// way twice must change nothing, which a plain sign flip would get wrong.
TEST_F(UnitTest, FacingFlipsOnlyTheSignOfTheHorizontalScale) {
  auto* u = Spawn(Melee(), false, {0, 0});
  u->transform().localScale = {1.5f, 2, 1};
  u->Face(false);
  EXPECT_EQ(u->transform().localScale, engine::Vec3(-1.5f, 2, 1));
  u->Face(false);
  EXPECT_EQ(u->transform().localScale, engine::Vec3(-1.5f, 2, 1));
  u->Face(true);
  EXPECT_EQ(u->transform().localScale, engine::Vec3(1.5f, 2, 1));
}

// The fraction is dropped towards zero, not rounded: 2.999 gives -299.9 and so -299. A lower unit
// gets a higher order and is drawn in front of those above it.
TEST_F(UnitTest, DrawOrderIsMinusHundredTimesY) {
  const struct {
    float y;
    int order;
  } cases[] = {{1.234f, -123}, {-0.5f, 50}, {0, 0}, {2.999f, -299}};
  for (const auto& c : cases) EXPECT_EQ(Characater::DrawOrder(c.y), c.order) << c.y;
  auto* u = Spawn(Melee(), false, {0, -1.5f});
  // Without walking the unit stays at y -1.5, which gives an order of exactly 150.
  u->speed = 0;
  Steps(1);
  EXPECT_EQ(u->sorting->sortingOrder, 150);
}

TEST_F(UnitTest, WithoutTargetWalksStraightInItsFacingDirection) {
  auto* friendUnit = Spawn(Melee(0.5f), false, {0, 0});
  auto* enemyUnit = Spawn(Melee(0.5f), true, {-3, 5});  // behind each other: neither finds the other
  friendUnit->StartGame();
  enemyUnit->StartGame();
  Seconds(1);
  EXPECT_EQ(friendUnit->target(), nullptr);
  // One second at speed 2 takes the friend from 0 to 2 and the enemy, facing left, from -3 to -5.
  EXPECT_NEAR(friendUnit->transform().position().x, 2, 0.05);
  EXPECT_NEAR(friendUnit->transform().position().y, 0, 1e-4);
  EXPECT_NEAR(enemyUnit->transform().position().x, -5, 0.05);
  EXPECT_EQ(friendUnit->state, Characater::State::Move);
}

// With a reach of 5 and the prey at x 7, the hunter has to walk from 0 to about 2. The prey stands
// still and its own reach is 0.1, so the hunter's approach alone closes the gap.
TEST_F(UnitTest, WalksUntilItsTargetIsInReachThenStopsAndFaces) {
  auto* hunter = Spawn(Melee(5), false, {0, 0});
  auto* prey = Spawn(Melee(0.1f), true, {7, 1});
  prey->speed = 0;
  hunter->StartGame();
  prey->StartGame();
  int found = -1;
  for (int i = 0; i < 100 && found < 0; ++i) {
    Steps(1);
    if (hunter->target()) found = i;
  }
  // An index of 0 fails as well as -1: the target must be found, but not before the hunter has
  // walked.
  ASSERT_GT(found, 0);
  EXPECT_EQ(hunter->target(), prey);
  const engine::Vec2 toPrey = prey->transform().position().xy() - hunter->transform().position().xy();
  // In the step that finds the target the unit already turns to Fire but still moves, now straight
  // at the prey at its full speed of 2. The velocity drops to zero one step later, so both steps
  // are checked.
  const engine::Vec2 v = hunter->rigi->velocity();
  EXPECT_NEAR(v.Length(), 2, 1e-3);
  EXPECT_NEAR(v.y / v.x, toPrey.y / toPrey.x, 0.02);  // straight at it
  EXPECT_EQ(hunter->state, Characater::State::Fire);
  Steps(1);
  EXPECT_EQ(hunter->rigi->velocity(), engine::Vec2(0, 0));
  const float x = hunter->transform().position().x;
  const float dx = prey->transform().position().x - x;
  // A step covers 2 * 0.02 = 0.04 units, so the hunter stops a little inside its reach; the lower
  // bound leaves room for five steps of walking.
  EXPECT_GE(dx, 4.8f);
  EXPECT_LE(dx, 5);
  Seconds(1);
  EXPECT_FLOAT_EQ(hunter->transform().position().x, x);
  EXPECT_TRUE(hunter->FacingRight());
}

TEST_F(UnitTest, TurnsToFaceItsTarget) {
  auto* hunter = Spawn(Melee(5), false, {0, 0});
  auto* prey = Spawn(Melee(0.1f), true, {3, 0});
  prey->speed = 0;
  // The hunter is turned away first, so that facing right afterwards can only come from its
  // target.
  hunter->Face(false);
  Steps(1);
  EXPECT_EQ(hunter->target(), prey);
  EXPECT_TRUE(hunter->FacingRight());
}

TEST_F(UnitTest, StandsStillWhileNoBattleRuns) {
  auto* u = Spawn(Melee(), false, {0, 0.5f});
  u->StartGame();
  Steps(2);
  // Two steps of 0.02 s at speed 2 make 0.08.
  EXPECT_NEAR(u->transform().position().x, 0.08, 0.01);
  const int order = u->sorting->sortingOrder;
  GameManager::playing = false;
  // The unit is moved by hand while the battle is stopped. It must stay where it was put, and its
  // order must stay that of the old height, not the 200 that y -2 would give.
  u->transform().SetPosition({0, -2, 0});
  Seconds(1);
  EXPECT_EQ(u->rigi->velocity(), engine::Vec2(0, 0));
  EXPECT_NEAR(u->transform().position().x, 0, 1e-4);
  EXPECT_NEAR(u->transform().position().y, -2, 1e-4);
  EXPECT_EQ(u->sorting->sortingOrder, order);  // the last draw order stays
}

struct ProbeCase {
  const char* name;
  bool allyEnemy;         // the other body's side
  bool allyRanged;        // the other body's weapon (ranged units sit on another layer)
  engine::Vec2 allyPos;
  engine::Vec2 targetPos;
  engine::Vec2 expected;  // velocity after the step (speed 2)
};

// An ally close in front makes the unit sidestep instead of walking on: up when the ally is level
// or lower, down when it is higher. The third row goes down although its target lies above, so the
// ally's height decides and not the target's.
TEST_F(UnitTest, BlockingAllyProbe) {
  const ProbeCase cases[] = {
      {"ally level in front: up", false, false, {1.0f, 0}, {5, 0}, {0, 1}},
      {"ally slightly below: up", false, false, {1.0f, -0.1f}, {5, 0}, {0, 1}},
      {"ally above, target higher: down", false, false, {1.0f, 0.2f}, {5, 2}, {0, -1}},
      {"ally on another layer does not block", false, true, {1.0f, 0}, {5, 0}, {2, 0}},
      {"ally out of the probe's reach", false, false, {1.5f, 0}, {5, 0}, {2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& s : field.sides) s.clear();
    auto* unit = Spawn(Melee(10), false, {0, 0});
    UnitDef allyDef = c.allyRanged ? Ranged(GunDef::Kind::Arrow, 0.1f) : Melee(0.1f);
    auto* ally = Spawn(allyDef, c.allyEnemy, c.allyPos);
    // The ally has to stay where the row puts it, or the probe would test another position.
    ally->speed = 0;
    Hp* target = Dummy(c.targetPos);
    field.bases[1] = target;  // a base: found along x whatever its height
    unit->StartGame();
    ally->StartGame();
    // The bodies were placed just now. The physics has to learn their positions before the first
    // step, or the probe could look for the ally in the wrong place.
    engine::Physics2D::SyncTransforms();
    Steps(1);
    ASSERT_EQ(unit->target(), target);
    const engine::Vec2 v = unit->rigi->velocity();
    // An expected x of 0 marks a blocked row, where the unit moves straight up or down at 1, half
    // its speed. In the other rows it heads for its target at 2, and the wanted velocity is worked
    // out from the target's position: (5, 0) gives (2, 0).
    if (c.expected.x == 0) {
      EXPECT_NEAR(v.x, 0, 1e-4);
      EXPECT_NEAR(v.y, c.expected.y, 1e-4);
    } else {
      const engine::Vec2 want = (c.targetPos - engine::Vec2(0, 0)).Normalized() * 2;
      EXPECT_NEAR(v.x, want.x, 0.02);
      EXPECT_NEAR(v.y, want.y, 0.02);
    }
    scene->Destroy(&unit->gameObject());
    scene->Destroy(&ally->gameObject());
    scene->Destroy(&target->gameObject());
    // The field keeps a plain pointer to the base, so it is cleared before the step that carries
    // out the destruction. That step also removes the old bodies, which would otherwise stand in
    // the next row's way.
    field.bases[1] = nullptr;
    Steps(1);
  }
}

// On the board allies push each other apart; once the fight starts no unit touches another (shells
// still do: see the arrow tests).
TEST_F(UnitTest, UnitsTouchEachOtherOnlyBeforeTheFight) {
  auto* a = Spawn(Melee(), false, {0, 0});
  auto* b = Spawn(Melee(), false, {0.2f, 0});
  auto* archer = Spawn(Ranged(GunDef::Kind::Arrow), true, {0.1f, 0.2f});
  auto* foe = Spawn(Melee(), true, {0.1f, -0.2f});
  // At speed 0 the units cannot walk out of each other, so walking is not what ends the contacts
  // later.
  for (auto* u : {a, b, archer, foe}) u->speed = 0;
  auto* ca = a->GetComponent<engine::Collider2D>();
  auto* cb = b->GetComponent<engine::Collider2D>();
  auto* cr = archer->GetComponent<engine::Collider2D>();
  auto* cf = foe->GetComponent<engine::Collider2D>();
  GameManager::playing = false;  // the board: units stand, bodies push
  Steps(1);
  EXPECT_TRUE(ca->IsTouching(*cb));
  // Melee and ranged units of opposite sides do push each other before the fight; it is the two
  // melee layers that ignore one another.
  EXPECT_TRUE(ca->IsTouching(*cr));
  EXPECT_FALSE(ca->IsTouching(*cf));  // the two melee lines never touch
  GameManager::playing = true;
  for (auto* u : {a, b, archer, foe}) u->StartGame();
  Steps(1);
  // Each pair is asked in both directions, 12 questions for four bodies.
  for (auto* x : {ca, cb, cr, cf})
    for (auto* y : {ca, cb, cr, cf})
      if (x != y) {
        EXPECT_FALSE(x->IsTouching(*y)) << x->gameObject().name << " / " << y->gameObject().name;
      }
}

TEST_F(UnitTest, AircraftPatrolsItsBandAndTurnsAtTheEnds) {
  UnitDef def = Ranged(GunDef::Kind::Direct, 0.1f);
  def.aircraft = true;
  def.airRangeX = {4, -2};  // order does not matter
  def.airRangeY = {3, 3};
  def.airMoveSpeed = 5;
  auto* plane = Spawn(def, false, {10, 0});
  // The x band is measured from the place of birth, with the smaller number taken as the minimum:
  // 10 - 2 = 8 and 10 + 4 = 14. A position asked for beyond it, such as 100, is held at the end,
  // 14.
  EXPECT_FLOAT_EQ(plane->GetAirMinX(), 8);
  EXPECT_FLOAT_EQ(plane->GetAirMaxX(), 14);
  EXPECT_EQ(plane->GetAirPathPosition(100), engine::Vec2(14, 3));
  plane->StartGame();
  EXPECT_EQ(plane->transform().position().xy(), engine::Vec2(14, 3));  // the forward end
  EXPECT_EQ(plane->state, Characater::State::Rotating);
  // At speed 5 a step covers 0.1, so the ten steps after the turn take the plane from 14 to 13.
  Steps(11);  // one step turning at the end, then 1 unit back along the band
  EXPECT_NEAR(plane->transform().position().x, 13, 1e-3);
  EXPECT_FALSE(plane->FacingRight());
  // In 1.2 s the plane can fly 6 units, and the minimum is 5 away, so it has turned by then and
  // its direction is 1 again.
  Seconds(1.2f);  // reaches the minimum and turns
  EXPECT_GE(plane->transform().position().x, 8);
  EXPECT_FLOAT_EQ(plane->airDirection, 1);
  EXPECT_FLOAT_EQ(plane->transform().position().y, 3);
}

TEST_F(UnitTest, AircraftTurnsBackWhenItsTargetDiesOnTheWay) {
  UnitDef def = Ranged(GunDef::Kind::Direct, 1);
  def.aircraft = true;
  def.airRangeX = {-1, 1};
  auto* plane = Spawn(def, false, {0, 0});
  Hp* prey = Dummy({6, 0});
  field.bases[1] = prey;
  plane->StartGame();
  // The reach is widened on the gun itself after the start, since the gun took its reach of 1 from
  // the unit when it was created. Now the prey at x 6 is within reach.
  plane->gun->rangeX = 10;
  plane->gun->cash = 0;  // ready at once
  Steps(1);
  // Move is the flight towards the target. Both checks must hold first, or the prey's death below
  // would not interrupt anything.
  ASSERT_EQ(plane->state, Characater::State::Move);
  ASSERT_EQ(plane->target(), prey);
  // The prey is switched off, not destroyed, so the pointers to it stay valid while it stops being
  // a target.
  prey->gameObject().SetActive(false);
  const engine::Vec2 before = plane->transform().position().xy();
  Steps(1);
  EXPECT_NE(plane->state, Characater::State::Move);
  EXPECT_LE(plane->transform().position().x, before.x + 1e-4f);  // it did not fly on towards x = 6
  int flying = 0;
  plane->gun->bullet.ForEach([&](Bulllet* b) { flying += b->GetState() ? 1 : 0; });
  EXPECT_EQ(flying, 0);  // no shot at a target that is gone
}

}  // namespace
