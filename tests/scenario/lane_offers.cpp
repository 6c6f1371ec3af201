// The lane battle's two video offers, on the real content with the house network: more food and a
// faster battle. Each shows what it gives, pays only for a watched video, holds the battle still
// while its video covers it, and is offered again at the next battle.
#include <gtest/gtest.h>

#include "game/ads/HouseAdNetwork.h"
#include "unit/lane/LaneTestKit.h"

using namespace lane_test;

namespace {

HouseAdNetwork& House(LaneRun& run) { return *run.scene().FindObjectOfType<HouseAdNetwork>(true); }
AdsUnit& Food(LaneRun& run) { return *run.level().extraFood_ads; }
AdsUnit& Speed(LaneRun& run) { return *run.level().timeUp_ads; }
bool Offered(AdsUnit& u) { return u.gameObject().activeInHierarchy() && u.button->interactable; }

TEST(LaneOffers, TheFoodOfferShowsWhatItAddsAndTheBattleHoldsStillWhileItsVideoPlays) {
  LaneRun run;  // the player closes the video
  run.StartBattle();
  ASSERT_TRUE(Offered(Food(run)));
  ASSERT_TRUE(Offered(Speed(run)));
  const int adds = run.level().countAddFood;
  ASSERT_GT(adds, 0);
  EXPECT_EQ(Food(run).Shower_txt->text, std::to_string(adds)) << "the offer shows the food it adds";
  EXPECT_EQ(Speed(run).Shower_txt->text, "X1.5");

  run.Advance(0.5);
  const int food = run.friends().nowPower;
  const int alive = run.enemies().alive;
  run.Tap(Food(run).button);
  EXPECT_FALSE(Food(run).button->interactable) << "one request at a time";
  run.Advance(3);
  ASSERT_TRUE(House(run).videoShowing());
  EXPECT_EQ(run.scene().time.timeScale, 0);
  EXPECT_EQ(run.friends().nowPower, food) << "the meter stands still behind the video";
  EXPECT_EQ(run.enemies().alive, alive);

  run.Advance(4);  // the clip has played: the reward comes, the player has yet to close it
  ASSERT_TRUE(House(run).videoClosable());
  EXPECT_EQ(run.friends().nowPower, food + adds);
  EXPECT_EQ(run.scene().time.timeScale, 0) << "still covered";
  run.Tap(House(run).videoView.close_btn);
  run.Advance(0.1);
  EXPECT_FALSE(House(run).videoShowing());
  EXPECT_EQ(run.scene().time.timeScale, 1);
  EXPECT_FALSE(Food(run).gameObject().activeSelf()) << "once a battle";
  EXPECT_EQ(Food(run).CountShow(), 1);
  run.Advance(1.05);
  EXPECT_EQ(run.friends().nowPower, food + adds + 1) << "the meter fills again";
}

TEST(LaneOffers, TheSpeedUpLastsUntilTheBattleEndsAndIsOfferedAgainAtTheNext) {
  LaneRun run({"--set", "ads.answer=watched"});
  run.StartBattle();
  run.Tap(Speed(run).button);
  run.Advance(8);
  ASSERT_FALSE(House(run).videoShowing());
  EXPECT_EQ(run.scene().time.timeScale, 1.5f);
  // A pause keeps the speed for the way back.
  run.Tap(run.hud().pause_btn);
  EXPECT_EQ(run.scene().time.timeScale, 0);
  run.Tap(run.hud().continue_btn);
  EXPECT_EQ(run.scene().time.timeScale, 1.5f);

  run.level().Lose(false);
  EXPECT_EQ(run.scene().time.timeScale, 1);
  run.Advance(0.6);
  ASSERT_TRUE(run.gameOver().root->activeSelf());
  run.Tap(run.gameOver().mainMenu_btn);
  run.StartBattle();
  EXPECT_EQ(run.scene().time.timeScale, 1);
  EXPECT_TRUE(Offered(Speed(run)));
  EXPECT_EQ(Speed(run).CountShow(), 1);
}

struct AnswerCase {
  const char* name;
  const char* answer;
  bool adFree;
  bool paid;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
class LaneOfferAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(LaneOfferAnswer, OnlyAWatchedVideoOrTheAdFreeCurrencyGivesTheFood) {
  const auto c = GetParam();
  LaneRun run({"--set", std::string("ads.answer=") + c.answer});
  if (c.adFree)
    CurrencyManager::Instance()->AddCurrency(
        CurrencyManager::CurrencyNeeded{static_cast<int>(NameCurrency::Ads), BigDouble(1)}, "Test", "AdFree");
  run.StartBattle();
  const int adds = run.level().countAddFood;
  // The reward is the only way the meter can rise by more than one within a few frames.
  int food = run.friends().nowPower, jump = 0;
  auto watch = [&] {
    if (run.friends().nowPower - food > 1) jump = run.friends().nowPower - food;
    food = run.friends().nowPower;
  };
  run.Tap(Food(run).button);  // two frames
  watch();
  for (int i = 0; i < 9 * 60; ++i) {
    run.game().Frame(1.f / 60.f);
    watch();
  }
  EXPECT_EQ(jump, c.paid ? adds : 0);
  EXPECT_EQ(Food(run).CountShow(), c.paid ? 1 : 0);
  EXPECT_EQ(Offered(Food(run)), !c.paid) << "an unpaid offer stays offered";
  EXPECT_FALSE(House(run).videoShowing());
  EXPECT_FALSE(run.level().heldForVideo());
  EXPECT_EQ(run.scene().time.timeScale, 1) << "the battle runs again at its own speed";
}
INSTANTIATE_TEST_SUITE_P(Answers, LaneOfferAnswer,
                         ::testing::Values(AnswerCase{"watched", "watched", false, true},
                                           AnswerCase{"skipped", "skipped", false, false},
                                           AnswerCase{"failed", "failed", false, false},
                                           AnswerCase{"adFree", "failed", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
