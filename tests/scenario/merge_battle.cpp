// A whole merge battle on the real content: from the play button to the claimed reward.
#include <gtest/gtest.h>

#include "game/online/Analytics.h"
#include "unit/merge/MergeTestKit.h"

using namespace merge_test;

namespace {

// Plays whole fights on the real arena and checks what they leave behind: outcome, rewards,
// wallet, board and saved army. A test sets up the player's side, calls Search for an opponent,
// may swap it with ReplaceOpponent, then starts the war. FightToTheEnd steps frames until the
// ResultCatcher holds a result, read as results.shown[0]. The reward is paid through that result's
// close callback, with false for a plain claim and true for the video, and SettleRewards must run
// before the wallet is compared.
struct MergeBattle : ::testing::Test {
  ArenaRun a;
  ResultCatcher results;
  MergeManager& m() { return a.m(); }

  void Search() {
    m().StartPlay();
    a.Frames(2);
    ASSERT_TRUE(m().matchFinding);
  }
  // Runs the fight until its result screen shows (at most two minutes of game time).
  void FightToTheEnd() {
    m().StartWar();
    for (int i = 0; i < 120 * 60 && results.shown.empty(); ++i) a.Frames(1);
    ASSERT_FALSE(results.shown.empty()) << "the battle did not end";
  }
  // Returns the first entry of that currency, or zero when the list has none, so a missing reward
  // shows up as a failed comparison and not as a crash.
  BigDouble RewardOf(const std::vector<CurrencyManager::CurrencyNeeded>& list, NameCurrency c) {
    for (auto& e : list)
      if (e.type == Idx(c)) return e.count;
    return BigDouble::Zero;
  }
  // Call it after Search, which puts its own opponent on the board, and before StartWar. The old
  // opponent is hidden and uncounted before the new soldiers are placed.
  void ReplaceOpponent(const std::vector<std::pair<std::string, engine::Vec2>>& soldiers) {
    m().poolItemEnemy.HideAll();
    m().enemy.Clear();
    for (auto& [name, at] : soldiers) a.PlaceEnemy(name, at);
  }
};

TEST_F(MergeBattle, AWonBattlePaysItsRewardsWithTheKillsAndRebuildsTheBoard) {
  a.Give(NameCurrency::Merge_Currency, 200);
  for (int i = 0; i < 4; ++i) m().MakeItem();
  a.Frames(2);
  const auto army = a.SavedArmy();
  Search();
  // The first opponent of a new player: the first starter cups, one first-category soldier.
  EXPECT_EQ(m().opponentSource, "generated");
  EXPECT_EQ(m().enemyTexts.cup, "10");
  ASSERT_EQ(m().enemy.count, 1);
  EXPECT_EQ(m().enemy.characaters[0]->data->category, 0);

  const BigDouble coins = a.Amount(NameCurrency::Merge_Currency);
  const BigDouble cups = a.Amount(NameCurrency::Cup);
  // Installed after Search, so the Merge:Play event expected below has to come from the fight and
  // not from the search. rec is a local, so the instance is reset before it goes out of scope.
  RecordingAnalytics rec;
  Analytics::SetInstance(&rec);
  FightToTheEnd();
  EXPECT_EQ(m().lastOutcome, "win");
  EXPECT_TRUE(results.shown[0].win);
  // The fight is over but the state stays GamePlay_Merge until the claim; closing the result is
  // what moves it to Game_Merge.
  EXPECT_FALSE(GameManager::playing);
  EXPECT_EQ(GameManager::state, GameManagerState::GamePlay_Merge);
  EXPECT_EQ(m().totalReward, BigDouble(1));  // one kill
  // 60 from winReward plus 1 for the kill. winReward must still read 60 afterwards, or the next
  // win would start from 61.
  EXPECT_EQ(RewardOf(results.shown[0].rewards, NameCurrency::Merge_Currency), BigDouble(61));
  EXPECT_EQ(RewardOf(results.shown[0].rewards, NameCurrency::Cup), BigDouble(30));
  EXPECT_EQ(RewardOf(m().winReward, NameCurrency::Merge_Currency), BigDouble(60));  // the list stays

  results.shown[0].close(false);
  a.SettleRewards();
  Analytics::SetInstance(nullptr);
  EXPECT_EQ(GameManager::state, GameManagerState::Game_Merge);
  EXPECT_TRUE(m().manageSodier);
  EXPECT_NEAR(a.Amount(NameCurrency::Merge_Currency).ToDouble(), (coins + BigDouble(61)).ToDouble(), 1e-6);
  EXPECT_EQ(a.Amount(NameCurrency::Cup), cups + BigDouble(30));
  EXPECT_EQ(m().enemy.count, 0);
  // The board is the saved army again, where it stood before the fight.
  EXPECT_EQ(a.SavedArmy(), army);
  ASSERT_EQ(a.Army().size(), army.size());
  EXPECT_NEAR(a.Pos(a.Army()[0]).x, army[0]["x"].get<float>(), 1e-4);
  const auto ids = rec.DesignEventIds();
  EXPECT_NE(std::find(ids.begin(), ids.end(), "Merge:Play"), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), "Merge:Win"), ids.end());
  EXPECT_EQ(std::find(ids.begin(), ids.end(), "Merge:Ads:X2"), ids.end());
  // A second press of the result button pays nothing more.
  results.shown[0].close(true);
  a.SettleRewards();
  EXPECT_NEAR(a.Amount(NameCurrency::Merge_Currency).ToDouble(), (coins + BigDouble(61)).ToDouble(), 1e-6);
}

TEST_F(MergeBattle, SevenKillsAddSevenAndTheVideoAddsItsRewardOnce) {
  a.Place("Heavy_8", {-3, 0});
  a.Place("Melee_8", {-2, 1});
  a.Place("Range_8", {-2, -1});
  a.Frames(2);
  Search();
  ReplaceOpponent({{"Melee_1", {1, 2}}, {"Melee_1", {2, 1}}, {"Melee_1", {3, 0}}, {"Range_1", {1, -1}},
                   {"Range_1", {2, -2}}, {"Melee_1", {3.5f, 2.5f}}, {"Heavy_1", {3, -2.5f}}});
  ASSERT_EQ(m().enemy.count, 7);
  // They hold their ground (so none slips past our lanes) and have no base to lose: the fight
  // ends with the last kill.
  for (auto* e : m().enemy.characaters) e->speed = 0;
  m().enemyBase->gameObject().SetActive(false);
  FightToTheEnd();
  EXPECT_EQ(m().lastOutcome, "win");
  EXPECT_EQ(m().totalReward, BigDouble(7));
  EXPECT_EQ(RewardOf(results.shown[0].rewards, NameCurrency::Merge_Currency), BigDouble(67));
  // Read after the fight and before the claim. The video adds videoReward.count on top of the 67
  // (60 plus 7 kills); it does not double it, whatever the event's name suggests.
  const BigDouble coins = a.Amount(NameCurrency::Merge_Currency);
  RecordingAnalytics rec;
  Analytics::SetInstance(&rec);
  results.shown[0].close(true);
  a.SettleRewards();
  Analytics::SetInstance(nullptr);
  EXPECT_NEAR(a.Amount(NameCurrency::Merge_Currency).ToDouble(),
              (coins + BigDouble(67) + m().videoReward.count).ToDouble(), 1e-6);
  const auto ids = rec.DesignEventIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "Merge:Ads:X2"), 1);
}

TEST_F(MergeBattle, ALostBattleKeepsTheSavedArmyAndCostsCups) {
  a.Give(NameCurrency::Cup, 100);
  a.Place("Melee_1", {-2, 0});
  a.Frames(2);
  // Stores the placed soldier now, so the copy taken next is the army from before the fight, which
  // the loss must leave untouched.
  m().Save();
  const auto army = a.SavedArmy();
  ASSERT_EQ(army.size(), 1u);
  Search();
  ReplaceOpponent({{"Heavy_8", {2, 0}}, {"Melee_8", {1, 1}}});
  m().friendBase->gameObject().SetActive(false);  // the fight ends with our last unit
  const BigDouble cups = a.Amount(NameCurrency::Cup);
  FightToTheEnd();
  EXPECT_EQ(m().lastOutcome, "lose");
  EXPECT_FALSE(results.shown[0].win);
  EXPECT_EQ(m().friend_.count, 0);  // every player unit fell
  EXPECT_EQ(a.SavedArmy(), army);   // but the army is not the board
  results.shown[0].close(false);
  a.SettleRewards();
  EXPECT_EQ(a.ArmyNames(), std::vector<std::string>{"Melee_1"});
  EXPECT_EQ(a.Amount(NameCurrency::Cup), cups - BigDouble(10));
}

TEST_F(MergeBattle, TheOpponentBaseIsSeventyToOneHundredTwentyNinePercentOfOurs) {
  const BigDouble ours = m().dataBase->nowLevel().values[0].value;
  std::set<int> seen;
  // 70 to 129 holds 60 whole percents. If they are equally likely, 300 rolls miss a given one with
  // a chance of (59/60)^300, about 0.6 percent, so more than 40 distinct values is an easy bar
  // that a stuck roll still fails.
  for (int i = 0; i < 300; ++i) {
    m().ResetBasesHp();
    EXPECT_EQ(m().friendBase->hp, ours);
    EXPECT_EQ(m().friendBase->nowHp, ours);
    const double percent = (m().enemyBase->hp / ours).ToDouble() * 100;
    const int whole = static_cast<int>(std::lround(percent));
    EXPECT_NEAR(percent, whole, 1e-6);
    EXPECT_GE(whole, 70);
    EXPECT_LE(whole, 129);
    seen.insert(whole);
  }
  EXPECT_GT(seen.size(), 40u);
}

TEST_F(MergeBattle, AFallenBaseEndsTheBattleAndTheOwnBaseIsTestedFirst) {
  a.Place("Melee_1", {-2, 0});
  a.Frames(2);
  Search();
  m().StartWar();
  // No frame runs between the two hits, so both bases are down when the next frame looks at them.
  // A draw of this kind counts as a loss.
  m().friendBase->Damage(BigDouble(1e9), true, 0);
  m().enemyBase->Damage(BigDouble(1e9), false, 0);
  a.Frames(3);
  EXPECT_EQ(m().lastOutcome, "lose");
}

TEST_F(MergeBattle, StartingTheFightLocksTheBoardUntilTheClaim) {
  a.Place("Melee_1", {-2, 0});
  a.Frames(2);
  Search();
  m().StartWar();
  EXPECT_TRUE(GameManager::playing);
  EXPECT_FALSE(m().manageSodier);
  EXPECT_EQ(GameManager::state, GameManagerState::GamePlay_Merge);
  const auto snap = m().Snapshot();
  EXPECT_TRUE(snap["battle"]["playing"].get<bool>());
  EXPECT_EQ(snap["army"].size(), 1u);
  EXPECT_EQ(snap["opponent"]["source"], "generated");
  // Buying during a battle changes nothing saved.
  const auto saved = a.SavedArmy();
  // Save is called directly, because a write in mid-fight must leave the stored army alone; the
  // rebuild after the claim depends on it.
  m().Save();
  EXPECT_EQ(a.SavedArmy(), saved);
}

}  // namespace
