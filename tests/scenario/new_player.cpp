// The first minutes of a new player, from an empty data directory through the tutorial, played
// by taps on the buttons and drags on the soldiers: welcome, first soldier, first attack and
// fight, the result and its coins flying home, more soldiers, a merge, a restart in the middle,
// the next three battles (each completes one battle-end step, 8, then 9, then 10), the cards
// step, a full board and the capacity hint, to the last step. At every stage it checks what the
// player sees (hints, arrows, blocked buttons, counters) and what the player owns.
#include <gtest/gtest.h>

#include <algorithm>

#include "DeviceRows.h"
#include "new_player_kit.h"
#include "game/presentation/DefaultTexts.h"

using namespace new_player;

namespace {

constexpr double kPrice = 20;  // one soldier

struct NewPlayer : ::testing::Test {
  TempDir dir;
  Player p{dir.path()};

  // One result screen is up (the game waits a moment after the last unit falls).
  bool ResultShown() { return p.Shown("Win/root") || p.Shown("GameOver/root"); }
  std::string ResultName() { return p.Shown("Win/root") ? "Win" : "GameOver"; }

  // Runs the fight until the result screen shows; battles of a few soldiers end well within this.
  void FightToTheResult() {
    for (int i = 0; i < 240 && !ResultShown(); ++i) p.Advance(0.5);
    ASSERT_TRUE(ResultShown()) << "the battle did not end in two minutes";
  }

  // The reward lines of the result screen as the player reads them.
  std::vector<std::string> ResultLines() {
    std::vector<std::string> out;
    for (int i = 0; i < 4; ++i) {
      const std::string line = ResultName() + "/Line" + std::to_string(i);
      if (p.Shown(line)) out.push_back(p.TextOf(line + "/count_Txt"));
    }
    return out;
  }

  // Collect, then watch the pieces fly: the wallet holds the whole reward from the claim on (a
  // quit or a crash during the flight loses nothing), while the counters are told the amount
  // piece by piece as the coins land, never all at once, and the header counter rolls up to it.
  void ClaimAndWatchTheCoins(double expectedGain, const std::string& picture = "") {
    const double before = p.Coins();
    ASSERT_DOUBLE_EQ(p.ShownCoins(), before);
    ASSERT_TRUE(p.Tap(ResultName() + "/mainMenu_btn"));
    EXPECT_FALSE(ResultShown());
    EXPECT_EQ(GameManager::state, GameManagerState::Game_Merge);
    EXPECT_GT(p.Flying(), 0) << "the reward should fly to the counter";
    EXPECT_NEAR(p.Coins(), before + expectedGain, 1e-6) << "credited at the claim";
    EXPECT_DOUBLE_EQ(p.ShownCoins(), before) << "the counter waits for the coins";
    // Halfway home (a piece first drops away from the counter for a second, then takes five to
    // climb to it), and the counter still waits.
    p.Advance(3.5);
    EXPECT_GT(p.Flying(), 0);
    EXPECT_DOUBLE_EQ(p.ShownCoins(), before);
    if (!picture.empty()) p.Picture(picture);
    std::vector<double> seen{before};
    for (int i = 0; i < 10 * 60 && (p.Flying() > 0 || seen.back() < before + expectedGain); ++i) {
      p.Advance(1.0 / 60);
      if (p.ShownCoins() != seen.back()) seen.push_back(p.ShownCoins());
      EXPECT_NEAR(p.Coins(), before + expectedGain, 1e-6);
    }
    EXPECT_EQ(p.Flying(), 0);
    EXPECT_NEAR(p.ShownCoins(), before + expectedGain, 1e-6);
    EXPECT_GE(seen.size(), 3u) << "the coins should land in pieces";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // The counter rolls behind the wallet and settles on it.
    p.Advance(2.5);
    EXPECT_EQ(p.Counter("CoinSlot"), p.Amount(NameCurrency::Merge_Currency).FormatCashInt());
  }

  // Play, the opponent view, fight: the board's play button and the opponent view's fight
  // button each with its hint and arrow for `step` (entries "Tutorial_<step>" and "_1").
  void AttackAsTheTutorialSays(int step) {
    const std::string board = "Tutorial_" + std::to_string(step), view = board + "_1";
    ASSERT_EQ(p.Step(), step);
    EXPECT_TRUE(p.HintShown(board));
    EXPECT_TRUE(p.ArrowShown(board));
    EXPECT_EQ(p.Pointer(board)->arrowTargetName(), "MergePanel/play_btn");
    EXPECT_FALSE(p.HintShown(view)) << "the fight hint waits for the opponent view";
    const double energy = p.Amount(NameCurrency::Energy).ToDouble();
    ASSERT_TRUE(p.Tap("MergePanel/play_btn"));
    p.Advance(0.5);
    EXPECT_EQ(p.Amount(NameCurrency::Energy).ToDouble(), energy - 5);
    ASSERT_TRUE(p.Shown("MergePanel/fincMactchObj"));
    EXPECT_FALSE(p.HintShown(board));
    EXPECT_TRUE(p.HintShown(view));
    EXPECT_TRUE(p.ArrowShown(view));
    EXPECT_EQ(p.Pointer(view)->arrowTargetName(), "MergePanel/startFigth_btn");
    ASSERT_TRUE(p.Tap("MergePanel/startFigth_btn"));
    EXPECT_TRUE(GameManager::playing);
    EXPECT_TRUE(p.HintsOnScreen().empty()) << "no hint covers a fight";
    ASSERT_NO_FATAL_FAILURE(FightToTheResult());
  }

  // Closes the new-soldier banner if a purchase brought one up, as a player taps it away.
  void CloseBanner() {
    if (p.Shown("MergeNewShower/banner")) {
      // Whatever the tutorial says meanwhile stays clear of the banner.
      const engine::Rect banner = p.ScreenRect("MergeNewShower/banner");
      for (const auto& entry : p.HintsOnScreen()) {
        const engine::Rect hint = p.ScreenRect(entry + "/Hint");
        EXPECT_TRUE(hint.y + hint.h <= banner.y || banner.y + banner.h <= hint.y) << entry << " covers the banner";
      }
      ASSERT_TRUE(p.Tap("MergeNewShower/banner"));
      p.Advance(0.2);
      EXPECT_FALSE(p.Shown("MergeNewShower/banner"));
    }
  }

  void Buy() {
    const double coins = p.Coins();
    const size_t army = p.Army().size();
    ASSERT_TRUE(p.Pressable("MergePanel/make_btn"));
    ASSERT_TRUE(p.Tap("MergePanel/make_btn"));
    p.Advance(0.3);
    EXPECT_EQ(p.Army().size(), army + 1);
    EXPECT_DOUBLE_EQ(p.Coins(), coins - kPrice);
  }
};

TEST_F(NewPlayer, IsGuidedFromTheWelcomeThroughThreeBattlesToTheLastStep) {
  // ---- the first screen: the welcome ----
  p.Advance(0.5);
  EXPECT_EQ(GameManager::state, GameManagerState::Game_Merge);
  EXPECT_EQ(p.Step(), 0);
  EXPECT_EQ(p.HintsOnScreen(), std::vector<std::string>{"Tutorial_0"});
  EXPECT_TRUE(p.Pressable("Tutorial_0/next_btn"));
  EXPECT_EQ(p.TextOf("capecity_txt"), "0/4");
  EXPECT_EQ(p.Counter("CoinSlot"), "200");
  EXPECT_EQ(p.Counter("EnergySlot"), "30");
  // Nothing but the bubble's button works yet: make, play and the other tabs are held.
  for (const char* held : {"MergePanel/make_btn", "MergePanel/play_btn", "MergePanel/upgrade_btn",
                           "MainMenu/footer/card_btn", "MainMenu/footer/upgrade_btn", "MainMenu/footer/merge_btn"})
    EXPECT_FALSE(p.Pressable(held)) << held;
  ASSERT_TRUE(p.Tap("MergePanel/make_btn"));
  EXPECT_TRUE(p.Army().empty());
  EXPECT_DOUBLE_EQ(p.Coins(), 200);
  p.Picture("welcome");

  ASSERT_TRUE(p.Tap("Tutorial_0/next_btn"));
  EXPECT_EQ(p.Step(), 1);
  EXPECT_EQ(p.HintsOnScreen(), std::vector<std::string>{"Tutorial_1"});
  // ---- the name: the prompt opens at the naming step, refuses an empty name, keeps a good one ----
  p.Advance(0.1);
  ASSERT_TRUE(p.Shown("SubmitUserName_Panel/root"));
  EXPECT_FALSE(p.Pressable("MergePanel/make_btn"));
  ASSERT_TRUE(p.Tap("SubmitUserName_Panel/submit_btn"));
  EXPECT_EQ(p.TextOf("SubmitUserName_Panel/error_txt"), "نمیتونه خالی باشه");
  EXPECT_EQ(p.Step(), 1);
  p.Type("SubmitUserName_Panel/userName_If", "  سردار  ");
  ASSERT_TRUE(p.Tap("SubmitUserName_Panel/submit_btn"));
  EXPECT_FALSE(p.Shown("SubmitUserName_Panel/root"));
  EXPECT_EQ(p.Step(), 2);
  EXPECT_EQ(RunningRows().GetString("USerName"), "سردار");

  // ---- the first soldier ----
  EXPECT_EQ(p.HintsOnScreen(), std::vector<std::string>{"Tutorial_2"});
  EXPECT_TRUE(p.ArrowShown("Tutorial_2"));
  EXPECT_EQ(p.Pointer("Tutorial_2")->arrowTargetName(), "MergePanel/make_btn");
  EXPECT_FALSE(p.Pressable("MergePanel/play_btn"));
  ASSERT_NO_FATAL_FAILURE(Buy());
  EXPECT_EQ(p.ArmyNames(), std::vector<std::string>{"Heavy_1"});
  EXPECT_EQ(p.Step(), 3);
  EXPECT_TRUE(p.Shown("MergeNewShower/banner")) << "a soldier met for the first time is presented";
  ASSERT_NO_FATAL_FAILURE(CloseBanner());

  // ---- the first attack: search, the opponent view with both columns, fight ----
  EXPECT_EQ(p.HintsOnScreen(), std::vector<std::string>{"Tutorial_3"});
  EXPECT_EQ(p.Pointer("Tutorial_3")->arrowTargetName(), "MergePanel/play_btn");
  EXPECT_FALSE(p.Pressable("MergePanel/make_btn")) << "the first attack comes before more soldiers";
  ASSERT_TRUE(p.Tap("MergePanel/make_btn"));
  EXPECT_EQ(p.Army().size(), 1u);
  ASSERT_TRUE(p.Pressable("MergePanel/play_btn"));
  ASSERT_TRUE(p.Tap("MergePanel/play_btn"));
  p.Advance(0.5);
  EXPECT_EQ(p.Step(), 5);  // the search (3) and the opponent on display (4)
  EXPECT_EQ(p.Amount(NameCurrency::Energy), BigDouble(25));
  ASSERT_TRUE(p.Shown("MergePanel/fincMactchObj"));
  EXPECT_FALSE(p.Shown("MainMenu/footer"));
  for (const char* side : {"Friend", "Enemy"})
    for (const char* figure : {"name", "cup", "count", "hp", "damage"}) {
      const std::string name = std::string(figure) + side + "_txt";
      EXPECT_FALSE(p.TextOf(name).empty()) << name;
    }
  EXPECT_EQ(p.TextOf("countFriend_txt"), "1");
  EXPECT_EQ(p.TextOf("cupFriend_txt"), "0");
  EXPECT_EQ(p.TextOf("countEnemy_txt"), "1");
  EXPECT_EQ(p.TextOf("cupEnemy_txt"), "10");
  EXPECT_EQ(p.HintsOnScreen(), std::vector<std::string>{"Tutorial_5"});
  EXPECT_EQ(p.Pointer("Tutorial_5")->arrowTargetName(), "MergePanel/startFigth_btn");
  // Only the fight is open: neither a switch (which costs gems) nor the way back.
  EXPECT_FALSE(p.Pressable("MergePanel/change_enemy_btn"));
  EXPECT_FALSE(p.Pressable("MergePanel/back_btn"));
  const BigDouble gems = p.Amount(NameCurrency::Gem);
  ASSERT_TRUE(p.Tap("MergePanel/change_enemy_btn"));
  ASSERT_TRUE(p.Tap("MergePanel/back_btn"));
  EXPECT_EQ(p.Amount(NameCurrency::Gem), gems);
  EXPECT_TRUE(p.Shown("MergePanel/fincMactchObj"));
  p.Picture("opponent");

  ASSERT_TRUE(p.Tap("MergePanel/startFigth_btn"));
  EXPECT_EQ(p.Step(), 6);
  EXPECT_TRUE(GameManager::playing);
  EXPECT_EQ(GameManager::state, GameManagerState::GamePlay_Merge);
  EXPECT_TRUE(p.Shown("MergePanel/reward_obj"));
  p.Advance(4);
  ASSERT_TRUE(GameManager::playing);
  EXPECT_TRUE(p.HintsOnScreen().empty());
  p.Picture("battle");

  // ---- the end of the first battle: a win, with its rewards on the result screen ----
  ASSERT_NO_FATAL_FAILURE(FightToTheResult());
  EXPECT_EQ(ResultName(), "Win") << "a newcomer's first battle is won";
  EXPECT_EQ(p.arena().lastOutcome, "win");
  EXPECT_EQ(p.Step(), 6) << "the first battle ends before the battle-end steps";
  const double kills = p.arena().totalReward.ToDouble();
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(ResultLines(), (std::vector<std::string>{"61", "30"}));  // 60 + one kill, 30 cups
  // The coin line tells what it is made of, each part by its name: the win's 60 and the kill's 1.
  EXPECT_EQ(p.TextOf(ResultName() + "/Line0/note_txt"),
            UiText("Victory_reward") + " 60 + " + DefaultText(SpecialData::Language::Default::Coins_collected) + " 1");
  EXPECT_EQ(p.TextOf(ResultName() + "/Line1/note_txt"), "");
  EXPECT_TRUE(p.HintsOnScreen().empty()) << "no hint over the result screen";
  p.Picture("result");

  // ---- claim: the coins fly to the counter and the counter rolls ----
  ASSERT_NO_FATAL_FAILURE(ClaimAndWatchTheCoins(61, "coins"));
  EXPECT_EQ(p.Amount(NameCurrency::Cup), BigDouble(30));
  EXPECT_EQ(p.ArmyNames(), std::vector<std::string>{"Heavy_1"}) << "the army is back on the board";

  // ---- more soldiers ----
  EXPECT_EQ(p.HintsOnScreen(), std::vector<std::string>{"Tutorial_6"});
  EXPECT_EQ(p.Pointer("Tutorial_6")->arrowTargetName(), "MergePanel/make_btn");
  ASSERT_NO_FATAL_FAILURE(Buy());
  ASSERT_NO_FATAL_FAILURE(CloseBanner());
  ASSERT_NO_FATAL_FAILURE(Buy());
  ASSERT_NO_FATAL_FAILURE(CloseBanner());
  EXPECT_EQ(p.Step(), 6) << "three soldiers are not yet an army";
  EXPECT_EQ(p.HintsOnScreen(), std::vector<std::string>{"Tutorial_6"});
  p.Picture("board");
  ASSERT_NO_FATAL_FAILURE(Buy());
  EXPECT_EQ(p.ArmyNames(), (std::vector<std::string>{"Heavy_1", "Melee_1", "Range_1", "Melee_1"}));
  EXPECT_EQ(p.TextOf("capecity_txt"), "4/4");
  EXPECT_EQ(p.Step(), 7);

  // ---- a merge: one soldier dragged onto its equal ----
  EXPECT_EQ(p.HintsOnScreen(), std::vector<std::string>{"Tutorial_7"});
  {
    auto army = p.Army();
    p.Drag(army[1], army[3]);
  }
  EXPECT_EQ(p.ArmyNames(), (std::vector<std::string>{"Heavy_1", "Range_1", "Melee_2"}));
  EXPECT_EQ(p.Step(), 8);
  ASSERT_NO_FATAL_FAILURE(CloseBanner());  // Melee_2 is new too

  // ---- a restart in the middle loses nothing ----
  const auto before = p.run().game().Snapshot();
  p.Restart();
  p.Advance(0.5);
  const auto after = p.run().game().Snapshot();
  EXPECT_EQ(p.Step(), 8);
  EXPECT_EQ(after["tutorialStep"], 8);
  EXPECT_EQ(after["currencies"], before["currencies"]);
  EXPECT_EQ(after["mergeArena"]["army"], before["mergeArena"]["army"]);
  EXPECT_EQ(p.ArmyNames(), (std::vector<std::string>{"Heavy_1", "Range_1", "Melee_2"}));
  EXPECT_EQ(p.Counter("CoinSlot"), p.Amount(NameCurrency::Merge_Currency).FormatCashInt());

  // ---- the next three battles: each battle end completes one step, 8, then 9, then 10 ----
  for (int step = 8; step <= 10; ++step) {
    SCOPED_TRACE("battle at step " + std::to_string(step));
    ASSERT_NO_FATAL_FAILURE(AttackAsTheTutorialSays(step));
    EXPECT_EQ(p.Step(), step + 1);
    EXPECT_FALSE(ResultLines().empty());
    ASSERT_NO_FATAL_FAILURE(
        ClaimAndWatchTheCoins(p.arena().lastOutcome == "win" ? 60 + p.arena().totalReward.ToDouble()
                                                            : 20 + p.arena().totalReward.ToDouble()));
    EXPECT_EQ(p.Step(), step + 1);
  }
  const auto events = p.DesignEvents();
  for (int step = 8; step <= 10; ++step) {
    const std::string id = "Tutorial:" + std::to_string(step) + "_" + SpecialData::TutorialName(step);
    EXPECT_EQ(std::count(events.begin(), events.end(), id), 1) << id;
  }
  const auto at = [&](const std::string& id) { return std::find(events.begin(), events.end(), id) - events.begin(); };
  EXPECT_LT(at("Tutorial:8_First_GameOver"), at("Tutorial:9_Sec_GameOver"));
  EXPECT_LT(at("Tutorial:9_Sec_GameOver"), at("Tutorial:10_Three_GameOver"));

  // ---- the cards ----
  ASSERT_EQ(p.Step(), 11);
  EXPECT_EQ(p.HintsOnScreen(), std::vector<std::string>{"Tutorial_11"});
  EXPECT_EQ(p.Pointer("Tutorial_11")->arrowTargetName(), "MainMenu/footer/card_btn");
  EXPECT_FALSE(p.Pressable("MainMenu/footer/upgrade_btn"));
  ASSERT_TRUE(p.Tap("MainMenu/footer/card_btn"));
  EXPECT_EQ(GameManager::state, GameManagerState::Card);
  EXPECT_EQ(p.Step(), 12);
  EXPECT_EQ(p.HintsOnScreen(), std::vector<std::string>{"Tutorial_12"});
  ASSERT_TRUE(p.Tap("Tutorial_12/next_btn"));
  EXPECT_EQ(p.Step(), 13);

  // ---- back to the arena, fill the board, the capacity hint ----
  EXPECT_EQ(p.HintsOnScreen(), std::vector<std::string>{"Tutorial_13"});
  EXPECT_EQ(p.Pointer("Tutorial_13")->arrowTargetName(), "MainMenu/footer/mainMenu_btn");
  ASSERT_TRUE(p.Tap("MainMenu/footer/mainMenu_btn"));
  EXPECT_EQ(GameManager::state, GameManagerState::Game_Merge);
  EXPECT_EQ(p.HintsOnScreen(), std::vector<std::string>{"Tutorial_13_1"});
  EXPECT_EQ(p.Pointer("Tutorial_13_1")->arrowTargetName(), "MergePanel/make_btn");
  while (p.Army().size() < 4) {
    ASSERT_NO_FATAL_FAILURE(Buy());
    ASSERT_NO_FATAL_FAILURE(CloseBanner());
  }
  EXPECT_EQ(p.Step(), 13);
  const double coins = p.Coins();
  ASSERT_TRUE(p.Tap("MergePanel/make_btn"));  // the board is full
  EXPECT_EQ(p.Army().size(), 4u);
  EXPECT_DOUBLE_EQ(p.Coins(), coins);
  EXPECT_EQ(p.Step(), 14);
  EXPECT_EQ(p.HintsOnScreen(), std::vector<std::string>{"Tutorial_14"});
  EXPECT_EQ(p.Pointer("Tutorial_14")->arrowTargetName(), "MainMenu/footer/upgrade_btn");
  EXPECT_TRUE(p.Pressable("MainMenu/footer/upgrade_btn"));
  p.Picture("capacity");

  // ---- the upgrade tab ends the tutorial ----
  ASSERT_TRUE(p.Tap("MainMenu/footer/upgrade_btn"));
  EXPECT_EQ(GameManager::state, GameManagerState::Upgrade);
  EXPECT_EQ(p.Step(), 15);
  EXPECT_EQ(p.HintsOnScreen(), std::vector<std::string>{"Tutorial_15"});
  ASSERT_TRUE(p.Tap("Tutorial_15/next_btn"));
  EXPECT_EQ(p.Step(), 16);
  EXPECT_TRUE(p.HintsOnScreen().empty());
  ASSERT_TRUE(p.Tap("MainMenu/footer/mainMenu_btn"));
  for (const char* open : {"MergePanel/make_btn", "MergePanel/play_btn", "MergePanel/upgrade_btn"})
    EXPECT_TRUE(p.Pressable(open)) << open;
  p.Restart();
  p.Advance(0.5);
  EXPECT_EQ(p.Step(), 16);
  EXPECT_TRUE(p.HintsOnScreen().empty());
}

}  // namespace

namespace {

// Closing the game while the claimed reward is still on its way keeps the reward: right after the
// press (some pieces not even launched) and a second later (all in the air, none landed).
TEST(NewPlayerQuits, WhileTheRewardFliesAndKeepsIt) {
  for (double wait : {0.0, 1.0}) {
    SCOPED_TRACE("quit " + std::to_string(wait) + " s after the claim");
    TempDir dir;
    Player p(dir.path());
    p.Advance(0.5);
    ASSERT_TRUE(p.Tap("Tutorial_0/next_btn"));
    ASSERT_TRUE(p.Name("Sara"));
    ASSERT_TRUE(p.Tap("MergePanel/make_btn"));
    p.Advance(0.3);
    ASSERT_TRUE(p.Tap("MergeNewShower/banner"));
    ASSERT_TRUE(p.Tap("MergePanel/play_btn"));
    p.Advance(0.5);
    ASSERT_TRUE(p.Tap("MergePanel/startFigth_btn"));
    for (int i = 0; i < 240 && !p.Shown("Win/root"); ++i) p.Advance(0.5);
    ASSERT_TRUE(p.Shown("Win/root"));
    const double coins = p.Coins();
    ASSERT_TRUE(p.Tap("Win/mainMenu_btn"));
    p.Advance(wait);
    ASSERT_GT(p.Flying(), 0);
    ASSERT_DOUBLE_EQ(p.ShownCoins(), coins);  // the counter still waits for the coins
    p.Restart();
    p.Advance(0.5);
    EXPECT_NEAR(p.Coins(), coins + 61, 1e-6);
    EXPECT_EQ(p.Amount(NameCurrency::Cup), BigDouble(30));
    EXPECT_EQ(p.Flying(), 0);
  }
}

}  // namespace
