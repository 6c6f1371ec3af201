// The reward wheel's video spin in the real game: it goes through the ad controller's rewarded
// video on the wheel's own zone, spins only for a watched video and once, and spins at once while
// ads are off or without an ad controller.
#include <gtest/gtest.h>

#include <tuple>

#include "AdsKit.h"
#include "game/economy/Spiner.h"

namespace {

// The directory comes first so that it exists before the game starts in it and is removed only
// after the game has ended.
struct WheelGame {
  TempDir dir;
  MenuGame run;
  explicit WheelGame(std::vector<std::string> args = {}) : run(dir.path(), std::move(args)) {}
  Spiner& wheel() { return *Spiner::Instance; }
  HouseAdNetwork* house() { return run.scene().FindObjectOfType<HouseAdNetwork>(true); }
  // The free spin, turned to its end: the video spin is on offer.
  void UseFreeSpin() {
    wheel().Show();
    wheel().CallSpin();
    // Half a second more than the wheel's own turn time, so the turn has ended whatever time is
    // set to.
    run.Advance(wheel().time + 0.5);
    // A failed ASSERT leaves only this helper; the calling test runs on, so look at the first
    // failure when several are reported.
    ASSERT_EQ(wheel().state, Spiner::State::SeeFree);
    ASSERT_FALSE(wheel().rolling);
    ASSERT_TRUE(wheel().spin_btn->interactable);
  }
  // Joins all balances into one text, so a test can see that something was paid without knowing
  // which prize came up. The comma keeps 1,23 apart from 12,3.
  std::string Wallet() {
    std::string out;
    auto* cm = CurrencyManager::Instance();
    for (int c = 0; c < SpecialData::kCurrencyCount; ++c) out += cm->CountCurrency(c).ToString() + ",";
    return out;
  }
};

// Two flags are needed because a skipped clip does come on screen but earns no spin, while a
// failed one does neither.
struct AnswerCase {
  const char* answer;
  bool shown, spun;  // the clip comes on screen; the wheel spins
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.answer; }
class WheelHouseAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(WheelHouseAnswer, TheVideoSpinPlaysTheHouseClipAndSpinsOnlyWhenItWasWatched) {
  const auto c = GetParam();
  WheelGame g({"--set", std::string("ads.answer=") + c.answer});
  g.UseFreeSpin();
  const std::string before = g.Wallet();
  g.run.Tap(g.wheel().spin_btn);
  EXPECT_TRUE(g.wheel().videoPending());
  EXPECT_FALSE(g.wheel().spin_btn->interactable) << "the button waits for its video";
  EXPECT_FALSE(g.wheel().rolling) << "no spin before the video";
  g.run.Tap(g.wheel().spin_btn);  // pressed again while the clip loads
  // One second is past the loading but before the clip's end, so a watched or skipped clip is
  // still on screen and nothing is decided yet.
  g.run.Advance(1);
  EXPECT_EQ(g.house()->videoShowing(), c.shown);
  EXPECT_EQ(g.wheel().state, Spiner::State::SeeFree);
  EXPECT_EQ(g.Wallet(), before) << "nothing is paid while the clip plays";

  // Nobody closes the clip, so these eight seconds also cover its going away by itself.
  g.run.Advance(8);
  EXPECT_FALSE(g.house()->videoShowing());
  EXPECT_FALSE(g.wheel().videoPending());
  EXPECT_EQ(g.wheel().state, c.spun ? Spiner::State::SeeAds : Spiner::State::SeeFree);
  EXPECT_EQ(g.Wallet() != before, c.spun);
  // A turn started by the reward may still be running, so it is given its full time before the
  // button is checked. After a watched video the button stays off even with the wheel at rest.
  g.run.Advance(g.wheel().time + 1);
  EXPECT_FALSE(g.wheel().rolling);
  EXPECT_EQ(g.wheel().spin_btn->interactable, !c.spun) << "an unwatched video leaves the video spin on offer";
  EXPECT_FALSE(g.house()->videoShowing()) << "one video however often it was pressed";
}
INSTANTIATE_TEST_SUITE_P(Answers, WheelHouseAnswer,
                         ::testing::Values(AnswerCase{"watched", true, true}, AnswerCase{"skipped", true, false},
                                           AnswerCase{"failed", false, false}),
                         [](const auto& info) { return std::string(info.param.answer); });

// Puts a scripted network behind the controller. The destructor unhooks it, because net is
// destroyed before the game in the base class.
struct ScriptedWheel : WheelGame {
  ScriptedNetwork net;
  ScriptedWheel() {
    // Done before the swap, so the banner is taken down by the network that put it up.
    AdsController::Instance()->HideBanner();
    AdsController::Instance()->network = &net;
  }
  ~ScriptedWheel() {
    if (auto* c = AdsController::Instance()) c->network = nullptr;
  }
};

TEST(WheelVideo, AsksForTheWheelsZoneAndARepeatedOrLateRewardSpinsOnce) {
  ScriptedWheel g;
  g.UseFreeSpin();
  // The free spin is used up, so the same call now asks for a video instead of turning the wheel.
  g.wheel().CallSpin();
  ASSERT_EQ(g.net.Count("rewarded"), 1);
  EXPECT_EQ(g.net.Last("rewarded").zone, "3f2504e0-4f89-41d3-9a0c-0305e82c3304") << "ads.zones.Wheel_Video";
  EXPECT_EQ(AdsController::Instance()->Snapshot()["video"]["zone"], g.net.Last("rewarded").zone);
  g.net.Last("rewarded").done.onSuccess("v1");
  ASSERT_EQ(g.net.shownVideos.size(), 1u);
  auto cb = g.net.shownVideos[0];
  cb.onRewarded();
  cb.onRewarded();
  EXPECT_EQ(g.wheel().state, Spiner::State::SeeAds) << "one spin, not two";
  cb.onClosed(Korvel::system::Ads::CompletionState::Completed);
  EXPECT_EQ(g.wheel().state, Spiner::State::SeeAds);
  // Lets the paid turn end, so that a further spin from the late reward below would show as
  // rolling; the state alone is SeeAds either way.
  g.run.Advance(g.wheel().time + 1);
  EXPECT_FALSE(g.wheel().spin_btn->interactable);
  cb.onRewarded();  // long after the video ended
  EXPECT_EQ(g.wheel().state, Spiner::State::SeeAds);
  EXPECT_FALSE(g.wheel().rolling);
}

// Runs two videos on one wheel, one closed early and one whose request fails. After both, the
// state, the button and the wallet must be as they were before.
TEST(WheelVideo, AClosedOrFailedVideoKeepsTheVideoSpinAndALateRewardPaysNothing) {
  ScriptedWheel g;
  g.UseFreeSpin();
  const std::string before = g.Wallet();
  g.wheel().CallSpin();
  g.net.Last("rewarded").done.onSuccess("v1");
  // Copied, as it is used once more after its own close.
  auto closed = g.net.shownVideos.back();
  closed.onClosed(Korvel::system::Ads::CompletionState::Skipped);
  EXPECT_TRUE(g.wheel().spin_btn->interactable);
  closed.onRewarded();  // after its close: not for a pending video
  EXPECT_EQ(g.wheel().state, Spiner::State::SeeFree);

  g.wheel().CallSpin();
  g.net.Last("rewarded").done.onFailure();
  EXPECT_TRUE(g.wheel().spin_btn->interactable);
  EXPECT_FALSE(g.wheel().videoPending());
  // No new request has gone out, so Last is still the failed one; the single shown video is v1
  // from the first round.
  g.net.Last("rewarded").done.onSuccess("late");
  EXPECT_EQ(g.net.shownVideos.size(), 1u) << "a late answer of a failed request shows nothing";
  EXPECT_EQ(g.wheel().state, Spiner::State::SeeFree);
  EXPECT_EQ(g.Wallet(), before);
}

// Without a video: the ad-free amount owned, or no ad controller at all.
class WheelWithoutVideo : public ::testing::TestWithParam<bool> {};

// The parameter is true for a game without a controller and false for one with a controller but
// ads turned off by the owned currency. In both the wheel must be rolling right after the call,
// with no time advanced.
TEST_P(WheelWithoutVideo, TheVideoSpinSpinsAtOnce) {
  const bool houseOff = GetParam();
  WheelGame g(houseOff ? std::vector<std::string>{"--set", "ads.house=false"} : std::vector<std::string>{});
  if (!houseOff) Give(NameCurrency::Ads, 1);
  EXPECT_EQ(AdsController::Instance() == nullptr, houseOff);
  g.UseFreeSpin();
  g.wheel().CallSpin();
  EXPECT_TRUE(g.wheel().rolling);
  EXPECT_EQ(g.wheel().state, Spiner::State::SeeAds);
  // There is no house network object when it was switched off at the start, so the clip can be
  // checked only in the other case.
  if (auto* h = g.house()) {
    EXPECT_FALSE(h->videoShowing());
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, WheelWithoutVideo, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "HouseNetworkOff" : "AdFreeOwned"; });

}  // namespace
