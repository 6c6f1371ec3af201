// Target searches the units and guns use: nearest unit of a side, windows, and the base rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "MergeTestKit.h"
#include "game/battle/TargetSearch.h"

using namespace merge_test;

namespace {

constexpr float kInf = INFINITY;

struct SearchTest : ::testing::Test {
  ArenaRun a;
  MergeManager& m() { return a.m(); }
  Characater* Enemy(engine::Vec2 at) {
    auto* c = a.PlaceEnemy("Melee_1", at);
    c->transform().SetPosition({at.x, at.y, 0});
    return c;
  }
  void MoveBase(Hp* base, float x) { base->transform().SetPosition({x, 0, 0}); }
};

TEST_F(SearchTest, EqualDistancesGoToTheFirstBorn) {
  auto* first = Enemy({2, 1});
  auto* second = Enemy({2, -1});
  m().enemyBase->gameObject().SetActive(false);
  EXPECT_EQ(m().FindNearEnemySoldier(engine::Vec2{1, 0}), first);
  EXPECT_EQ(m().enemy.FindNear({1, 0}), first);
  EXPECT_NE(first, second);
}

TEST_F(SearchTest, WindowsLookForwardOnlyUnlessTheReachIsUnlimited) {
  auto* behind = Enemy({1, 0});
  m().enemyBase->gameObject().SetActive(false);
  const RangeY anyY = TargetSearch::Unlimited();
  EXPECT_EQ(m().FindNearEnemySoldier({2, 0}, 5.f, anyY, true), nullptr);
  EXPECT_EQ(m().FindNearEnemySoldier({2, 0}, 5.f, anyY, false), behind);
  EXPECT_EQ(m().FindNearEnemySoldier({2, 0}, kInf, anyY, true), behind);
  // Out of reach, out of the vertical window, or refused by the predicate.
  EXPECT_EQ(m().FindNearEnemySoldier({0, 0}, 0.5f, anyY, true), nullptr);
  EXPECT_EQ(m().FindNearEnemySoldier({0, 0}, 5.f, RangeY{0.5f, 2.f}, true), nullptr);
  EXPECT_EQ(m().FindNearEnemySoldier({0, 0}, 5.f, anyY, true, [](Hp*) { return false; }), nullptr);
  EXPECT_EQ(m().FindNearEnemySoldier({0, 0}, 5.f, RangeY{-1.f, 0.f}, true), behind);  // ends included
}

TEST_F(SearchTest, TheBaseWinsOnlyWhenItsFrontIsStrictlyNearer) {
  auto* unit = Enemy({4, 4});
  // Base 3 away along x, unit 5 away in a straight line: the base.
  MoveBase(m().enemyBase, 4 + 0.f);
  EXPECT_EQ(m().FindNearEnemySoldier(engine::Vec2{1, 0}), m().enemyBase);
  // Base 5 away, unit 5 away: the unit.
  unit->transform().SetPosition({3, 4, 0});
  MoveBase(m().enemyBase, 5);
  EXPECT_EQ(m().FindNearEnemySoldier(engine::Vec2{0, 0}), unit);
  // The base's height never matters.
  m().enemyBase->transform().SetPosition({2, 100, 0});
  EXPECT_EQ(m().FindNearEnemySoldier(engine::Vec2{0, 0}), m().enemyBase);
}

TEST_F(SearchTest, AFallenOrHiddenBaseIsNeverATarget) {
  m().enemyBase->nowHp = 0;
  EXPECT_EQ(m().FindNearEnemySoldier(engine::Vec2{0, 0}), nullptr);
  m().enemyBase->nowHp = 100;
  EXPECT_EQ(m().FindNearEnemySoldier(engine::Vec2{0, 0}), m().enemyBase);
  m().enemyBase->gameObject().SetActive(false);
  EXPECT_EQ(m().FindNearEnemySoldier(engine::Vec2{0, 0}), nullptr);
  // A base out of reach is not taken either.
  m().enemyBase->gameObject().SetActive(true);
  EXPECT_EQ(m().FindNearEnemySoldier({0, 0}, 1.f, TargetSearch::Unlimited(), true), nullptr);
  EXPECT_TRUE(m().IsMergeBase(m().enemyBase));
  EXPECT_TRUE(m().IsMergeBase(m().friendBase));
  EXPECT_FALSE(m().IsMergeBase(nullptr));
}

TEST_F(SearchTest, PlayerSideSearchesAnswerWithThePlayersUnitsAndBase) {
  auto* mine = a.Place("Range_1", {-2, 0});
  EXPECT_EQ(m().FindNearPlayerSoldier({0, 0}, 5.f, TargetSearch::Unlimited(), false), mine);
  m().friendBase->transform().SetPosition({-1, 0, 0});
  EXPECT_EQ(m().FindNearPlayerSoldier({0, 0}, 5.f, TargetSearch::Unlimited(), false), m().friendBase);
  EXPECT_EQ(m().Base(false), m().friendBase);
  EXPECT_EQ(m().Units(false).size(), 1u);
}

TEST_F(SearchTest, AreaSearchIsStrictAndReusesTheSidesList) {
  auto* near = Enemy({1, 0});
  Enemy({3, 0});  // exactly 2 away: outside
  const auto& hits = m().FindTargets(true, {1, 0}, 2.f);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0], near);
  EXPECT_EQ(&hits, &m().enemy.targets);
  EXPECT_TRUE(m().FindTargets(false, {1, 0}, 2.f).empty());
}

TEST_F(SearchTest, SideListsCountAndReportTheirEndOnce) {
  int ends = 0;
  m().enemy.end = [&] { ++ends; };
  auto* x = Enemy({1, 0});
  auto* y = Enemy({2, 0});
  EXPECT_EQ(m().enemy.count, 2);
  m().Remove(true, x);
  m().Remove(true, x);  // absent: nothing
  EXPECT_EQ(m().enemy.count, 1);
  EXPECT_EQ(ends, 0);
  m().Remove(true, y);
  EXPECT_EQ(m().enemy.count, 0);
  EXPECT_EQ(ends, 1);
}

TEST_F(SearchTest, AUnitDestroyedOnTheBoardLeavesItsSide) {
  auto* x = Enemy({1, 0});
  auto* y = Enemy({2, 0});
  a.scene().Destroy(&x->gameObject());
  a.Frames(1);
  EXPECT_EQ(m().enemy.count, 1);
  ASSERT_EQ(m().enemy.characaters.size(), 1u);
  EXPECT_EQ(m().enemy.characaters[0], y);
  EXPECT_EQ(m().enemy.FindNear({0, 0}), y);
}

}  // namespace

namespace {

// Runs searches from inside a fixed step, where a side with many units answers from its
// per-step x order, and checks each answer against the plain rule.
class Prober : public engine::Component {
public:
  MergeManager* m = nullptr;
  std::function<void()> probe;
  int steps = 0;

protected:
  void FixedUpdate() override {
    if (probe) probe();
    ++steps;
  }
};

Characater* Reference(const std::vector<Characater*>& units, engine::Vec2 pos, float rangeX, RangeY rangeY, bool right,
                      const CanTargetFn& can) {
  Characater* best = nullptr;
  float bestD = 10000;
  for (auto* u : units) {
    const auto p = u->transform().position().xy();
    if (!TargetSearch::InRangeX(pos, p, rangeX, right) || !TargetSearch::InRangeY(pos, p, rangeY)) continue;
    if (can && !can(u)) continue;
    const float d = engine::Vec2::Distance(pos, p);
    if (d < bestD) {
      bestD = d;
      best = u;
    }
  }
  return best;
}

// Random searches from inside fixed steps against the plain rule. In a battle ground units are
// read at their sorted points and an aircraft moves within the step.
void ProbeABigSide(SearchTest& t, bool battle, bool withPlane) {
  std::mt19937 rnd(battle ? (withPlane ? 5 : 9) : 3);
  std::uniform_real_distribution<float> x(0.6f, 4.f), y(-3.f, 3.f);
  for (int i = 0; i < 40; ++i) t.Enemy({x(rnd), y(rnd)});
  // Two at exactly the same point: the first born must win from either order.
  auto* twinA = t.Enemy({2.f, 0.5f});
  auto* twinB = t.Enemy({2.f, 0.5f});
  Characater* plane = withPlane ? t.a.PlaceEnemy("Heavy_8", {2.5f, 1.f}) : nullptr;
  if (withPlane) {
    ASSERT_NE(plane, nullptr);
    ASSERT_EQ(plane->model, Characater::Model::AirCraft);
  }
  if (battle) GameManager::playing = true;
  auto* obj = t.a.scene().CreateObject("Prober");
  auto* p = obj->AddComponent<Prober>();
  int checked = 0, found = 0;
  std::uniform_real_distribution<float> qx(-1.f, 5.f), range(0.5f, 6.f);
  p->probe = [&] {
    if (!battle) {
      // The physics pushes the overlapping twins apart between steps; put them back together.
      twinA->transform().SetPosition({2.f, 0.5f, 0});
      twinB->transform().SetPosition({2.f, 0.5f, 0});
    } else if (plane) {
      // The step's order is made by the first search; then the aircraft moves by hand, as it
      // does in its own step, one way or the other.
      t.m().enemy.FindNear({0, 0}, 1.f, TargetSearch::Unlimited(), true);
      const engine::Vec2 at = plane->transform().position().xy();
      plane->transform().SetPosition({at.x + (p->steps % 2 ? 0.3f : -0.3f), at.y + 0.2f, 0});
    }
    for (int q = 0; q < 200; ++q) {
      const engine::Vec2 pos{qx(rnd), y(rnd)};
      const float rx = range(rnd);
      const RangeY ry = (q % 3 == 0) ? TargetSearch::Unlimited() : RangeY{-1.f, 1.f};
      const bool right = q % 2 == 0;
      const CanTargetFn can = (q % 5 == 0) ? CanTargetFn([](Hp* h) { return static_cast<Characater*>(h)->type != 0; })
                                           : CanTargetFn();
      Characater* want = Reference(t.m().enemy.characaters, pos, rx, ry, right, can);
      Characater* got = t.m().enemy.FindNear(pos, rx, ry, right, can);
      EXPECT_EQ(got, want) << pos.x << "," << pos.y << " r " << rx;
      ++checked;
      if (got) ++found;
    }
    // Searchers standing level with a unit along x: the window's near end is included.
    for (Characater* u : std::vector<Characater*>(t.m().enemy.characaters)) {
      const engine::Vec2 at = u->transform().position().xy() + engine::Vec2{0, 0.3f};
      for (const bool right : {true, false}) {
        EXPECT_EQ(t.m().enemy.FindNear(at, 1.f, TargetSearch::Unlimited(), right),
                  Reference(t.m().enemy.characaters, at, 1.f, TargetSearch::Unlimited(), right, CanTargetFn()));
      }
    }
    if (plane) {
      // Right beside the aircraft where it is now, wherever the step's sort saw it.
      const engine::Vec2 at = plane->transform().position().xy();
      EXPECT_EQ(t.m().enemy.FindNear({at.x - 0.01f, at.y}, 0.05f, RangeY{-0.01f, 0.01f}, true), plane);
    }
    if (!battle) {
      const engine::Vec2 tie{2.f, 0.5f};
      EXPECT_EQ(t.m().enemy.FindNear(tie, 0.01f, RangeY{-0.01f, 0.01f}, true), twinA);
    }
  };
  t.a.Frames(battle ? 12 : 3);
  GameManager::playing = false;
  EXPECT_GT(p->steps, 0);
  EXPECT_GT(found, checked / 4);
}

TEST_F(SearchTest, ABigSideAnswersInsideAFixedStepExactlyAsThePlainRule) { ProbeABigSide(*this, false, false); }
TEST_F(SearchTest, ABigSideInABattleOfGroundUnitsAnswersAsThePlainRule) { ProbeABigSide(*this, true, false); }
TEST_F(SearchTest, ABigSideInABattleAnswersAsThePlainRuleWhileAnAircraftMoves) { ProbeABigSide(*this, true, true); }

}  // namespace

namespace {

// Area searches (a shell's explosion) against the plain rule: inside the step, and in the
// frame's update after the physics has moved the units, with an aircraft moving by hand and a
// unit taken out of the side halfway.
class AreaProber : public engine::Component {
public:
  std::function<void()> inStep, afterStep;

protected:
  void FixedUpdate() override {
    if (inStep) inStep();
  }
  void Update() override {
    if (afterStep) afterStep();
  }
};

std::vector<Hp*> ReferenceWithin(const std::vector<Characater*>& units, engine::Vec2 pos, float distance) {
  std::vector<Hp*> out;
  for (auto* u : units)
    if (engine::Vec2::Distance(pos, u->transform().position().xy()) < distance) out.push_back(u);
  return out;
}

void ProbeAreaSearches(SearchTest& t, bool withPlane) {
  auto m = [&]() -> MergeManager& { return t.m(); };
  std::mt19937 rnd(11);
  std::uniform_real_distribution<float> x(0.6f, 4.f), y(-3.f, 3.f);
  for (int i = 0; i < 40; ++i) t.Enemy({x(rnd), y(rnd)});
  Characater* plane = withPlane ? t.a.PlaceEnemy("Heavy_8", {2.5f, 1.f}) : nullptr;
  ASSERT_EQ(plane != nullptr, withPlane);
  Characater* walker = m().enemy.characaters.front();
  const engine::Vec2 walkerFrom = walker->transform().position().xy();
  GameManager::playing = true;
  auto* p = t.a.scene().CreateObject("AreaProber")->AddComponent<AreaProber>();
  int checked = 0, hits = 0, fromGrid = 0;
  std::uniform_real_distribution<float> off(-1.2f, 1.2f), dist(0.3f, 2.f);
  auto probe = [&] {
    auto& side = m().enemy;
    for (int q = 0; q < 60; ++q) {
      const auto& units = side.characaters;
      const engine::Vec2 at = units[static_cast<size_t>(q) % units.size()]->transform().position().xy();
      engine::Vec2 pos{at.x + off(rnd), at.y + off(rnd)};
      float d = dist(rnd);
      if (q % 6 == 0) {  // a unit right on the circle's edge: left out
        pos = {at.x - 1.f, at.y};
        d = 1.f;
      }
      const std::vector<Hp*> want = ReferenceWithin(units, pos, d);
      const std::vector<Hp*>& got = m().FindTargets(true, pos, d);
      EXPECT_EQ(got, want) << pos.x << "," << pos.y << " within " << d;
      ++checked;
      hits += want.empty() ? 0 : 1;
      fromGrid += side.lastFromGrid() ? 1 : 0;
    }
  };
  int updates = 0;
  p->inStep = [&] {
    // The step's grid is made by the first search; then the aircraft moves by hand.
    m().enemy.FindNear({0, 0}, 1.f, TargetSearch::Unlimited(), true);
    if (plane) {
      const engine::Vec2 at = plane->transform().position().xy();
      plane->transform().SetPosition({at.x + 0.3f, at.y - 0.2f, 0});
    }
    probe();
  };
  p->afterStep = [&] {
    probe();
    // A unit of the middle of the list leaves the side (it died): the list's order shifts.
    if (++updates % 4 == 0 && m().enemy.characaters.size() > 20) {
      m().Remove(true, m().enemy.characaters[m().enemy.characaters.size() / 2]);
      probe();
    }
  };
  t.a.Frames(40);
  GameManager::playing = false;
  // The ground units walked, and the grid answered a good share of the searches.
  EXPECT_GT(engine::Vec2::Distance(walker->transform().position().xy(), walkerFrom), 0.1f);
  EXPECT_GT(hits, checked / 3);
  EXPECT_GT(fromGrid, checked / 3);
}

TEST_F(SearchTest, AreaSearchesOfGroundUnitsAnswerAsThePlainRuleAfterThePhysicsMovedThem) {
  ProbeAreaSearches(*this, false);
}
TEST_F(SearchTest, AreaSearchesAnswerAsThePlainRuleWhileAnAircraftMoves) { ProbeAreaSearches(*this, true); }

}  // namespace

namespace {

TEST_F(SearchTest, AreaSearchOffTheBattleFindsAUnitDraggedFarSinceTheStep) {
  std::mt19937 rnd(4);
  std::uniform_real_distribution<float> x(0.6f, 4.f), y(-3.f, 3.f);
  for (int i = 0; i < 30; ++i) Enemy({x(rnd), y(rnd)});
  auto* p = a.scene().CreateObject("AreaProber")->AddComponent<AreaProber>();
  int checked = 0;
  p->inStep = [&] { m().enemy.FindNear({0, 0}, 1.f, TargetSearch::Unlimited(), true); };
  p->afterStep = [&] {
    // On the board a finger may carry a unit anywhere between the step and a search.
    Characater* dragged = m().enemy.characaters[5];
    const engine::Vec2 at = dragged->transform().position().xy();
    const engine::Vec2 to{at.x > 2 ? at.x - 3.f : at.x + 3.f, -at.y};
    dragged->transform().SetPosition({to.x, to.y, 0});
    const auto& got = m().FindTargets(true, to, 0.3f);
    EXPECT_NE(std::find(got.begin(), got.end(), dragged), got.end());
    EXPECT_EQ(got, ReferenceWithin(m().enemy.characaters, to, 0.3f));
    ++checked;
  };
  a.Frames(6);
  EXPECT_GT(checked, 0);
}

}  // namespace
