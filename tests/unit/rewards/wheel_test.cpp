// The reward wheel on the real game: the pick, where it stops, paid and saved with the spin, the
// free spin, the video spin and the cool-down, also across a restart.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "unit/rewards/RewardKit.h"

using namespace reward_test;

namespace {

// The slice under the pointer for a rotation of the wheel.
int SliceAt(float rotation, int slices) {
  const float step = 360.f / static_cast<float>(slices);
  float a = std::fmod(-rotation, 360.f);
  if (a < 0) a += 360.f;
  return static_cast<int>(std::floor((a + step / 2) / step)) % slices;
}

TEST(Wheel, EverySliceWinsExactlyItsChance) {
  RewardRun r;
  Spiner& w = r.wheel();
  std::vector<int> wins(w.packages.size(), 0);
  std::int64_t total = 0;
  for (auto& p : w.packages) total += p.Chance;
  for (std::int64_t x = 0; x < total; ++x) ++wins[static_cast<size_t>(w.PickSlice(x))];
  for (size_t i = 0; i < wins.size(); ++i) EXPECT_EQ(wins[i], w.packages[i].Chance) << "slice " << i;
}

TEST(Wheel, TheStopStaysInsideThePaidSliceHoweverNarrow) {
  TempDir dir;
  ContentCopy content(dir.path());
  content.Edit("wheel.json", [](nlohmann::json& j) {
    // Slices of 15 degrees: an offset of 23 degrees would land two slices away.
    auto one = j["packages"][0];
    j["packages"] = nlohmann::json::array();
    for (int i = 0; i < 24; ++i) {
      one["name"] = "s" + std::to_string(i);
      j["packages"].push_back(one);
    }
    j["slices"] = 24;
  });
  RewardRun r(content.path());
  Spiner& w = r.wheel();
  for (int slice : {0, 5, 23})
    for (float offset : {-23.f, -11.f, 0.f, 10.f, 22.f})
      for (int turns : {7, 9}) EXPECT_EQ(SliceAt(w.StopDegree(slice, turns, offset), 24), slice) << offset;
  // And the wheel itself ends there, spin after spin.
  for (int spin = 0; spin < 12; ++spin) {
    w.state = Spiner::State::Ready;
    w.Spin();
    r.run().Advance(w.time + 0.2);
    ASSERT_FALSE(w.rolling);
    EXPECT_EQ(SliceAt(w.nowDegree, 24), w.index) << "spin " << spin;
  }
}

TEST(Wheel, ASliceAtNinetyDegreesWithEightTurnsStopsWithinItsOffsets) {
  RewardRun r;
  Spiner& w = r.wheel();
  // Slice 6 of 8 sits at 270 degrees clockwise: the wheel turns -270 (= +90) to bring it up.
  const float base = w.packages[6].degree + 360.f;
  ASSERT_FLOAT_EQ(base, 90.f);
  for (float offset = 10; offset <= 22; ++offset) {
    const float stop = w.StopDegree(6, 8, offset) + 360.f;
    EXPECT_GE(stop, 2980.f);
    EXPECT_LE(stop, 2992.f);
  }
  for (float offset = -23; offset <= -11; ++offset) {
    const float stop = w.StopDegree(6, 8, offset) + 360.f;
    EXPECT_GE(stop, 2947.f);  // -23 is held to 21.5 inside the slice
    EXPECT_LE(stop, 2959.f);
  }
}

TEST(Wheel, TheFreeSpinIsPaidAndSavedBeforeTheWheelTurnsAndTheCounterWaitsForTheCoins) {
  RewardRun r;
  Spiner& w = r.wheel();
  w.Show();
  ASSERT_EQ(w.state, Spiner::State::Ready);
  std::vector<BigDouble> before;
  for (int t = 0; t < SpecialData::kCurrencyCount; ++t) before.push_back(r.Amount(t));
  w.spin_btn->onClick.Invoke();
  ASSERT_TRUE(w.rolling);
  const auto& prize = w.packages[static_cast<size_t>(w.index)].reward;
  EXPECT_EQ(r.Amount(prize.type), before[static_cast<size_t>(prize.type)] + prize.count);
  EXPECT_EQ(w.state, Spiner::State::SeeFree);
  const auto saved = r.Stored("Spiner_Spiner");
  EXPECT_EQ(saved["state"], 1);
  Clock::TimePoint due;
  ASSERT_TRUE(Korvel::Tool::FromJsonDate(saved["nextFree"].get<std::string>(), due));
  EXPECT_NEAR(std::chrono::duration<double>(due - Clock::Now()).count(), w.period, 0.001);
  // While the wheel turns the spin button and the close button wait.
  EXPECT_FALSE(w.spin_btn->interactable);
  EXPECT_FALSE(w.hide_btn->interactable);
  w.Hide();
  EXPECT_TRUE(w.shown());
  // A header counter shows the prize only as it lands.
  if (prize.type == kCoin || prize.type == kGem) {
    auto* cur = r.cm()->GetCurrency(prize.type);
    EXPECT_EQ(cur->ShownCount(), before[static_cast<size_t>(prize.type)]);
    r.run().Advance(w.time + 8);
    EXPECT_EQ(cur->ShownCount(), cur->nowCount);
  } else {
    r.run().Advance(w.time + 8);
  }
  EXPECT_FALSE(w.rolling);
  EXPECT_EQ(r.Amount(prize.type), before[static_cast<size_t>(prize.type)] + prize.count);  // counted once
  EXPECT_TRUE(w.spin_btn->interactable);  // the video spin
}

TEST(Wheel, TheVideoSpinPaysOnlyForAWatchedVideoAndThenTheWheelWaits) {
  RewardRun r;
  Spiner& w = r.wheel();
  w.Show();
  w.CallSpin();
  r.run().Advance(w.time + 0.5);
  ASSERT_EQ(w.state, Spiner::State::SeeFree);
  int videos = 0;
  bool watched = false;
  Spiner::showVideo = [&](std::function<void()> onReward, std::function<void()> onClose) {
    ++videos;
    watched ? onReward() : onClose();
  };
  w.CallSpin();
  EXPECT_EQ(videos, 1);
  EXPECT_EQ(w.state, Spiner::State::SeeFree);
  EXPECT_FALSE(w.rolling);
  EXPECT_TRUE(w.spin_btn->interactable);
  watched = true;
  w.CallSpin();
  EXPECT_TRUE(w.rolling);
  EXPECT_EQ(w.state, Spiner::State::SeeAds);
  r.run().Advance(w.time + 0.5);
  EXPECT_FALSE(w.spin_btn->interactable);
  w.CallSpin();
  EXPECT_EQ(videos, 2);
  EXPECT_FALSE(w.rolling);
  // The cool-down from the free spin brings the next free spin.
  Clock::Advance(std::chrono::seconds(w.period));
  r.run().Advance(0.1);
  EXPECT_EQ(w.state, Spiner::State::Ready);
  EXPECT_TRUE(w.spin_btn->interactable);
}

TEST(Wheel, ARestartKeepsTheCoolDownAndTheWaitEndsWithTheClock) {
  RewardRun r;
  r.wheel().Spin();
  const int period = r.wheel().period;
  r.run().Advance(1);  // killed or closed mid-spin: the spin is already used
  r.Restart();
  EXPECT_EQ(r.wheel().state, Spiner::State::SeeFree);
  EXPECT_EQ(r.wheel().SecondsLeft(), period);
  Clock::Advance(std::chrono::seconds(period - 60));
  r.Restart();
  EXPECT_EQ(r.wheel().state, Spiner::State::SeeFree);
  EXPECT_NEAR(r.wheel().SecondsLeft(), 60, 1);
  Clock::Advance(std::chrono::seconds(61));
  r.Restart();
  EXPECT_EQ(r.wheel().state, Spiner::State::Ready);
  EXPECT_EQ(r.wheel().Snapshot()["nextFreeSpin"], nullptr);
}

TEST(Wheel, ABrokenSavedWheelOffersAFreeSpinAndAClockSetBackWaitsNoLongerThanACoolDown) {
  RewardRun r;
  engine::log::Capture cap;
  r.RestartEditing([](engine::platform::PrefsStore& s) { s.SetString("Spiner_Spiner", R"({"state":"SeeAds","nextFree":3})"); });
  EXPECT_TRUE(cap.Contains("the saved wheel is not readable"));
  EXPECT_EQ(r.wheel().state, Spiner::State::Ready);
  r.RestartEditing([](engine::platform::PrefsStore& s) {
    const nlohmann::json j = {{"state", 2}, {"nextFree", Korvel::Tool::ToJsonDate(Clock::Now() + std::chrono::hours(500))}};
    s.SetString("Spiner_Spiner", j.dump());
  });
  EXPECT_EQ(r.wheel().state, Spiner::State::SeeAds);
  EXPECT_EQ(r.wheel().SecondsLeft(), r.wheel().period);
}

}  // namespace
