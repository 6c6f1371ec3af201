// The board view: buying through the make button, the price tag, the capacity gauge and its
// shake, the play button's energy fee, and which view each screen state shows.
#include <gtest/gtest.h>

#include "MergeUiKit.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "game/battle/Hp.h"
#include "game/presentation/DefaultTexts.h"
#include "game/base/SceneUi.h"
#include "game/economy/EnergySystem.h"
#include "game/merge/MergeUpgradePanel.h"
#include "game/progress/UpgradeData.h"

using namespace mergeui_test;

namespace {

// Each test boots its own headless game through run, with its own temporary save directory, so
// wallet, army and saved rows start fresh. Presses are real touches followed by frames, while the
// setup writes currencies, soldiers and track levels directly. The checks then read the panel's
// widgets beside the arena's counts, so both the rule and its display have to hold.
struct BoardView : ::testing::Test {
  ScreensRun run;
  MergeManager& m() { return run.m(); }
  MergePanel& p() { return run.panel(); }
  engine::GameObject* footer() { return &SceneUi::Get().Find("footer")->gameObject(); }
};

TEST_F(BoardView, StartsOnTheBoardWithTheMenuBarAndNoOtherView) {
  EXPECT_TRUE(p().root->activeInHierarchy());
  EXPECT_FALSE(p().fincMactchObj->activeSelf());
  EXPECT_FALSE(p().reward_obj->activeSelf());
  EXPECT_TRUE(footer()->activeSelf());
  EXPECT_EQ(p().capecity_txt->text, "0/" + std::to_string(m().Capacity()));
  EXPECT_EQ(p().fee_txt->text, std::to_string(m().startFee));
}

TEST_F(BoardView, MakeButtonBuysThroughTheArenaAndRefreshesTagAndGauge) {
  run.Set(NameCurrency::Merge_Currency, 100);
  const int capacity = m().Capacity();
  ASSERT_TRUE(run.Tap(p().make_btn));
  EXPECT_EQ(m().friend_.count, 1);
  // The price is read after the tap, so this equality also demands that the first purchase leaves
  // the price as it was.
  EXPECT_EQ(run.Amount(NameCurrency::Merge_Currency), BigDouble(100) - m().price.count);
  EXPECT_EQ(p().capecity_txt->text, "1/" + std::to_string(capacity));
  EXPECT_FLOAT_EQ(p().progesbar_img->fillAmount, 1.f / static_cast<float>(capacity));
  EXPECT_EQ(p().priceShower->count_Txt->text, m().price.count.FormatCashInt());
  EXPECT_TRUE(p().priceShower->icon_img->gameObject().activeSelf());
  // The purchase was saved: the device holds one soldier.
  EXPECT_NE(run.prefs().GetString("Merge_01", ""), "");
}

TEST_F(BoardView, PriceTagTurnsRedWhenTheWalletCannotPayAndBackWhenItCan) {
  // Taken before the wallet is touched: the test relies on the starting wallet being able to pay,
  // and compares with that colour instead of a fixed one.
  const auto affordable = p().priceShower->count_Txt->color;
  // No frame runs between Set and the check, so the tag has to recolour within the currency change
  // itself.
  run.Set(NameCurrency::Merge_Currency, 0);
  EXPECT_NE(p().priceShower->count_Txt->color, affordable);
  run.Set(NameCurrency::Merge_Currency, 500);
  EXPECT_EQ(p().priceShower->count_Txt->color, affordable);
}

TEST_F(BoardView, AGemChangeRefreshesThePriceTag) {
  m().price.count = BigDouble(35);  // a price change the tag has not shown yet
  ASSERT_NE(p().priceShower->count_Txt->text, "35");
  // Gems are added and no frame follows, so the tag must read the price again inside this call.
  run.cm()->AddCurrency(Idx(NameCurrency::Gem), 3, "", "");
  EXPECT_EQ(p().priceShower->count_Txt->text, "35");
}

TEST_F(BoardView, GaugeTextAndFillFollowArmyAndCapacity) {
  struct Case {
    int level;  // capacity track index: values[0] = 4 + level
    int soldiers;
    std::string text;
    float fill;
  };
  // The first case is level 6, so the capacity is 4 + 6 = 10 and seven soldiers fill 0.7. The
  // others cover a full gauge, an empty board and a value in between.
  const Case cases[] = {{6, 7, "7/10", 0.7f}, {0, 4, "4/4", 1.f}, {2, 0, "0/6", 0.f}, {1, 3, "3/5", 0.6f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Without this the armies of the cases would add up: the second would count 7 + 4 soldiers
    // instead of 4.
    m().Clear();
    m().capecity->index = c.level;
    // Steps of 0.4 from -3.5 keep the soldiers on separate points; the seventh stands at -1.1.
    for (int i = 0; i < c.soldiers; ++i) run.Place("Melee_1", {-3.5f + 0.4f * static_cast<float>(i), 0});
    // The level was written straight into the track and the soldiers skipped the make button, so
    // the gauge is refreshed by hand before it is read.
    m().ShowCapacity();
    EXPECT_EQ(p().capecity_txt->text, c.text);
    EXPECT_NEAR(p().progesbar_img->fillAmount, c.fill, 1e-6);
  }
}

TEST_F(BoardView, BuyingOnAFullBoardShakesTheGaugeAndSpendsNothing) {
  // The wallet has to outlast a full board, so that the last tap is refused for lack of room and
  // not for lack of money.
  run.Set(NameCurrency::Merge_Currency, 1000);
  const int capacity = m().Capacity();
  for (int i = 0; i < capacity; ++i) ASSERT_TRUE(run.Tap(p().make_btn));
  ASSERT_EQ(m().friend_.count, capacity);
  // Taking the last free place is still a normal purchase. Checking this first ties the later
  // Shake to the refused tap.
  EXPECT_NE(p().capecityani->GetCurrentStateName(), "Shake");
  const BigDouble before = run.Amount(NameCurrency::Merge_Currency);
  const auto full = p().progesbar_img->color;

  // Capturing starts after the board is filled, so the message found below belongs to the refused
  // tap.
  engine::log::Capture log;
  // A true result means that the touch was delivered, not that a soldier was bought; the count and
  // the wallet below show the refusal.
  ASSERT_TRUE(run.Tap(p().make_btn));
  // Tap ends with two frames, a thirtieth of a second, so the state is read early in the
  // animation.
  EXPECT_EQ(p().capecityani->GetCurrentStateName(), "Shake");
  EXPECT_NE(p().capecityani->transform().localScale.x, 1.f);  // the jolt is under way
  EXPECT_EQ(m().friend_.count, capacity);
  EXPECT_EQ(run.Amount(NameCurrency::Merge_Currency), before);
  EXPECT_TRUE(log.Contains("ظرفیت تکمیله"));
  EXPECT_EQ(p().progesbar_img->color, full);

  // The jolt settles and the gauge stands still again.
  run.Advance(1);
  EXPECT_EQ(p().capecityani->GetCurrentStateName(), "Idle");
  EXPECT_FLOAT_EQ(p().capecityani->transform().localScale.x, 1.f);
}

TEST_F(BoardView, PlayWithTooLittleEnergyOpensTheEnergyPageAndSpendsNothing) {
  auto* energy = GameManager::energySystem.get();
  ASSERT_NE(energy, nullptr);
  ASSERT_NE(energy->panel, nullptr);
  // One unit below the fee is the closest amount that must be refused. SetEnergy also restarts the
  // refill timer, so no unit arrives during the test to make up the difference.
  run.SetEnergy(m().startFee - 1);
  ASSERT_FALSE(energy->panel->root->activeSelf());
  run.Place("Melee_1", {-2, 0});  // an army to attack with

  engine::log::Capture log;
  ASSERT_TRUE(run.Tap(p().play_btn));
  EXPECT_TRUE(energy->panel->root->activeSelf());
  EXPECT_EQ(energy->nowHp(), m().startFee - 1);
  EXPECT_TRUE(log.Contains("نفت کافی نداری"));
  EXPECT_FALSE(m().matchFinding);
  EXPECT_TRUE(p().root->activeInHierarchy());
  EXPECT_FALSE(p().fincMactchObj->activeSelf());
}

TEST_F(BoardView, PlayWithEnoughEnergyPaysTheFeeAndOpensTheOpponentView) {
  // Two units above the fee: a remainder of 2 tells paying the fee apart from emptying the meter.
  run.SetEnergy(m().startFee + 2);
  run.Place("Melee_1", {-2, 0});  // an army to attack with
  ASSERT_TRUE(run.Tap(p().play_btn));
  EXPECT_EQ(GameManager::energySystem->nowHp(), 2);
  EXPECT_TRUE(m().matchFinding);
  EXPECT_FALSE(p().root->activeSelf());
  EXPECT_TRUE(p().fincMactchObj->activeSelf());
  EXPECT_FALSE(footer()->activeSelf());
}

TEST_F(BoardView, OtherScreensHideThePanelAndTheArenaBringsItBack) {
  for (auto state : {GameManagerState::Card, GameManagerState::Upgrade, GameManagerState::MainMenu}) {
    SCOPED_TRACE(StateName(state));
    GameManager::SetState(state);
    // SetState is not followed by a frame, so the panel has to react within the call.
    EXPECT_FALSE(p().root->activeSelf());
    EXPECT_FALSE(p().fincMactchObj->activeSelf());
    GameManager::SetState(GameManagerState::Game_Merge);
    EXPECT_TRUE(p().root->activeSelf());
  }
}

TEST_F(BoardView, TheLaneBattleKeepsItsOwnFooterRule) {
  // The menus hide the tab bar during a lane battle; the merge panel must not bring it back.
  GameManager::SetState(GameManagerState::GamePlay);
  EXPECT_FALSE(footer()->activeSelf());
  EXPECT_FALSE(p().root->activeSelf());
}

TEST_F(BoardView, UpgradeButtonOpensTheUpgradeList) {
  ASSERT_NE(p().upgradePanel, nullptr);
  EXPECT_FALSE(p().upgradePanel->root->activeSelf());
  ASSERT_TRUE(run.Tap(p().upgrade_btn));
  EXPECT_TRUE(p().upgradePanel->root->activeSelf());
}

TEST_F(BoardView, FloatingMessagesStartAtTheButtonThatWasPressed) {
  // The arena's points are the world points under the buttons' centres.
  const auto make = MergeHooks::MakeButtonPosition(m());
  const auto play = MergeHooks::PlayButtonPosition(m());
  EXPECT_EQ(make, MergePanel::WorldPointOf(p().make_btn));
  EXPECT_EQ(play, MergePanel::WorldPointOf(p().play_btn));
  EXPECT_GT(play.x, make.x);  // play sits right of make
  EXPECT_LT(make.y, -5.f);    // both near the bottom of the view
}

}  // namespace

namespace {

TEST_F(BoardView, AnAttackWithoutASoldierIsRefusedWithABubbleAndCostsNothing) {
  // Energy is more than enough, which leaves the empty board as the reason for the refusal.
  run.SetEnergy(m().startFee + 2);
  ASSERT_EQ(m().friend_.count, 0);
  engine::log::Capture log;
  ASSERT_TRUE(run.Tap(p().play_btn));
  // A few frames beyond those of the tap, so that an attack starting late would show up in the
  // checks below.
  run.Frames(3);
  EXPECT_EQ(GameManager::energySystem->nowHp(), m().startFee + 2);
  EXPECT_FALSE(m().matchFinding);
  EXPECT_TRUE(p().root->activeInHierarchy());
  EXPECT_FALSE(p().fincMactchObj->activeSelf());
  EXPECT_TRUE(log.Contains(UiText("No_soldier")));
  // The fight's own start refuses it too, whoever asks.
  m().StartWar();
  EXPECT_FALSE(GameState::playing);
}

TEST_F(BoardView, BoughtSoldiersStandApartOnThePlayersHalfAndOffTheCastle) {
  run.Set(NameCurrency::Merge_Currency, 1000000);
  // The largest army: a crowded board is where soldiers used to land on each other.
  ASSERT_NE(m().capecity, nullptr);
  // The last index of the track gives the largest capacity without tying the test to a level
  // count.
  m().capecity->index = static_cast<int>(m().capecity->levels.size()) - 1;
  const int capacity = m().Capacity();
  // Guards the point of the test: with a smaller army the spacing check would say little about a
  // crowded board.
  ASSERT_GE(capacity, 10);
  // Tap also closes a new-soldier banner left by the purchase before, which would otherwise take
  // the touch meant for the button.
  for (int i = 0; i < capacity; ++i) ASSERT_TRUE(run.Tap(p().make_btn));
  ASSERT_EQ(m().friend_.count, capacity);
  // The two ends of each limit may be stored in either order, so they are sorted before use.
  const float xMin = std::min(m().limitXPlayer.x, m().limitXPlayer.y), xMax = std::max(m().limitXPlayer.x, m().limitXPlayer.y);
  const float yMin = std::min(m().limitYPlayer.x, m().limitYPlayer.y), yMax = std::max(m().limitYPlayer.x, m().limitYPlayer.y);
  ASSERT_NE(m().friendBase, nullptr);
  // Starts at the castle's centre and, when it has a box, moves right by half the width. A centre
  // at -5 with a width of 2 puts the wall at -4, so a soldier's centre must be at -3.5 or further
  // right.
  float wall = m().friendBase->transform().position().x;
  if (auto* box = m().friendBase->GetComponent<engine::BoxCollider2D>()) wall += box->size.x / 2;
  std::vector<engine::Vec2> at;
  for (auto* c : m().friend_.characaters) at.push_back(m().friend_.PositionOf(c));
  for (size_t i = 0; i < at.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(at[i].x, xMin);
    EXPECT_LE(at[i].x, xMax);
    EXPECT_GE(at[i].y, yMin);
    EXPECT_LE(at[i].y, yMax);
    EXPECT_GE(at[i].x - 0.5f, wall);  // the body (about half a unit each side) clear of the castle
    // Comparing with earlier soldiers covers each pair once and skips a soldier's distance to
    // itself, which is 0; ten soldiers give 45 pairs.
    for (size_t j = 0; j < i; ++j) EXPECT_GE((at[i] - at[j]).Length(), MergeManager::kSpawnSpacing) << "with " << j;
  }
}

}  // namespace
