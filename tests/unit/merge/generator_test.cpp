// The generated opponent: cups, army size, multipliers and the base-two merging of its soldiers.
#include <gtest/gtest.h>

#include "MergeTestKit.h"

using namespace merge_test;

namespace {

// Sol and Multiplier are checked on their own, then LoadDataEnemy is run inside an arena. It
// chooses the cups, turns them into a number of soldiers and leaves the result in cup, hp, count
// and the three sol lists. Cups come from cupStatrter while the saved Level_Stater counter is
// inside that list, and afterwards from the player's Cup currency, so a test sets these before the
// call.
TEST(MergeSol, AddingASoldierCarriesLikeABaseTwoCounter) {
  struct Case {
    std::vector<int> adds;
    std::vector<int> want;
  };
  // Seven ones give {3, 2, 1} because 7 = 4 + 2 + 1. Equal levels need not be neighbours: in the
  // last case the second 3 takes the first one out from before the 1, and the resulting 4 goes to
  // the end.
  const std::vector<Case> cases = {
      {{1}, {1}},
      {{1, 1}, {2}},
      {{1, 1, 1}, {2, 1}},
      {{1, 1, 1, 1}, {3}},
      {{1, 1, 1, 1, 1, 1, 1}, {3, 2, 1}},
      {{1, 1, 1, 1, 1, 1, 1, 1}, {4}},
      {{3, 1, 3}, {1, 4}},
  };
  for (const auto& c : cases) {
    LevelEnemyEditor::Sol s;
    for (int n : c.adds) s.Add(n);
    EXPECT_EQ(s.soldiers, c.want);
  }
}

TEST(MergeSol, MultiplierGrowsWithCupsAndNeverFallsBelowOne) {
  // The second argument acts as a percentage. 70 gives 0.7, raised to 1; at 9000 cups the value
  // doubles to 1.4, so the floor is applied after the cups' share.
  EXPECT_FLOAT_EQ(LevelEnemyEditor::Multiplier(0, 70), 1.f);
  EXPECT_FLOAT_EQ(LevelEnemyEditor::Multiplier(0, 129), 1.29f);
  EXPECT_FLOAT_EQ(LevelEnemyEditor::Multiplier(9000, 70), 1.4f);
  EXPECT_FLOAT_EQ(LevelEnemyEditor::Multiplier(9000, 129), 2.58f);
}

// Each list entry of level n stands for 2^(n-1) drawn soldiers.
int Drawn(const LevelEnemyEditor& g) {
  int n = 0;
  // Merging keeps this sum: two level-1 entries count 1 + 1, and the level-2 entry replacing them
  // counts 2.
  for (auto* s : {&g.sol_01, &g.sol_02, &g.sol_03})
    for (int level : s->soldiers) n += 1 << (level - 1);
  return n;
}

struct GeneratorTest : ::testing::Test {
  ArenaRun a;
  LevelEnemyEditor& g() { return *a.m().level; }
  void SetCups(long long cups) {
    // Spending the whole balance first makes the result exactly cups, whatever the arena started
    // with.
    a.cm()->UseCurrency(Idx(NameCurrency::Cup), a.Amount(NameCurrency::Cup), "", "");
    a.Give(NameCurrency::Cup, cups);
  }
};

TEST_F(GeneratorTest, FirstOpponentsTakeTheStarterCupsWhateverThePlayerHas) {
  g().cupStatrter = {10, 50, 0};
  SetCups(5000);
  std::vector<int> cups;
  for (int i = 0; i < 3; ++i) {
    g().LoadDataEnemy();
    cups.push_back(g().cup);
  }
  EXPECT_EQ(cups, (std::vector<int>{10, 50, 1}));  // an entry of 0 still gives one cup
  EXPECT_EQ(a.prefs().GetInt("Level_Stater", 0), 3);
}

TEST_F(GeneratorTest, ArmySizeIsCupsPerSoldierAndTheFirstOpponentIsAllFirstCategory) {
  g().cupStatrter = {230};
  g().mergeValue.count = 50;
  g().LoadDataEnemy();
  // 230 cups at 50 per soldier make 4; the remaining 30 are dropped.
  EXPECT_EQ(Drawn(g()), 4);
  // Four level-1 soldiers of the first category become one level-3 soldier.
  EXPECT_EQ(g().sol_01.soldiers, std::vector<int>{3});
  EXPECT_TRUE(g().sol_02.soldiers.empty());
  EXPECT_TRUE(g().sol_03.soldiers.empty());
  EXPECT_EQ(g().count, 1);
}

TEST_F(GeneratorTest, NoCupsPerSoldierMeansASingleSoldier) {
  g().cupStatrter = {500};
  // Zero cannot serve as the divisor of the cups, so the army falls back to one soldier.
  g().mergeValue.count = 0;
  g().LoadDataEnemy();
  EXPECT_EQ(Drawn(g()), 1);
}

TEST_F(GeneratorTest, LaterOpponentsAreNearThePlayerOrClearlyStronger) {
  g().cupStatrter = {};
  a.prefs().SetInt("Level_Stater", 1);
  SetCups(1000);
  int stronger = 0, near = 0;
  for (int i = 0; i < 300; ++i) {
    g().LoadDataEnemy();
    const int c = g().cup;
    // With 1000 cups the stronger kind has 1.5 to 2 times the player's cups, the near kind stays
    // within about a tenth.
    if (c >= 1500 && c <= 2000)
      ++stronger;
    else if (c >= 900 && c <= 1099)
      ++near;
    else
      ADD_FAILURE() << "cups " << c;
    EXPECT_GE(g().hp, 1.f);
    EXPECT_LE(g().hp, 2.58f);
    EXPECT_EQ(Drawn(g()), std::max(1, c / 25));
  }
  // About a quarter are the stronger kind.
  EXPECT_GT(stronger, 40);
  // A quarter of 300 draws is 75, leaving 225 near ones; both bounds sit well below that to allow
  // for chance.
  EXPECT_GT(near, 160);
}

TEST_F(GeneratorTest, ANewPlayerWithFewCupsMeetsAtLeastTheFloorOfTwenty) {
  g().cupStatrter = {};
  a.prefs().SetInt("Level_Stater", 1);
  SetCups(0);
  for (int i = 0; i < 200; ++i) {
    g().LoadDataEnemy();
    EXPECT_GE(g().cup, 20);
    EXPECT_LE(g().cup, 100);
  }
}

}  // namespace
