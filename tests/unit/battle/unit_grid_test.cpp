// The side grid answers every nearest-unit search exactly as the plain pass over the list does:
// random layouts (seeds below), points on a lattice so that distances tie and units stand on
// the windows' ends, units that moved after the grid was made, and a predicate that refuses some.
// Area searches (everyone within a distance) are checked the same way, order included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <random>
#include <vector>

#include "game/battle/TargetSearch.h"
#include "game/battle/UnitGrid.h"

namespace {

struct Unit {
  engine::Vec2 entered;  // where the grid saw it
  engine::Vec2 now;      // where it stands when searched
  bool still;
};

// The plain rule over the list: windows, predicate, the first of the smallest distances, and
// nothing at 10000 or farther.
int Plain(const std::vector<Unit>& units, engine::Vec2 pos, float rangeX, RangeY rangeY, bool right, int refuseEvery,
          float& best) {
  int found = -1;
  best = TargetSearchCache::kStartDistance;
  for (size_t i = 0; i < units.size(); ++i) {
    const engine::Vec2 p = units[i].now;
    if (!TargetSearch::InRangeX(pos, p, rangeX, right) || !TargetSearch::InRangeY(pos, p, rangeY)) continue;
    if (refuseEvery && static_cast<int>(i) % refuseEvery == 0) continue;
    const float d = engine::Vec2::Distance(pos, p);
    if (d < best) {
      best = d;
      found = static_cast<int>(i);
    }
  }
  return found;
}

struct Layout {
  const char* name;
  unsigned seed;
  int units;
  float width, height;  // the area the side stands in
  bool lattice;         // points on a 0.25 lattice: ties and window ends everywhere
  float movers;         // share of units that moved after the grid was made
};
void PrintTo(const Layout& l, std::ostream* os) { *os << l.name << ", " << l.units << " units, seed " << l.seed; }

class UnitGridAgrees : public ::testing::TestWithParam<Layout> {};

TEST_P(UnitGridAgrees, WithThePlainPassOnEverySearch) {
  const Layout& l = GetParam();
  std::mt19937 rnd(l.seed);
  std::uniform_real_distribution<float> ux(-l.width / 2, l.width / 2), uy(-l.height / 2, l.height / 2), u01(0, 1);
  auto snap = [&](engine::Vec2 p) {
    return l.lattice ? engine::Vec2{std::round(p.x * 4) / 4, std::round(p.y * 4) / 4} : p;
  };
  std::vector<Unit> units;
  std::vector<UnitGrid::Entry> entries;
  for (int i = 0; i < l.units; ++i) {
    Unit u;
    u.entered = snap({ux(rnd), uy(rnd)});
    u.still = u01(rnd) >= l.movers;
    // A mover went up to just under the margin, any way.
    const float a = u01(rnd) * 6.2831853f, r = u01(rnd) * UnitGrid::kMoverMargin * 0.99f;
    u.now = u.still ? u.entered : engine::Vec2{u.entered.x + r * std::cos(a), u.entered.y + r * std::sin(a)};
    units.push_back(u);
    entries.push_back({u.entered.x, u.entered.y, i, u.still});
  }
  // Two units on the very same point: the earlier must win from wherever it is searched.
  if (l.units > 10) {
    const engine::Vec2 twin{0.5f, 0.25f};
    for (int i : {3, 7}) {
      units[static_cast<size_t>(i)] = {twin, twin, true};
      entries[static_cast<size_t>(i)] = {twin.x, twin.y, i, true};
    }
  }
  // The grid takes its entries in any order.
  std::shuffle(entries.begin(), entries.end(), rnd);
  UnitGrid grid;
  grid.Build(entries);

  const float ranges[] = {0.25f, 0.5f, 1.f, 2.5f, 6.f, 40.f};
  int found = 0, searches = 0;
  for (int q = 0; q < 3000; ++q) {
    engine::Vec2 pos = snap({ux(rnd) * 1.3f, uy(rnd) * 1.3f});
    if (q % 7 == 0) pos = units[static_cast<size_t>(q) % units.size()].now;  // level with a unit
    const float rangeX = ranges[q % 6] * (q % 11 == 0 ? -1.f : 1.f);  // the sign of a reach does not count
    RangeY rangeY = TargetSearch::Unlimited();
    if (q % 3 == 1) rangeY = {-0.5f, 0.5f};
    if (q % 3 == 2) rangeY = {0.f, 1.25f};
    const bool right = q % 2 == 0;
    const int refuseEvery = q % 5 == 0 ? 3 : 0;
    float wantBest = 0, gotBest = 0;
    const int want = Plain(units, pos, rangeX, rangeY, right, refuseEvery, wantBest);
    const int got = grid.FindNear(
        pos, rangeX, rangeY, right, [&](int i) { return units[static_cast<size_t>(i)].now; },
        [&](int i) { return !refuseEvery || i % refuseEvery != 0; }, gotBest);
    ASSERT_EQ(got, want) << l.name << " search " << q << " from " << pos.x << "," << pos.y << " reach " << rangeX
                         << (right ? " right" : " left");
    EXPECT_EQ(gotBest, wantBest);
    ++searches;
    if (got >= 0) ++found;
  }
  // The layouts are meant to be searched, not to miss.
  EXPECT_GT(found, searches / 4) << l.name;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, UnitGridAgrees,
    ::testing::Values(Layout{"crowd", 1, 200, 6, 6, false, 0}, Layout{"lattice_ties", 2, 150, 4, 4, true, 0},
                      Layout{"wide_line", 3, 120, 12, 0.5f, false, 0}, Layout{"tall_column", 4, 120, 0.5f, 8, true, 0},
                      Layout{"movers", 5, 160, 6, 6, false, 0.3f}, Layout{"lattice_movers", 6, 100, 5, 5, true, 0.5f},
                      Layout{"few", 7, 13, 3, 3, true, 0}, Layout{"one_spot", 8, 30, 0.002f, 0.002f, false, 0},
                      Layout{"sparse", 9, 40, 30, 20, false, 0.1f}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// The area rule over the list: every unit strictly nearer than the distance, in list order.
std::vector<int> PlainWithin(const std::vector<engine::Vec2>& now, engine::Vec2 pos, float distance,
                             const std::vector<bool>& refused) {
  std::vector<int> out;
  for (size_t i = 0; i < now.size(); ++i)
    if (!refused[i] && engine::Vec2::Distance(pos, now[i]) < distance) out.push_back(static_cast<int>(i));
  return out;
}

TEST_P(UnitGridAgrees, WithThePlainPassOnEveryAreaSearch) {
  const Layout& l = GetParam();
  std::mt19937 rnd(l.seed + 100);
  std::uniform_real_distribution<float> ux(-l.width / 2, l.width / 2), uy(-l.height / 2, l.height / 2), u01(0, 1);
  auto snap = [&](engine::Vec2 p) {
    return l.lattice ? engine::Vec2{std::round(p.x * 4) / 4, std::round(p.y * 4) / 4} : p;
  };
  std::vector<UnitGrid::Entry> entries;
  std::vector<engine::Vec2> entered;
  std::vector<bool> still, refused;
  for (int i = 0; i < l.units; ++i) {
    entered.push_back(snap({ux(rnd), uy(rnd)}));
    still.push_back(u01(rnd) >= l.movers);
    refused.push_back(u01(rnd) < 0.15f);  // gone from the side, or not to be hit
    entries.push_back({entered.back().x, entered.back().y, i, still.back()});
  }
  std::shuffle(entries.begin(), entries.end(), rnd);
  UnitGrid grid;
  grid.Build(entries);

  // How far the physics carried units since the grid was made: none, a step's walk, far more.
  // Each unit went up to just under that (a mover up to its margin more), any way; with no
  // travel on a lattice the still ones stay on it, so distances tie on the circle's edge.
  const float travels[] = {0.f, 0.036f, 0.6f};
  int nonEmpty = 0, several = 0, searches = 0;
  for (const float travel : travels) {
    std::vector<engine::Vec2> now(entered);
    for (size_t i = 0; i < now.size(); ++i) {
      const float reach = travel + (still[i] ? 0.f : UnitGrid::kMoverMargin);
      const float a = u01(rnd) * 6.2831853f, r = u01(rnd) * reach * 0.99f;
      now[i] = {now[i].x + r * std::cos(a), now[i].y + r * std::sin(a)};
    }
    const float distances[] = {0.25f, 0.5f, 1.f, 1.25f, 3.f, 40.f};
    for (int q = 0; q < 1500; ++q) {
      engine::Vec2 pos = snap({ux(rnd) * 1.3f, uy(rnd) * 1.3f});
      if (q % 5 == 0) pos = now[static_cast<size_t>(q) % now.size()];  // right on a unit
      const float d = distances[q % 6];
      const bool refuse = q % 2 == 0;
      const std::vector<bool> none(now.size(), false);
      const std::vector<bool>& skip = refuse ? refused : none;
      const std::vector<int> want = PlainWithin(now, pos, d, skip);
      std::vector<int> got;
      grid.FindWithin(
          pos, d, travel,
          [&](int i) {
            const size_t k = static_cast<size_t>(i);
            return !skip[k] && engine::Vec2::Distance(pos, now[k]) < d;
          },
          got);
      ASSERT_EQ(got, want) << l.name << " search " << q << " from " << pos.x << "," << pos.y << " within " << d
                           << " travel " << travel;
      ++searches;
      if (!want.empty()) ++nonEmpty;
      if (want.size() > 1) ++several;
    }
  }
  // The searches are meant to hit, and often more than one unit, whose order then counts.
  EXPECT_GT(nonEmpty, searches / 4) << l.name;
  EXPECT_GT(several, searches / 10) << l.name;
}

TEST(UnitGrid, AreaSearchLeavesOutTheCirclesEdgeAndKeepsTheListsOrder) {
  // 0 and 3 exactly 1 away (on the edge: out), 1 and 4 inside, 2 just outside; entered backwards.
  const std::vector<engine::Vec2> at{{1, 0}, {0.5f, 0.5f}, {0.8f, 0.61f}, {0, -1}, {-0.25f, 0}};
  std::vector<UnitGrid::Entry> entries;
  for (int i = static_cast<int>(at.size()); i-- > 0;)
    entries.push_back({at[static_cast<size_t>(i)].x, at[static_cast<size_t>(i)].y, i, true});
  UnitGrid grid;
  grid.Build(entries);
  std::vector<int> got;
  auto within = [&](int i) { return engine::Vec2::Distance({0, 0}, at[static_cast<size_t>(i)]) < 1.f; };
  grid.FindWithin({0, 0}, 1.f, 0, within, got);
  EXPECT_EQ(got, (std::vector<int>{1, 4}));
  got.push_back(99);  // a list in use is cleared first
  grid.FindWithin({5, 5}, 1.f, 0, within, got);
  EXPECT_TRUE(got.empty());
}

TEST(UnitGrid, AnEmptySideFindsNothing) {
  UnitGrid grid;
  grid.Build({});
  float best = 0;
  EXPECT_EQ(grid.FindNear({0, 0}, 5, TargetSearch::Unlimited(), true, [](int) { return engine::Vec2{}; },
                          [](int) { return true; }, best),
            -1);
  EXPECT_EQ(best, TargetSearchCache::kStartDistance);
  std::vector<int> within{1, 2};
  grid.FindWithin({0, 0}, 5, 1, [](int) { return true; }, within);
  EXPECT_TRUE(within.empty());
}

}  // namespace
