#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "engine/core/Log.h"
#include "game/battle/GameOver.h"
#include "game/battle/Win.h"
#include "game/economy/NameCurrency.h"

using Needed = CurrencyManager::CurrencyNeeded;
using SpecialData::NameCurrency;

namespace {

Needed Of(NameCurrency c, BigDouble count) { return Needed{static_cast<int>(c), count}; }

struct ResultScreensTest : ::testing::Test {
  TempDir dir;
  // The screens themselves, with no ad network: the offer pays at once (the video path is tested
  // with the ads).
  MenuGame run{dir.path(), {"--set", "ads.house=false"}};
  Win& win() { return *run.scene().FindObjectOfType<Win>(true); }
  GameOver& lose() { return *run.scene().FindObjectOfType<GameOver>(true); }

  std::optional<bool> closed;  // what the close callback received
  std::function<void(bool)> Close() {
    return [this](bool x2) { closed = x2; };
  }
  // The shown lines as (icon sprite, amount) pairs.
  static std::vector<std::pair<std::string, std::string>> Lines(ResultScreen& s) {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto* line : s.reward)
      if (line->gameObject().activeSelf()) out.emplace_back(line->icon_img->sprite.name, line->count_Txt->text);
    return out;
  }
};

using LineList = std::vector<std::pair<std::string, std::string>>;

TEST_F(ResultScreensTest, BothStartHidden) {
  EXPECT_FALSE(win().root->activeSelf());
  EXPECT_FALSE(lose().root->activeSelf());
}

TEST_F(ResultScreensTest, ShowListsEachRewardWithItsIconAndShortAmount) {
  win().Show({Of(NameCurrency::Merge_Currency, 1500), Of(NameCurrency::Cup, 12)}, Close(), false);
  EXPECT_TRUE(win().root->activeSelf());
  EXPECT_EQ(Lines(win()), (LineList{{"ui/coin", "1.5K"}, {"ui/cup", "12"}}));
  EXPECT_FALSE(win().ad->gameObject().activeSelf());

  // A second showing with fewer rewards leaves no line of the first behind.
  win().MainMenu();
  win().Show(Of(NameCurrency::Gem, 3), Close(), false);
  EXPECT_EQ(Lines(win()), (LineList{{"ui/gem", "3"}}));
}

TEST_F(ResultScreensTest, MoreRewardsThanLinesShowsTheFirstOnesAndSaysSo) {
  engine::log::Capture cap;
  std::vector<Needed> many;
  for (int i = 1; i <= 6; ++i) many.push_back(Of(NameCurrency::Coin, i));
  lose().Show(many, Close(), false);
  EXPECT_EQ(Lines(lose()).size(), lose().reward.size());
  EXPECT_TRUE(cap.Contains("not shown"));
}

TEST_F(ResultScreensTest, TheDoublingOfferWithoutAnAdNetworkDoublesAtOnce) {
  win().ad->reward = Of(NameCurrency::Merge_Currency, 1500);
  win().Show({Of(NameCurrency::Merge_Currency, 1500), Of(NameCurrency::Cup, 12)}, Close(), true);
  ASSERT_TRUE(win().ad->gameObject().activeInHierarchy());
  EXPECT_EQ(win().ad->Shower_txt->text, "1500");
  EXPECT_FALSE(win().x2);

  run.Tap(win().ad);
  EXPECT_TRUE(win().x2);
  EXPECT_FALSE(win().ad->gameObject().activeSelf());
  EXPECT_TRUE(win().root->activeSelf());  // the screen stays for the collect button
  // Only the line of the offer's currency grows.
  EXPECT_EQ(Lines(win()), (LineList{{"ui/coin", "3K"}, {"ui/cup", "12"}}));
  EXPECT_FALSE(closed.has_value());

  run.Tap(win().mainMenu_btn);
  EXPECT_FALSE(win().root->activeSelf());
  ASSERT_TRUE(closed.has_value());
  EXPECT_TRUE(*closed);
}

TEST_F(ResultScreensTest, ClosingWithoutTheOfferReportsNotDoubled) {
  lose().Show(Of(NameCurrency::Merge_Currency, 40), Close(), true);
  run.Tap(lose().mainMenu_btn);
  ASSERT_TRUE(closed.has_value());
  EXPECT_FALSE(*closed);
  EXPECT_FALSE(lose().root->activeSelf());

  // A new showing starts undoubled even after a doubled one.
  closed.reset();
  lose().ad->reward = Of(NameCurrency::Merge_Currency, 40);
  lose().Show(Of(NameCurrency::Merge_Currency, 40), Close(), true);
  run.Tap(lose().ad);
  lose().Show(Of(NameCurrency::Merge_Currency, 40), Close(), false);
  EXPECT_FALSE(lose().x2);
  run.Tap(lose().mainMenu_btn);
  EXPECT_EQ(closed, std::optional<bool>(false));
}

TEST_F(ResultScreensTest, TheLossScreenShowsTheOffersRewardWithoutHidingWhatTheLossTakes) {
  // A currency the lines do not show gets a line of its own: the cups lost stay on the screen.
  lose().ad->reward = Of(NameCurrency::Gem, 5);
  lose().Show({Of(NameCurrency::Merge_Currency, 40), Of(NameCurrency::Cup, -10)}, Close(), true);
  run.Tap(lose().ad);
  EXPECT_TRUE(lose().x2);
  EXPECT_EQ(Lines(lose()), (LineList{{"ui/coin", "40"}, {"ui/cup", "-10"}, {"ui/gem", "5"}}));
  run.Tap(lose().mainMenu_btn);
  EXPECT_EQ(closed, std::optional<bool>(true));

  // The coins of the offer add to the coin line, as on the win screen; the note says so.
  lose().ad->reward = Of(NameCurrency::Merge_Currency, 60);
  lose().Show({Of(NameCurrency::Merge_Currency, 20), Of(NameCurrency::Cup, -10)}, Close(), true);
  run.Tap(lose().ad);
  EXPECT_EQ(Lines(lose()), (LineList{{"ui/coin", "80"}, {"ui/cup", "-10"}}));
  EXPECT_NE(lose().notes[0]->text.find("60"), std::string::npos) << lose().notes[0]->text;
  EXPECT_TRUE(lose().notes[1]->text.empty());
}

TEST_F(ResultScreensTest, GainsReadWithTheirSignAndLossesWithTheirMinus) {
  lose().Show({Of(NameCurrency::Merge_Currency, 20), Of(NameCurrency::Cup, -10)}, Close(), false);
  ASSERT_NE(lose().reward[0]->sign_Txt, nullptr);
  EXPECT_EQ(lose().reward[0]->sign_Txt->text, "+");
  EXPECT_EQ(lose().reward[1]->sign_Txt->text, "");
  EXPECT_EQ(lose().reward[1]->count_Txt->text, "-10");
  // On screen: Persian digits, the minus on the number's left in a right-to-left line.
  EXPECT_EQ(lose().reward[1]->count_Txt->Shown(), "\u200E-\u200E۱۰");
  EXPECT_EQ(lose().reward[0]->count_Txt->Shown(), "۲۰");
}

}  // namespace
