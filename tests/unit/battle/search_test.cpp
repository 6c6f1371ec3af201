// The window tests and the nearest-target rule over a lane side's list, and its area searches.
#include <gtest/gtest.h>

#include <optional>

#include "BattleTestSupport.h"
#include "game/battle/LaneBattleField.h"
#include "game/battle/SpawnCharacter.h"

namespace {

// This reach switches the x window off altogether, direction included: with it a target at -1000
// is accepted by a searcher looking right.
constexpr float kInf = TargetSearch::kInfinity;

struct XCase {
  const char* name;
  float targetX;
  float rangeX;
  bool forwardRight;
  bool expected;
};

TEST(TargetWindow, XWindowLooksOneWayWithBothEndsIncluded) {
  const XCase cases[] = {
      {"ahead inside", 3, 5, true, true},
      {"ahead at the end", 5, 5, true, true},
      {"ahead past the end", 5.01f, 5, true, false},
      {"just behind", -0.01f, 5, true, false},
      {"same x", 0, 5, true, true},
      {"left inside", -3, 5, false, true},
      {"left at the end", -5, 5, false, true},
      {"right when looking left", 0.5f, 5, false, false},
      {"negative reach counts by size", 3, -5, true, true},
      {"infinite reach ignores direction", -1000, kInf, true, true},
      {"infinite reach looking left", 1000, kInf, false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TargetSearch::InRangeX({0, 7}, {c.targetX, -3}, c.rangeX, c.forwardRight), c.expected) << c.name;
}

TEST(TargetWindow, YWindowBoundsAreInclusive) {
  // The bounds are offsets from the searcher's own y. From y 1 this window covers 0 to 3, so a
  // target at 3 is in and one at 3.01 is out; the large x gap to the target does not matter.
  const RangeY w{-1, 2};
  const struct {
    float dy;
    bool expected;
  } cases[] = {{-1, true}, {2, true}, {0, true}, {2.01f, false}, {-1.01f, false}};
  for (const auto& c : cases) EXPECT_EQ(TargetSearch::InRangeY({4, 1}, {-50, 1 + c.dy}, w), c.expected) << c.dy;
}

// A single side whose list the tests fill by hand, so that a search can be checked without a
// battle running. The optional base is the side's final target.
class LaneSearch : public BattleTest {
protected:
  SpawnCharacter* side = nullptr;
  Hp* base = nullptr;

  void SetUp() override {
    BattleTest::SetUp();
    side = scene->CreateObject("side")->AddComponent<SpawnCharacter>();
  }
  Characater* Unit(engine::Vec2 p, int type = 0) {
    auto* obj = scene->CreateObject("unit");
    obj->transform.localPosition = {p.x, p.y, 0};
    auto* u = obj->AddComponent<Characater>();
    u->type = type;
    // The unit goes straight into the list, past Add, so count is not raised. The order of the
    // Unit() calls is the list's order, which settles ties and the order of area results.
    side->alives.push_back(u);
    return u;
  }
  void Base(engine::Vec2 p) {
    base = Dummy(p);
    side->finalTarget = base;
  }
};

struct NearCase {
  const char* name;
  std::vector<engine::Vec2> units;
  std::optional<engine::Vec2> base;
  float rangeX;
  RangeY rangeY;
  bool forwardRight;
  int expected;  // index into units, -1 none, -2 the base
};

TEST_F(LaneSearch, NearestTargetTable) {
  const RangeY all = TargetSearch::Unlimited();
  // Units compete by full distance, the base by its distance along x. A base at (3, 40) therefore
  // beats a unit at (5, 0), since 3 is less than 5 although the base is about 40 away. The base
  // must be strictly nearer to win, and a unit must be strictly nearer than 10000 to be chosen at
  // all.
  const std::vector<NearCase> cases = {
      {"nearest of two", {{4, 0}, {2, 0}}, {}, 10, all, true, 1},
      {"equal distance: first in the list", {{2, 1}, {2, -1}}, {}, 10, all, true, 0},
      {"equal distance, other order", {{2, -1}, {2, 1}}, {}, 10, all, true, 0},
      {"behind is never found", {{-1, 0}}, {}, 10, all, true, -1},
      {"behind with infinite reach", {{-1, 0}}, {}, kInf, all, true, 0},
      {"looking left finds the left one", {{-2, 0}, {1, 0}}, {}, 10, all, false, 0},
      {"out of reach", {{6, 0}}, {}, 5, all, true, -1},
      {"above the window", {{1, 2.5f}}, {}, 10, {-2, 2}, true, -1},
      {"inside the window", {{3, 2}, {1, 2.5f}}, {}, 10, {-2, 2}, true, 0},
      {"10000 away is never chosen", {{10000, 0}}, {}, kInf, all, true, -1},
      {"just under 10000 is", {{9999, 0}}, {}, kInf, all, true, 0},
      {"base strictly nearer along x", {{5, 0}}, engine::Vec2{3, 40}, 10, all, true, -2},
      {"base at the same distance loses", {{5, 0}}, engine::Vec2{5, 0}, 10, all, true, 0},
      {"base behind is not chosen", {{5, 0}}, engine::Vec2{-1, 0}, 10, all, true, 0},
      {"base alone", {}, engine::Vec2{8, 3}, 10, {-1, 1}, true, -2},
      {"nothing at all", {}, {}, kInf, all, true, -1},
  };
  for (const auto& c : cases) {
    // Units of earlier rows stay in the scene, so the list and the base are emptied before each
    // row; the search sees just what this row adds.
    side->alives.clear();
    side->finalTarget = nullptr;
    std::vector<Characater*> made;
    for (auto p : c.units) made.push_back(Unit(p));
    if (c.base) Base(*c.base);
    Hp* got = side->FindNearTarget({0, 0}, c.rangeX, c.rangeY, c.forwardRight);
    Hp* want = c.expected == -2 ? side->finalTarget : c.expected >= 0 ? made[static_cast<size_t>(c.expected)] : nullptr;
    EXPECT_EQ(got, want) << c.name;
  }
}

TEST_F(LaneSearch, ShortFormsLookEverywhereAndPredicateFilters) {
  EXPECT_EQ(side->FindNearTarget({0, 0}), nullptr);
  auto* behind = Unit({-3, 50});
  // Without a direction the search looks both ways and at any height, so a unit behind and 50
  // above is found.
  EXPECT_EQ(side->FindNearTarget({0, 0}), behind);
  EXPECT_EQ(side->FindNearTarget({0, 0}, RangeY{-1, 1}), nullptr);
  auto* typed = Unit({-1, 0}, 1);
  // Both units fit this window; the one at distance 1 beats the one about 50 away, although it
  // comes later in the list.
  EXPECT_EQ(side->FindNearTarget({0, 0}, RangeY{-100, 100}), typed);
  const CanTargetFn notType1 = [](Hp* h) {
    auto* u = dynamic_cast<Characater*>(h);
    return !u || u->type != 1;
  };
  // A refused unit does not end the search: the nearer unit of type 1 is passed over and the
  // farther one is returned.
  EXPECT_EQ(side->FindNearTarget({0, 0}, kInf, TargetSearch::Unlimited(), true, notType1), behind);
  Base({2, 0});
  const CanTargetFn noBase = [this](Hp* h) { return h != base; };
  EXPECT_EQ(side->FindNearTarget({0, 0}, kInf, TargetSearch::Unlimited(), true, noBase), typed);
}

// With a distance of 2 the unit exactly 2 away is left out. The front searches are strict along x
// too: the unit straight above the searcher is in neither the right nor the left result, although
// the x window of the nearest search would accept it. The base comes after the units, whatever its
// distance.
TEST_F(LaneSearch, AreaSearchesAreStrictAndRefillOneList) {
  auto* a = Unit({1, 0});
  auto* onEdge = Unit({2, 0});
  auto* behind = Unit({-1, 0});
  auto* level = Unit({0, 1.5f});
  Base({1.5f, 0});
  // The result is a reference to a list that the side refills on its next area search, so it is
  // compared before that search runs. Code that needs it longer must copy it.
  auto& near = side->FindNearTargets({0, 0}, 2);
  EXPECT_EQ(near, (std::vector<Hp*>{a, behind, level, base}));
  auto& front = side->FindNearTargetsFront({0, 0}, 2, true);
  EXPECT_EQ(&front, &near);  // the side's one list
  EXPECT_EQ(front, (std::vector<Hp*>{a, base}));
  EXPECT_EQ(side->FindNearTargetsFront({0, 0}, 2, false), (std::vector<Hp*>{behind}));
  const CanTargetFn notA = [a](Hp* h) { return h != a; };
  EXPECT_EQ(side->FindNearTargetsFront({0, 0}, 2, true, notA), (std::vector<Hp*>{base}));
  (void)onEdge;
}

TEST_F(LaneSearch, AddAndRemoveKeepCountAndMakeTheOtherSideSearch) {
  auto* other = scene->CreateObject("other")->AddComponent<SpawnCharacter>();
  side->opposite = other;
  // A unit of the other side with a gun that looks for our units.
  auto* hunter = Spawn(Melee(10), false, {0, 0});
  // The hunter was born into the fixture's field, not into this side, so it is listed by hand.
  other->alives.push_back(hunter);
  IBattleField::SetCurrent(nullptr);  // the lane field comes below
  LaneBattleField lane(other, side);
  IBattleField::SetCurrent(&lane);
  EXPECT_EQ(hunter->target(), nullptr);
  auto* prey = Unit({3, 0});
  side->alives.pop_back();  // Unit() listed it directly; register it properly
  side->Add(prey);
  EXPECT_EQ(side->count, 1);
  // No step runs between Add and this check, so Add itself must have made the hunter search. The
  // same holds for Remove, after which the hunter's target is gone at once.
  EXPECT_EQ(hunter->target(), prey);
  side->Remove(prey);
  EXPECT_EQ(side->count, 0);
  EXPECT_EQ(hunter->target(), nullptr);
  side->Remove(prey);  // absent: nothing
  EXPECT_EQ(side->count, 0);
}

}  // namespace
