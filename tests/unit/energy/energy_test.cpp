/*
 * Tests the energy meter inside a booted game: catching up after an absence, spending, the running
 * countdown, its text and the paid refill. The amount is held by CurrencyManager, while the
 * countdown and the full flag sit on the meter, so tests set these separately and call Init() to
 * recount. Absences are made by shifting Clock between a save and the next Init(); running time
 * passes through GameRun::Advance. The clock offset is shared by the process, so TearDown resets
 * it.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "GameFixture.h"
#include "engine/core/Log.h"
#include "game/base/tools/Clock.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/EnergySystem.h"
#include "game/base/Services.h"
#include "game/online/PlayerData.h"
#include "game/shell/GameManager.h"

using Korvel::Tool::Clock;
using namespace std::chrono_literals;

namespace {

constexpr int kEnergy = static_cast<int>(SpecialData::NameCurrency::Energy);

// A meter of capacity 5 and period 20 s, as the designers' examples use.
struct EnergyTest : ::testing::Test {
  // Declared before `run`, so the game is destroyed while its data directory still exists.
  TempDir dir;
  std::unique_ptr<GameRun> run = std::make_unique<GameRun>(dir.path());
  void TearDown() override { Clock::ResetOffset(); }
  // Fetched anew on each call, because a restart replaces the game and a kept pointer would
  // dangle.
  EnergySystem* meter() { return GameManager::energySystem.get(); }
  void Configure() {
    meter()->capecity = 5;
    meter()->timeFillHeart = 20;
  }
  // Spends whatever is there and then adds `n`, so the result does not depend on the starting
  // amount.
  void SetAmount(int n) {
    auto* m = CurrencyManager::Instance();
    m->UseCurrency(kEnergy, m->CountCurrency(kEnergy), "", "");
    m->AddCurrency(kEnergy, n, "", "");
  }
  // Leaves the game with `units` and `left` seconds on the countdown, comes back `away` seconds later.
  void LeaveAndReturn(int units, float left, int away) {
    // With the clock frozen, the time the test itself takes between Save() and Init() is not added
    // to `away`.
    Clock::Freeze();
    Configure();
    SetAmount(units);
    meter()->timeCash = left;
    meter()->Save();
    Clock::Advance(std::chrono::seconds(away));
    meter()->full = false;
    meter()->Init();
  }
};

// 65 s holds three periods of 20 s, taking 2 units to 5; the remaining 5 s come off the countdown,
// 10 - 5 = 5.
TEST_F(EnergyTest, TimeAwayRefillsWholePeriodsAndTheRestShortensTheCountdown) {
  LeaveAndReturn(2, 10, 65);
  EXPECT_EQ(meter()->nowHp(), 5);
  EXPECT_TRUE(meter()->full);
  EXPECT_FLOAT_EQ(meter()->timeCash, 5);
}

// 15 s is no whole period, but it outlasts the 10 s left, so one unit is added and the countdown
// starts again at the full 20, without carrying over the 5 s of overrun.
TEST_F(EnergyTest, ACountdownOverrunDuringTheAbsenceAddsOneAndRestarts) {
  LeaveAndReturn(2, 10, 15);
  EXPECT_EQ(meter()->nowHp(), 3);
  EXPECT_FLOAT_EQ(meter()->timeCash, 20);
}

TEST_F(EnergyTest, AClockSetBackGainsNothing) {
  LeaveAndReturn(2, 10, -100);
  EXPECT_EQ(meter()->nowHp(), 2);
}

TEST_F(EnergyTest, TheCatchUpAlsoWorksAcrossARealRestart) {
  Configure();
  SetAmount(1);
  meter()->timeCash = 10;
  GameManager::SaveData();
  run.reset();
  Clock::Advance(50s);
  run = std::make_unique<GameRun>(dir.path());
  // The content's meter (capacity 30, 60 s) counts 50 s: no whole period, 10 - 50 < 0 adds one.
  EXPECT_EQ(meter()->nowHp(), 2);
}

TEST_F(EnergyTest, SpendingFromFullRestartsTheCountdownAndTheLastUnitCallsEndAction) {
  Configure();
  SetAmount(5);
  meter()->Init();
  ASSERT_TRUE(meter()->full);
  // A value other than 20 makes the restart visible after Use().
  meter()->timeCash = 3;
  EXPECT_TRUE(meter()->Use(1));
  EXPECT_FLOAT_EQ(meter()->timeCash, 20);
  EXPECT_FALSE(meter()->full);
  int ends = 0;
  meter()->endAction.Add(engine::Delegate<void()>([&] { ++ends; }));
  SetAmount(1);
  EXPECT_TRUE(meter()->Use(1));  // affordable, but it leaves zero
  EXPECT_EQ(ends, 1);
  // A refused spend calls endAction too, so the count grows although the amount stays at zero.
  EXPECT_FALSE(meter()->Use(1));
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(meter()->nowHp(), 0);
}

TEST_F(EnergyTest, TheCountdownRunsInRealSecondsAndStopsAtCapacity) {
  Configure();
  SetAmount(4);
  meter()->Init();
  meter()->timeCash = 1;
  run->Advance(1.1);
  EXPECT_EQ(meter()->nowHp(), 5);
  EXPECT_TRUE(meter()->full);
  const float stopped = meter()->timeCash;
  run->Advance(1);
  EXPECT_FLOAT_EQ(meter()->timeCash, stopped);
}

TEST_F(EnergyTest, TheCountdownTextShowsFullOrMinutesAndSeconds) {
  Configure();
  auto* timer = run->scene().FindObjectOfType<EnergySystemTimer>(true);
  if (!timer) GTEST_SKIP() << "the header has no energy slot";
  SetAmount(5);
  meter()->Init();
  run->Advance(0.05);
  EXPECT_EQ(timer->timer_txt->text, "پر");
  SetAmount(2);
  meter()->full = false;
  // The half second is slack: after one frame about 75.48 s remain, still 1 minute 15, where a
  // start at exactly 75 would fall below it.
  meter()->timeCash = 75.5f;
  run->Advance(1.0 / 60.0);
  EXPECT_EQ(timer->timer_txt->text, "01:15");
}

TEST_F(EnergyTest, ARefillFillsToCapacityExactlyAndThePageDisablesItsButtonWhileFull) {
  // Also when the stored moment is old: the recount after the refill must not add the time since.
  for (auto stale : {0s, 600s}) {
    SCOPED_TRACE("stored time " + std::to_string(stale.count()) + " s old");
    Configure();
    SetAmount(2);
    meter()->Init();
    // At 600 s old the stored moment is worth 30 periods of 20 s, so a recount that used it would
    // show up.
    GameServices::Get().player->Set(save_keys::EnergyTime, Korvel::Tool::ToJsonDate(Clock::Now() - stale));
    auto* page = meter()->panel;
    ASSERT_NE(page, nullptr);
    CurrencyManager::Instance()->AddCurrency("Gem", 100, "", "");
    page->Show();
    EXPECT_TRUE(page->fill_btn->interactable);
    page->Fillenergy();
    EXPECT_FALSE(page->root->activeSelf());
    EXPECT_EQ(meter()->nowHp(), 5);  // credited at once
    run->Advance(7);  // the energy flies to its counter
    EXPECT_EQ(meter()->nowHp(), 5);
    EXPECT_TRUE(meter()->full);
    EXPECT_FALSE(page->root->activeSelf());
    page->Show();
    EXPECT_FALSE(page->fill_btn->interactable);
    // Closes the page so that the second pass starts from the same state as the first.
    page->Hide();
  }
}

TEST_F(EnergyTest, AnUnaffordableRefillChangesNothing) {
  Configure();
  SetAmount(2);
  auto* m = CurrencyManager::Instance();
  m->UseCurrency("Gem", m->CountCurrency("Gem"), "", "");
  engine::log::Capture cap;
  meter()->panel->Fillenergy();
  EXPECT_EQ(meter()->nowHp(), 2);
  EXPECT_TRUE(cap.Contains("طلا کافی نداری"));
}

}  // namespace
