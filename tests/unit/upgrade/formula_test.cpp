/*
 * Pins the arithmetic behind generated levels, from a single formula up to a whole track. With n =
 * index + pivot, an arithmetic formula gives a + b * n and a geometric one a * b^n, with optional
 * rounding up. Tables check GetValue and the rounding functions, and the last test lets UpdateData
 * write formula results into a track's prices and value columns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/progress/UpgradeData.h"
#include "game/progress/UpgradeSetData.h"

using Formule = UpgradeSetData::Formule;

namespace {

Formule Make(bool geometric, double a, double b, int pivot, bool roundUp = false) {
  Formule f;
  f.geometricFormule = geometric;
  f.a = BigDouble(a);
  f.b = BigDouble(b);
  f.pivotIndex = pivot;
  f.roundUp = roundUp;
  return f;
}

struct ValueCase {
  const char* what;
  Formule f;
  int index;
  BigDouble expected;
};

TEST(UpgradeFormule, ValuesAtChosenLevels) {
  // The far level needs BigDouble, since 10 * 10^400 is beyond a double's limit of about 1.8E308.
  // In the last row binary arithmetic puts 1.1 squared slightly above 1.21, so a bare ceiling
  // could give 122 instead of 121.
  const ValueCase cases[] = {
      {"arithmetic 10+5n, level 0", Make(false, 10, 5, 0), 0, 10},
      {"arithmetic 10+5n, level 1", Make(false, 10, 5, 0), 1, 15},
      {"arithmetic 10+5n, level 2", Make(false, 10, 5, 0), 2, 20},
      {"geometric 100*2^n, level 0", Make(true, 100, 2, 0), 0, 100},
      {"geometric 100*2^n, level 1", Make(true, 100, 2, 0), 1, 200},
      {"geometric 100*2^n, level 2", Make(true, 100, 2, 0), 2, 400},
      {"the pivot shifts the level: 100*2^(i-1) at level 0", Make(true, 100, 2, -1), 0, 50},
      {"the pivot shifts the level: 4+1*(i+2) at level 3", Make(false, 4, 1, 2), 3, 9},
      {"geometric far past the double range", Make(true, 10, 10, 0), 400, BigDouble(1, 401)},
      {"rounded geometric 100*1.4^n, level 3 (274.4)", Make(true, 100, 1.4, 0, true), 3, 275},
      {"rounded arithmetic 0.5+0.25n, level 1 (0.75)", Make(false, 0.5, 0.25, 0, true), 1, 1},
      {"rounding ignores the noise of 100*1.1^2", Make(true, 100, 1.1, 0, true), 2, 121},
  };
  for (const auto& c : cases) EXPECT_EQ(c.f.GetValue(c.index), c.expected) << c.what;
}

TEST(UpgradeFormule, DefaultsGiveTheLevelIndexOrOne) {
  Formule arithmetic;  // a = 1, b = 1, pivot -1: i - 1 + 1
  Formule geometric;
  geometric.geometricFormule = true;
  for (int i : {0, 1, 7, 30}) {
    EXPECT_EQ(arithmetic.GetValue(i), BigDouble(i)) << i;
    // 1 * 1^(i - 1) stays 1, also at level 0 where the exponent is -1.
    EXPECT_EQ(geometric.GetValue(i), BigDouble::One) << i;
  }
}

struct RoundCase {
  BigDouble in;
  BigDouble out;
};

TEST(UpgradeFormule, RoundUpRule) {
  // Rounding goes towards positive infinity, so -1.5 becomes -1 and not -2. Near 1E9 neighbouring
  // floats are 64 apart, so a ceiling taken in float could not produce 1000000001.
  const RoundCase cases[] = {
      {0.05, 0},                          // below 0.1: zero
      {0.099, 0},
      {-0.05, 0},
      {0.1, 1},
      {0.3, 1},
      {2.01, 3},
      {7, 7},
      {-1.5, -1},
      {0, 0},
      {1e9 + 0.5, 1000000001},  // past float precision the ceiling is exact
      {3e7, 3e7},               // and a whole value stays whole
      {BigDouble(1.0938, 9), BigDouble(1.0938, 9)},
      {BigDouble(1.5, 17), BigDouble(1.5, 17)},  // exponent above 16 stays
      {BigDouble(1.23456789, 16), BigDouble(1.23456789, 16)},
  };
  for (const auto& c : cases) EXPECT_EQ(Formule::RoundUpValue(c.in), c.out) << c.in;
  // Kept out of the table because NaN does not normally equal even itself.
  EXPECT_TRUE(BigDouble::IsNaN(Formule::RoundUpValue(BigDouble::NaN)));
}

TEST(UpgradeFormule, RoundUpOfAFloatSaturatesInsteadOfWrapping) {
  EXPECT_EQ(Formule::RoundUp(2.01f), 3);
  EXPECT_EQ(Formule::RoundUp(-1.5f), -1);
  // 4E9 is above the 32-bit maximum of 2147483647, and C++ leaves an out-of-range float-to-int
  // cast undefined, so the result has to be clamped.
  EXPECT_EQ(Formule::RoundUp(4e9f), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(Formule::RoundUp(-4e9f), std::numeric_limits<std::int32_t>::min());
}

TEST(UpgradeSetData, UpdateDataFillsPricesAndEveryValueColumn) {
  UpgradeData track;
  track.name = "T";
  // Four levels with two value columns each, matched by position to the two formules below.
  track.levels.resize(4);
  for (auto& l : track.levels) l.values.resize(2);
  UpgradeSetData set;
  set.data = &track;
  set.typePrice.type = 3;
  set.priceFormule = Make(true, 100, 2, 0);
  set.formules = {Make(false, 4, 1, 0), Make(true, 0.5, 3, 0, true)};
  set.UpdateData();
  // Before rounding these are 0.5, 1.5, 4.5 and 13.5.
  const double values1[] = {1, 2, 5, 14};  // ceil(0.5 * 3^n)
  for (int L = 0; L < 4; ++L) {
    const auto& level = track.levels[static_cast<size_t>(L)];
    EXPECT_EQ(level.price.type, 3);
    EXPECT_EQ(level.price.count, BigDouble(100 * std::pow(2, L))) << L;
    EXPECT_EQ(level.values[0].value, BigDouble(4 + L)) << L;
    EXPECT_EQ(level.values[1].value, BigDouble(values1[L])) << L;
  }
}

}  // namespace
