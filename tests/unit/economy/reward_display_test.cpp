/*
 * Checks how currency gains reach the screen, running the real game with an extra coin counter
 * built by the fixture. The wallet keeps two numbers: CountCurrency, which changes at the moment
 * of the credit, and ShownCount, which follows as the flying pieces land. The tests step time by
 * hand and compare the two between steps, so the order of Advance calls and checks matters. Later
 * tests cover the rolling counter text, lists of amounts, a flight with a callback, and amounts
 * that are credited first and flown later.
 */
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/base/SceneUi.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/RewardShower.h"

namespace {

constexpr int kCoin = static_cast<int>(SpecialData::NameCurrency::Coin);

struct RewardDisplayTest : ::testing::Test {
  TempDir dir;
  GameRun run{dir.path()};
  CurrencyManager* cm() { return CurrencyManager::Instance(); }
  engine::Transform* counter = nullptr;
  void SetUp() override {
    // Time advances a little before the shared UI is looked up, and the check on screens stops the
    // setup if it is still not there.
    run.Advance(0.05);
    auto& b = SceneUi::Get();
    ASSERT_NE(b.screens, nullptr);
    auto* slot = run.scene().CreateObject("TestCoinSlot", &b.screens->transform);
    slot->AddComponent<engine::ui::RectTransform>();
    counter = &slot->transform;
    BuildCurrencyCounter(run.scene(), counter, kCoin);
  }
  // Counts showers in use, not those that exist: GetState() leaves out the ones that are switched
  // off.
  int ActiveIcons() {
    int n = 0;
    for (auto* i : run.scene().FindObjectsOfType<Korvel::system::Currency::ItemRewardShower>()) n += i->GetState() ? 1 : 0;
    return n;
  }
};

TEST_F(RewardDisplayTest, PiecesStartAFrameApartAndEachArrivalAddsItsShareToTheCounter) {
  const BigDouble before = cm()->CountCurrency(kCoin);
  cm()->AddCurrency(CurrencyManager::CurrencyNeeded{kCoin, BigDouble(100)}, engine::Vec3{}, "Merge", "Win", 5);
  // Credited (and saved) at once; the counter is told the amount as the pieces land.
  EXPECT_EQ(cm()->CountCurrency(kCoin), before + BigDouble(100));
  // The credit and the display differ here on purpose: 100 more in the wallet, nothing more on the
  // counter.
  EXPECT_EQ(cm()->ShownCount(kCoin), before);
  EXPECT_EQ(ActiveIcons(), 1);  // the first piece starts at once
  run.Advance(0.06);
  EXPECT_EQ(ActiveIcons(), 2);
  run.Advance(0.2);
  // 0.26 s have passed in total, more than the 4 × 0.05 s the fifth and last piece waits for its
  // start.
  EXPECT_EQ(ActiveIcons(), 5);
  EXPECT_EQ(cm()->ShownCount(kCoin), before);  // nothing is shown before it lands
  // Legs of 1 s and 5 s: the first piece lands after 6 s, then one every 0.05 s.
  run.Advance(5.8);
  // One of the five pieces has landed, and its share is 100 / 5 = 20.
  EXPECT_EQ(cm()->ShownCount(kCoin), before + BigDouble(20));
  run.Advance(0.5);
  // The last piece starts 0.2 s after the first, so it lands at about 6.2 s; the clock now stands
  // at 6.56 s.
  EXPECT_EQ(cm()->ShownCount(kCoin), before + BigDouble(100));
  EXPECT_EQ(cm()->CountCurrency(kCoin), before + BigDouble(100));
  EXPECT_EQ(ActiveIcons(), 0);
}

TEST_F(RewardDisplayTest, CountersJumpBelowFiveAndRollLargerChangesOverAboutTwoSeconds) {
  auto* roll = counter->gameObject().GetComponent<CurrencyShowerController>();
  ASSERT_NE(roll, nullptr);
  auto* m = cm();
  // Empties the wallet first, so the later amounts of 3 and 1000 do not depend on the starting
  // balance.
  m->UseCurrency(kCoin, m->CountCurrency(kCoin), "", "");
  run.Advance(0.05);
  EXPECT_EQ(roll->shower_Txt->text, "0");
  m->AddCurrency(kCoin, 3, "", "");
  // No time passes between the credit and this check, so a change of 3 has to be written to the
  // text at once.
  EXPECT_EQ(roll->shower_Txt->text, "3");
  m->AddCurrency(kCoin, 997, "", "");
  run.Advance(1.0);
  const std::string mid = roll->shower_Txt->text;
  // Halfway through, the text has left the old value and not yet reached 3 + 997 = 1000, which is
  // written as "1K".
  EXPECT_NE(mid, "3");
  EXPECT_NE(mid, "1K");
  run.Advance(1.2);
  EXPECT_EQ(roll->shower_Txt->text, "1K");
  // After 2.2 s the roll has ended, and its flag has to be down as well as the text right.
  EXPECT_FALSE(roll->set);
}

TEST_F(RewardDisplayTest, AmountListsSkipZeroEntries) {
  auto* group = BuildCurrencyGroup(run.scene(), counter, 4, 200);
  group->Show(std::vector<CurrencyManager::CurrencyNeeded>{
      {kCoin, BigDouble(50)}, {static_cast<int>(SpecialData::NameCurrency::Cup), BigDouble(0)}, {1, BigDouble(3)}});
  int shown = 0;
  group->pool.ForEach([&](CurrencyGroupShower_Item* i) { shown += i->GetState() ? 1 : 0; });
  // Three amounts go in, 50, 0 and 3, and the one of zero takes no item from the pool.
  EXPECT_EQ(shown, 2);
}

TEST_F(RewardDisplayTest, AFieldFlightCallsItsActionOnArrival) {
  auto* field = RewardShower::Instance();
  ASSERT_NE(field, nullptr);
  int arrived = 0;
  // The list of amounts is empty, so the callback is the only result the test can see. An exact
  // count of 1 also rules out a second call.
  field->Show({}, {0, 0}, {3, 6}, [&] { ++arrived; });
  run.Advance(0.5);
  EXPECT_EQ(arrived, 0);
  run.Advance(2);
  EXPECT_EQ(arrived, 1);
}

}  // namespace

namespace {

// Adds nothing to the fixture; it gives the held flights a suite name of their own.
struct CreditedFlights : RewardDisplayTest {};

TEST_F(CreditedFlights, AHeldAmountShowsOnlyWhenItFlies) {
  auto* coin = cm()->GetCurrency(kCoin);
  const BigDouble before = cm()->CountCurrency(kCoin);
  cm()->AddCurrencyHeld(CurrencyManager::CurrencyNeeded{kCoin, BigDouble(40)}, "Spiner", "Reward");
  EXPECT_EQ(cm()->CountCurrency(kCoin), before + BigDouble(40));
  run.Advance(2);
  // Even after 2 s the held 40 is in the wallet but not on the counter, so time alone does not
  // release it.
  EXPECT_EQ(coin->ShownCount(), before);
  EXPECT_EQ(ActiveIcons(), 0);
  cm()->FlyHeld(CurrencyManager::CurrencyNeeded{kCoin, BigDouble(40)}, engine::Vec3{}, 2);
  EXPECT_GT(ActiveIcons(), 0);
  run.Advance(8);
  EXPECT_EQ(coin->ShownCount(), before + BigDouble(40));
  // Still 40 more and not 80: FlyHeld only catches the counter up and does not credit a second
  // time.
  EXPECT_EQ(cm()->CountCurrency(kCoin), before + BigDouble(40));
}

}  // namespace
