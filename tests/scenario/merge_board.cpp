// The merge board on the real content, played with touches: buying, merging, selling, keeping
// the area and keeping the army across a restart.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "unit/merge/MergeTestKit.h"

using namespace merge_test;

namespace {

const engine::Vec2 kGrip{0, 0.3f};  // a touch on a soldier's body, above its feet

struct MergeBoard : ::testing::Test {
  ArenaRun a;
  MergeManager& m() { return a.m(); }
  void Buy(int n) {
    for (int i = 0; i < n; ++i) m().MakeItem();
    a.Frames(2);
  }
  engine::Vec2 Feet(int i) { return a.Pos(a.Army().at(static_cast<size_t>(i))); }
};

TEST_F(MergeBoard, BuyingFollowsTheFirstSpawnListUntilTheCapacityIsFull) {
  ASSERT_EQ(m().Capacity(), 4);  // a new player's capacity
  a.Give(NameCurrency::Merge_Currency, 1000);
  const BigDouble before = a.Amount(NameCurrency::Merge_Currency);
  Buy(4);
  EXPECT_EQ(a.ArmyNames(), (std::vector<std::string>{"Heavy_1", "Melee_1", "Range_1", "Melee_1"}));
  EXPECT_EQ(a.Amount(NameCurrency::Merge_Currency), before - m().price.count * 4);
  for (auto* c : a.Army()) {
    const auto p = a.Pos(c);
    EXPECT_GE(p.x, m().limitXPlayer.x);
    EXPECT_LE(p.x, m().limitXPlayer.y);
    EXPECT_GE(p.y, m().limitYPlayer.x);
    EXPECT_LE(p.y, m().limitYPlayer.y);
  }
  engine::log::Capture cap;
  m().MakeItem();
  EXPECT_EQ(m().friend_.count, 4);
  EXPECT_TRUE(cap.Contains("ظرفیت تکمیله"));
  EXPECT_EQ(a.Amount(NameCurrency::Merge_Currency), before - m().price.count * 4);
  EXPECT_EQ(a.SavedArmy().size(), 4u);
}

TEST_F(MergeBoard, WithoutTheMoneyNothingIsBought) {
  a.cm()->UseCurrency(Idx(NameCurrency::Merge_Currency), a.Amount(NameCurrency::Merge_Currency), "", "");
  engine::log::Capture cap;
  m().MakeItem();
  EXPECT_EQ(m().friend_.count, 0);
  EXPECT_TRUE(cap.Contains("طلا کافی نداری"));
  // The scripted first soldier is still the next one when the money comes.
  a.Give(NameCurrency::Merge_Currency, 100);
  m().MakeItem();
  EXPECT_EQ(a.ArmyNames(), std::vector<std::string>{"Heavy_1"});
}

TEST_F(MergeBoard, TwoEqualSoldiersMergeIntoTheNextLevelAtTheDropPoint) {
  auto* x = a.Place("Melee_1", {-3.5f, -2});
  auto* y = a.Place("Melee_1", {-1.5f, 1});
  (void)x;
  a.Frames(2);
  const engine::Vec2 drop = a.Pos(y) + kGrip;
  a.Drag(a.Pos(a.Army()[0]) + kGrip, drop);
  ASSERT_EQ(a.ArmyNames(), std::vector<std::string>{"Melee_2"});
  // At the drop point, give or take the push of the two bodies that overlapped there.
  EXPECT_NEAR(a.Pos(a.Army()[0]).x, drop.x, 0.15);
  EXPECT_NEAR(a.Pos(a.Army()[0]).y, drop.y, 0.15);
  EXPECT_EQ(a.prefs().GetInt("Merge", 0), 1);
  const auto saved = a.SavedArmy();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0]["name"], "Melee_2");
}

TEST_F(MergeBoard, MergingClimbsEveryLevelAndTheLastLevelNeverMerges) {
  a.Place("Melee_1", {-2, 0});
  a.Frames(1);
  for (int level = 1; level <= 7; ++level) {
    a.Place("Melee_" + std::to_string(level), {-3.5f, -2.5f});
    a.Frames(2);
    auto army = a.Army();
    ASSERT_EQ(army.size(), 2u);
    a.Drag(a.Pos(army[1]) + kGrip, a.Pos(army[0]) + kGrip);
    ASSERT_EQ(a.ArmyNames(), std::vector<std::string>{"Melee_" + std::to_string(level + 1)}) << level;
  }
  a.Place("Melee_8", {-3.5f, -2.5f});
  a.Frames(2);
  auto army = a.Army();
  const engine::Vec2 release = a.Pos(army[0]) + kGrip;
  a.Drag(a.Pos(army[1]) + kGrip, release);
  EXPECT_EQ(a.ArmyNames(), (std::vector<std::string>{"Melee_8", "Melee_8"}));
  // The dragged one stays where it was let go.
  EXPECT_NEAR(a.Pos(a.Army()[1]).x, release.x, 0.15);
}

TEST_F(MergeBoard, DifferentKindsDoNotMergeAndDroppingOnItselfOnlyMoves) {
  a.Place("Melee_1", {-3, 0});
  a.Place("Range_1", {-1.5f, 0});
  a.Frames(2);
  a.Drag(a.Pos(a.Army()[0]) + kGrip, a.Pos(a.Army()[1]) + kGrip);
  EXPECT_EQ(a.ArmyNames(), (std::vector<std::string>{"Melee_1", "Range_1"}));
  const engine::Vec2 to{-2.2f, 2.f};
  a.Drag(a.Pos(a.Army()[1]) + kGrip, to);
  EXPECT_EQ(a.ArmyNames(), (std::vector<std::string>{"Melee_1", "Range_1"}));
  EXPECT_NEAR(a.Pos(a.Army()[1]).y, to.y, 1e-3);
  EXPECT_FLOAT_EQ(a.SavedArmy()[1]["y"].get<float>(), a.Pos(a.Army()[1]).y);  // a plain move is saved
}

// On a slow frame the last moves of a drag and the release arrive together: the soldier lands
// where the finger let go and is saved there, as after a drag spread over many frames.
TEST(MergeBoardDrag, AReleaseInTheFrameOfTheLastMovesStillDropsTheSoldierThereAndSavesIt) {
  struct Case {
    const char* name;
    int framesOfMoves;  // moves that get frames of their own before the one shared with the release
  };
  for (const Case c : {Case{"the last move shares the release's frame", 3}, Case{"every move shares it", 0}}) {
    SCOPED_TRACE(c.name);
    ArenaRun run;
    run.Place("Range_1", {-3.f, -2.f});
    run.Frames(2);
    const engine::Vec2 from = run.Pos(run.Army()[0]) + kGrip, to{-1.2f, 2.f};
    run.Queue(engine::InputEvent::Kind::TouchDown, from);
    run.Frames(1);
    const int steps = 4;
    for (int i = 1; i <= steps; ++i) {
      run.Queue(engine::InputEvent::Kind::TouchMove, engine::Vec2::Lerp(from, to, static_cast<float>(i) / steps));
      if (i <= c.framesOfMoves) run.Frames(1);
    }
    run.Queue(engine::InputEvent::Kind::TouchUp, to);
    run.Frames(2);
    const engine::Vec2 at = run.Pos(run.Army()[0]);
    EXPECT_NEAR(at.x, to.x, 1e-3);
    EXPECT_NEAR(at.y, to.y, 1e-3);
    const auto saved = run.SavedArmy();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_FLOAT_EQ(saved[0]["x"].get<float>(), at.x);
    EXPECT_FLOAT_EQ(saved[0]["y"].get<float>(), at.y);
  }
}

TEST_F(MergeBoard, ASoldierDraggedOutOfTheAreaIsPulledBack) {
  a.Place("Heavy_1", {-2, 0});
  a.Frames(2);
  a.Drag(a.Pos(a.Army()[0]) + kGrip, {3.5f, 6.f});
  a.Frames(3);
  const auto p = a.Pos(a.Army()[0]);
  EXPECT_FLOAT_EQ(p.x, m().limitXPlayer.y);
  EXPECT_FLOAT_EQ(p.y, m().limitYPlayer.y);
}

TEST_F(MergeBoard, SellingPaysAndTheLastSaleEmptiesTheSavedArmyForGood) {
  a.Give(NameCurrency::Merge_Currency, 100);
  Buy(2);
  const BigDouble before = a.Amount(NameCurrency::Merge_Currency);
  const engine::Vec2 sell = m().sellCollider.Center();
  a.Drag(Feet(0) + kGrip, sell);
  EXPECT_EQ(m().friend_.count, 1);
  a.SettleRewards();
  EXPECT_NEAR(a.Amount(NameCurrency::Merge_Currency).ToDouble(), (before + m().priceSell.count).ToDouble(), 1e-6);
  EXPECT_EQ(a.SavedArmy().size(), 1u);
  a.Drag(Feet(0) + kGrip, sell);
  EXPECT_EQ(m().friend_.count, 0);
  EXPECT_TRUE(a.SavedArmy().is_array());
  EXPECT_TRUE(a.SavedArmy().empty());
  // The sold soldier does not come back: not on the next visit, not after a restart.
  GameManager::SetState(GameManagerState::MainMenu);
  GameManager::SetState(GameManagerState::Game_Merge);
  EXPECT_EQ(m().friend_.count, 0);
  a.Restart();
  EXPECT_EQ(a.m().friend_.count, 0);
}

TEST_F(MergeBoard, ATapOnTheSellZoneWithNothingInHandPaysNothing) {
  m().sellect(true);  // the zone is shown
  const BigDouble before = a.Amount(NameCurrency::Merge_Currency);
  a.Tap(m().sellCollider.Center());
  a.SettleRewards();
  EXPECT_EQ(a.Amount(NameCurrency::Merge_Currency), before);
}

TEST_F(MergeBoard, TheArmySurvivesARestartWithItsPositions) {
  a.Give(NameCurrency::Merge_Currency, 100);
  Buy(3);
  a.Drag(Feet(2) + kGrip, {-1.f, -2.f});
  const auto names = a.ArmyNames();
  std::vector<engine::Vec2> where;
  for (auto* c : a.Army()) where.push_back(a.Pos(c));
  a.Restart();
  EXPECT_EQ(a.ArmyNames(), names);
  ASSERT_EQ(a.Army().size(), where.size());
  for (size_t i = 0; i < where.size(); ++i) {
    EXPECT_NEAR(a.Pos(a.Army()[i]).x, where[i].x, 1e-4);
    EXPECT_NEAR(a.Pos(a.Army()[i]).y, where[i].y, 1e-4);
  }
  // The first purchases of the new start follow the scripted list again.
  m();
  a.m().MakeItem();
  EXPECT_EQ(a.ArmyNames().back(), "Heavy_1");
}

TEST_F(MergeBoard, ASavedArmyWithUnknownNamesOrBrokenPositionsStillLoads) {
  a.prefs().SetString("Merge_01", R"([{"name":"Ghost_1","x":-2,"y":0},{"name":"Range_3","x":-50,"y":"?"},
                                      {"name":"Melee_2","x":-9,"y":9}])");
  Storage::Instance()->storage.clear();
  GameManager::SetState(GameManagerState::Game_Merge);
  a.Frames(2);
  EXPECT_EQ(a.ArmyNames(), (std::vector<std::string>{"Range_3", "Melee_2"}));
  for (auto* c : a.Army()) {
    const auto p = a.Pos(c);
    EXPECT_TRUE(p.x >= m().limitXPlayer.x && p.x <= m().limitXPlayer.y) << p.x;
    EXPECT_TRUE(p.y >= m().limitYPlayer.x && p.y <= m().limitYPlayer.y) << p.y;
  }
}

}  // namespace
