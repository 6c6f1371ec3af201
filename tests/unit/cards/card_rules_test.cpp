// A card's value by level, the copies it needs and the upgrade, on cards built in the test.
#include <gtest/gtest.h>

#include "game/cards/CardData.h"

namespace {

using Formule = CardData::Formule;

struct ValueCase {
  Formule f;
  int level;
  float value;
};

TEST(CardFormula, GivesTheProgressionAtALevel) {
  const ValueCase cases[] = {
      {{true, 2, 2, -1, false}, 1, 2},        // geometric: 2 x 2^0
      {{true, 2, 2, -1, false}, 3, 8},        // 2 x 2^2
      {{false, 1.02f, 0.01f, -1, false}, 1, 1.02f},
      {{false, 1.02f, 0.01f, -1, false}, 5, 1.06f},
      {{false, 2.1f, 0, 0, true}, 0, 3},      // rounded up
      {{false, 2, 0, 0, true}, 0, 2},         // a whole number stays
      {{true, 2, 1.6f, -1, true}, 2, 4},      // 3.2 -> 4
  };
  for (const auto& c : cases) EXPECT_NEAR(c.f.GetValue(c.level), c.value, 1e-5f) << "level " << c.level;
}

struct CardTest : ::testing::Test {
  CardData::Levels levels;
  CardData card;
  void SetUp() override {
    levels.need = {true, 2, 2, -1, false};  // level 1 needs 2, level 2 needs 4
    levels.maxLevel = 4;
    card.name = "Test_Card";
    card.levels = &levels;
  }
  void Set(int count, int level) {
    card.data = {count, level};
    card.isLoad = true;
  }
};

TEST_F(CardTest, ANewCardIsLockedUntilItsFirstCopy) {
  Set(0, 0);
  EXPECT_TRUE(card.Lock());
  EXPECT_FALSE(card.avalible());
  card.Unlock();
  EXPECT_FALSE(card.Lock());
  EXPECT_EQ(card.level(), 1);
  EXPECT_EQ(card.count(), 1);
  // All copies spent on upgrades: still owned.
  Set(0, 2);
  EXPECT_FALSE(card.Lock());
}

TEST_F(CardTest, AnUpgradeSpendsTheWholeCopiesItNeeds) {
  Set(3, 1);
  ASSERT_TRUE(card.avalible());
  EXPECT_TRUE(card.Upgrade());
  EXPECT_EQ(card.level(), 2);
  EXPECT_EQ(card.count(), 1);
  // Without enough copies nothing changes.
  EXPECT_FALSE(card.Upgrade());
  EXPECT_EQ(card.level(), 2);
  EXPECT_EQ(card.count(), 1);
}

TEST_F(CardTest, AFractionOfACopyIsNeededAsAWholeCopy) {
  levels.need = {true, 2, 1.25f, -1, false};  // level 2 asks 2.5 copies
  Set(2, 2);
  EXPECT_EQ(card.needed(), 3);
  EXPECT_FALSE(card.avalible());  // 2 copies are not 2.5
  EXPECT_FALSE(card.Upgrade());
  Set(3, 2);
  ASSERT_TRUE(card.Upgrade());
  EXPECT_EQ(card.count(), 0);  // three taken, not the truncated two
  EXPECT_EQ(card.level(), 3);
}

TEST_F(CardTest, ANeedOfNothingStillAsksOneCopyAndNeverOpensALockedCard) {
  levels.need = {false, 0, 0, 0, false};
  Set(0, 0);
  EXPECT_EQ(card.needed(), 1);
  EXPECT_FALSE(card.avalible());
  Set(0, 1);
  EXPECT_FALSE(card.avalible());
  Set(1, 1);
  EXPECT_TRUE(card.avalible());
}

TEST_F(CardTest, TheLastLevelIsNotPassed) {
  Set(500, 4);
  EXPECT_TRUE(card.max());
  EXPECT_FALSE(card.avalible());
  EXPECT_FALSE(card.Upgrade());
  EXPECT_EQ(card.level(), 4);
  card.level(9);  // a level written past the top is kept at the top
  EXPECT_EQ(card.level(), 4);
}

}  // namespace
