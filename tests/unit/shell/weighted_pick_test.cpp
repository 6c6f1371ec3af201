// The one weighted pick: every entry wins exactly its weight of the outcomes.
#include <gtest/gtest.h>

#include <map>

#include "game/base/tools/WeightedPick.h"

namespace {

using Korvel::Tool::PickWeighted;
using Korvel::Tool::TotalWeight;

std::map<int, int> Outcomes(const std::vector<std::int64_t>& w) {
  std::map<int, int> wins;
  for (std::int64_t r = 0; r < TotalWeight(w); ++r) ++wins[PickWeighted(w, r)];
  return wins;
}

TEST(WeightedPick, EveryEntryWinsItsWeight) {
  struct Case {
    std::vector<std::int64_t> weights;
    std::map<int, int> wins;
  };
  const Case cases[] = {
      {{90, 10}, {{0, 90}, {1, 10}}},
      {{10, 10, 10}, {{0, 10}, {1, 10}, {2, 10}}},
      {{0, 5, 0, 3}, {{1, 5}, {3, 3}}},  // a zero weight, first or not, never wins
      {{7}, {{0, 7}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Outcomes(c.weights), c.wins);
}

TEST(WeightedPick, TheBoundariesFallOnTheRunningSums) {
  const std::vector<std::int64_t> w{90, 10};
  EXPECT_EQ(PickWeighted(w, 0), 0);
  EXPECT_EQ(PickWeighted(w, 89), 0);
  EXPECT_EQ(PickWeighted(w, 90), 1);
  EXPECT_EQ(PickWeighted(w, 99), 1);
}

TEST(WeightedPick, NothingIsChosenOutsideTheTotal) {
  EXPECT_EQ(PickWeighted({0, 0}, 0), -1);
  EXPECT_EQ(PickWeighted({5}, 5), -1);
  EXPECT_EQ(PickWeighted({5}, -1), -1);
  EXPECT_EQ(TotalWeight({-4, 3}), 3);  // a negative weight counts as nothing
}

}  // namespace
