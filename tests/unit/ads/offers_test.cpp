// Rewarded-video offers in the real game: the house network's clip on a result screen, what the
// player's answer to it pays, the ad-free currency, and the scripted network's late, repeated and
// foreign callbacks.
#include <gtest/gtest.h>

#include <optional>

#include "AdsKit.h"
#include "engine/core/Log.h"
#include "game/ads/AdsSaves.h"

namespace {

using LineList = std::vector<std::pair<std::string, std::string>>;

// Lines the screen has switched off are left out, and the pairs keep the order of s.reward, so an
// expected list must name the visible lines in that order.
LineList Lines(ResultScreen& s) {
  LineList out;
  for (auto* line : s.reward)
    if (line->gameObject().activeSelf()) out.emplace_back(line->icon_img->sprite.name, line->count_Txt->text);
  return out;
}

// The members' order matters: dir is built before run, which starts in it, and is destroyed after
// it, so the game never outlives its directory.
struct OfferGame {
  TempDir dir;
  MenuGame run;
  // Empty until the screen calls back, which keeps "not closed yet" apart from "closed without
  // doubling" (false).
  std::optional<bool> closed;
  explicit OfferGame(std::vector<std::string> args = {}) : run(dir.path(), std::move(args)) {}
  Win& win() { return *run.scene().FindObjectOfType<Win>(true); }
  GameOver& lose() { return *run.scene().FindObjectOfType<GameOver>(true); }
  HouseAdNetwork* house() { return run.scene().FindObjectOfType<HouseAdNetwork>(true); }
  // The callback holds this, so the fixture has to stay where it is while a screen may still call
  // it.
  std::function<void(bool)> Close() {
    return [this](bool x2) { closed = x2; };
  }
  // The offer's reward equals the coin line, so a paid offer turns 1500 into 3000, while the 12
  // cups have no part in the doubling.
  void ShowWin() {
    win().ad->reward = Of(NameCurrency::Merge_Currency, 1500);
    win().Show({Of(NameCurrency::Merge_Currency, 1500), Of(NameCurrency::Cup, 12)}, Close(), true);
  }
};

// ---- the house video ----

TEST(HouseVideo, TheDoublingOfferPlaysTheClipAndPaysOnlyWhenItHasPlayed) {
  // The clip is caught in the middle at 3 s after the press and must have paid by 7 s; a change to
  // its loading time or length has to keep both moments on the right side.
  OfferGame g;
  g.ShowWin();
  auto* offer = g.win().ad;
  EXPECT_EQ(offer->Shower_txt->text, "1500") << "the offer shows what it pays";
  g.run.Tap(offer);
  EXPECT_TRUE(offer->pending());
  EXPECT_FALSE(offer->button->interactable) << "the button waits for its request";
  g.run.Tap(offer);  // a second press while the video loads
  g.run.Advance(3);
  ASSERT_TRUE(g.house()->videoShowing());
  EXPECT_FALSE(g.win().x2) << "nothing is paid while the clip plays";
  EXPECT_FALSE(g.house()->videoView.close_btn->gameObject().activeSelf()) << "not closable before its end";
  // Calls the close directly, past the hidden button, to show that the network itself refuses to
  // end the clip early.
  g.house()->CloseVideo();
  EXPECT_TRUE(g.house()->videoShowing());

  g.run.Advance(4);
  EXPECT_TRUE(g.win().x2);
  // Only the coin line doubles: 1500 + 1500 is shown as 3K, and the cups stay at 12.
  EXPECT_EQ(Lines(g.win()), (LineList{{"ui/coin", "3K"}, {"ui/cup", "12"}}));
  EXPECT_EQ(offer->CountShow(), 1) << "one video, one use, however often it was pressed";
  ASSERT_TRUE(g.house()->videoView.close_btn->gameObject().activeInHierarchy());
  g.run.Tap(g.house()->videoView.close_btn);
  g.run.Advance(0.1);
  EXPECT_FALSE(g.house()->videoShowing());
  EXPECT_FALSE(offer->pending());
  g.run.Tap(g.win().mainMenu_btn);
  // The result screen hands its x2 flag to the callback only on leaving, so the doubling has to
  // survive until this tap.
  EXPECT_EQ(g.closed, std::optional<bool>(true));
}

// One scripted answer of the house network and whether the offer must pay for it.
struct AnswerCase {
  const char* answer;
  bool paid;
};
// GoogleTest finds this overload through the type's namespace and prints the answer in a failure
// instead of the struct's bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.answer; }
// Holds no game, because the game's start arguments depend on the parameter and are put together
// in the test body.
class HouseAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(HouseAnswer, DecidesWhetherTheOfferPays) {
  const auto c = GetParam();
  OfferGame g({"--set", std::string("ads.answer=") + c.answer});
  g.ShowWin();
  g.run.Tap(g.win().ad);
  // Nobody presses close in these eight seconds, so they must cover loading, the clip and its
  // closing by itself.
  g.run.Advance(8);
  EXPECT_EQ(g.win().x2, c.paid);
  EXPECT_FALSE(g.house()->videoShowing()) << "the clip has gone by itself";
  EXPECT_FALSE(g.win().ad->pending());
  EXPECT_EQ(g.win().ad->gameObject().activeSelf(), !c.paid) << "an unpaid offer stays offered";
  if (!c.paid) {
    EXPECT_TRUE(g.win().ad->button->interactable);
  }
  // An unpaid video must not use up any of the offer's allowance.
  EXPECT_EQ(g.win().ad->CountShow(), c.paid ? 1 : 0);
}
// The answer becomes the end of the test's name, so each must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Answers, HouseAnswer,
                         ::testing::Values(AnswerCase{"watched", true}, AnswerCase{"skipped", false},
                                           AnswerCase{"failed", false}),
                         [](const auto& info) { return std::string(info.param.answer); });

// Owning one unit of the Ads currency turns ads off. The test advances no time between Give and
// the banner check, so the banner has to go with the change of the balance, not at some later
// update.
TEST(AdFree, OwningTheAmountPaysOffersAtOnceAndTakesTheBannerAway) {
  OfferGame g;
  g.run.Advance(1);
  ASSERT_TRUE(g.house()->Snapshot()["banner"]["onScreen"].get<bool>()) << "the board shows the banner";
  Give(NameCurrency::Ads, 1);
  EXPECT_FALSE(AdsController::ShowAds());
  EXPECT_FALSE(g.house()->Snapshot()["banner"]["onScreen"].get<bool>());
  g.ShowWin();
  g.run.Tap(g.win().ad);
  EXPECT_TRUE(g.win().x2) << "no video while ads are off";
  EXPECT_FALSE(g.house()->videoShowing());

  // Coming back may take time, since the banner has to be asked for again; one second is allowed.
  Take(NameCurrency::Ads, 1);
  g.run.Advance(1);
  EXPECT_TRUE(g.house()->Snapshot()["banner"]["onScreen"].get<bool>()) << "the banner comes back";
}

// With no controller to ask, the offer must take the same path as with ads off and pay on the
// press instead of staying pending.
TEST(NoAdNetwork, WithTheHouseNetworkOffThereIsNoControllerAndOffersPayAtOnce) {
  OfferGame g({"--set", "ads.house=false"});
  EXPECT_EQ(AdsController::Instance(), nullptr);
  EXPECT_EQ(g.house(), nullptr);
  g.ShowWin();
  g.run.Tap(g.win().ad);
  EXPECT_TRUE(g.win().x2);
}

// ---- the controller and a scripted network ----

struct ScriptedGame : OfferGame {
  // Destroyed before the base's game, as a derived member goes first; the destructor therefore has
  // to unhook it from the controller.
  ScriptedNetwork net;
  AdsController* controller = nullptr;
  // The banner is hidden while the old network is still attached, so that network takes its own
  // banner down and the script starts without a banner request. The controller is used unchecked,
  // which needs the house network left on.
  ScriptedGame() {
    controller = AdsController::Instance();
    controller->HideBanner();
    controller->network = &net;
  }
  // Asks for the instance again instead of using the stored pointer, as the controller may be gone
  // by now.
  ~ScriptedGame() {
    if (auto* c = AdsController::Instance()) c->network = nullptr;
  }
};

// Two offers are on screen at once, so a reward sent to the wrong one would show up as x2 on the
// losing screen. The video is answered twice, rewarded twice, closed, then rewarded again; all of
// that must add up to one use.
TEST(Scripted, OnlyTheRewardedCallbackOfTheOffersOwnPendingRequestPaysAndOnlyOnce) {
  ScriptedGame g;
  g.ShowWin();
  g.lose().ad->reward = Of(NameCurrency::Gem, 5);
  g.lose().Show(Of(NameCurrency::Merge_Currency, 40), [](bool) {}, true);
  g.win().ad->ShowVideo();  // the win screen's button
  ASSERT_EQ(g.net.Count("rewarded"), 1);
  // The second offer is turned away while a video is out, not queued: no new request goes out and
  // it does not become pending.
  g.lose().ad->ShowVideo();  // another offer while the first's video is out
  EXPECT_EQ(g.net.Count("rewarded"), 1);
  EXPECT_FALSE(g.lose().ad->pending());

  g.net.Last("rewarded").done.onSuccess("v1");
  g.net.Last("rewarded").done.onSuccess("v1-again");  // a repeated answer shows nothing more
  ASSERT_EQ(g.net.shownVideos.size(), 1u);
  // A copy, so the callbacks can still be called after the controller has finished with the video.
  auto cb = g.net.shownVideos[0];
  cb.onRewarded();
  cb.onRewarded();
  EXPECT_TRUE(g.win().x2);
  EXPECT_FALSE(g.lose().x2) << "the other offer is never paid by this video";
  EXPECT_EQ(g.win().ad->CountShow(), 1);
  cb.onClosed(Korvel::system::Ads::CompletionState::Completed);
  cb.onRewarded();  // late, after the close
  EXPECT_EQ(g.win().ad->CountShow(), 1);
  EXPECT_EQ(g.lose().ad->CountShow(), 0);
  EXPECT_FALSE(g.controller->videoPending());
}

// The offer is pending when the text arrives, so a payment would be possible; a text claiming
// success must still not stand in for the network's callback.
TEST(Scripted, AResultTextFromOutsidePaysNothing) {
  ScriptedGame g;
  g.ShowWin();
  g.run.Tap(g.win().ad);
  g.controller->Result(R"({"done":true})");
  EXPECT_FALSE(g.win().x2);
  EXPECT_EQ(g.win().ad->CountShow(), 0);
}

TEST(Scripted, AFailedRequestLeavesTheOfferOfferedAndItsLateAnswerShowsNothing) {
  ScriptedGame g;
  g.ShowWin();
  g.run.Tap(g.win().ad);
  // Copied so that the same request can be answered twice: first with a failure, which ends it,
  // then with a success that comes too late.
  auto done = g.net.Last("rewarded").done;
  done.onFailure();
  EXPECT_FALSE(g.win().ad->pending());
  EXPECT_TRUE(g.win().ad->button->interactable);
  EXPECT_TRUE(g.win().ad->gameObject().activeSelf());
  done.onSuccess("late");
  EXPECT_TRUE(g.net.shownVideos.empty());
  g.run.Tap(g.win().ad);
  EXPECT_EQ(g.net.Count("rewarded"), 2) << "the offer can be pressed again";
}

// The counters are never reset, so each round must raise exactly one of them by one: (0,1,0), then
// (0,1,1), then (1,1,1).
TEST(Scripted, TheWrapperGetsExactlyOneOfItsCallbacks) {
  ScriptedGame g;
  int rewarded = 0, closed = 0, failed = 0;
  auto ask = [&] {
    Korvel::system::Ads::Ads_Video::ShowVideo("zone", [&] { ++rewarded; }, [&] { ++closed; }, [&] { ++failed; });
  };
  ask();
  g.net.Last("rewarded").done.onSuccess("w1");
  g.net.shownVideos.back().onClosed(Korvel::system::Ads::CompletionState::Skipped);
  EXPECT_EQ(std::tie(rewarded, closed, failed), std::make_tuple(0, 1, 0));
  ask();
  g.net.Last("rewarded").done.onFailure();
  EXPECT_EQ(std::tie(rewarded, closed, failed), std::make_tuple(0, 1, 1));
  ask();
  g.net.Last("rewarded").done.onSuccess("w3");
  g.net.shownVideos.back().onRewarded();
  // The close that follows a reward must not be reported as well, so closed stays at 1.
  g.net.shownVideos.back().onClosed(Korvel::system::Ads::CompletionState::Completed);
  EXPECT_EQ(std::tie(rewarded, closed, failed), std::make_tuple(1, 1, 1));
}

// Each wait is checked just before and just after its end: 4.8 s and 5.2 s for the first, 9.6 s
// and 10.2 s for the second.
TEST(Scripted, AFailedBannerIsAskedForAgainAfterAWaitThatDoubles) {
  ScriptedGame g;
  g.controller->ShowBanner();
  ASSERT_EQ(g.net.Count("banner"), 1);
  g.net.Last("banner").done.onFailure();
  g.run.Advance(4.8);
  EXPECT_EQ(g.net.Count("banner"), 1);
  g.run.Advance(0.4);
  ASSERT_EQ(g.net.Count("banner"), 2) << "asked again after 5 s";
  g.net.Last("banner").done.onFailure();
  g.run.Advance(9.6);
  EXPECT_EQ(g.net.Count("banner"), 2);
  g.run.Advance(0.6);
  ASSERT_EQ(g.net.Count("banner"), 3) << "then after 10 s";
  auto third = g.net.Last("banner").done;
  // Hiding cannot call back a request already sent, so the banner that still arrives has to be
  // destroyed, or it would be left loaded with no owner.
  g.controller->HideBanner();
  third.onSuccess("late-banner");
  EXPECT_TRUE(g.net.shownBanners.empty()) << "hidden while it loaded: never shown";
  EXPECT_EQ(g.net.destroyedBanners, std::vector<std::string>{"late-banner"});
  // Longer than the 20 s another doubling would give, so a retry timer left running after the hide
  // would be noticed.
  g.run.Advance(30);
  EXPECT_EQ(g.net.Count("banner"), 3);
}

// Follows three billboards, each leaving another way: n1 is shown and removed when ads go off, n2
// arrives after ads went off and is released unseen, n3 goes when the battle ends. Each one loaded
// must be destroyed exactly once.
TEST(Scripted, TheBillboardIsReleasedWhenAdsTurnOffAndALateAnswerIsReleasedUnseen) {
  ScriptedGame g;
  GameState::SetState(GameManagerState::Selecenemy_Merge);
  EXPECT_EQ(g.net.Count("native"), 0) << "the billboard belongs to the lane battle";
  GameState::SetState(GameManagerState::GamePlay);
  ASSERT_EQ(g.net.Count("native"), 1);
  g.net.Last("native").done.onSuccess("n1");
  EXPECT_EQ(g.net.shownNatives, std::vector<std::string>{"n1"});
  Give(NameCurrency::Ads, 1);
  EXPECT_EQ(g.net.destroyedNatives, std::vector<std::string>{"n1"});

  Take(NameCurrency::Ads, 1);
  ASSERT_EQ(g.net.Count("native"), 2) << "ads back on: asked for again";
  auto late = g.net.Last("native").done;
  Give(NameCurrency::Ads, 1);
  late.onSuccess("n2");
  EXPECT_EQ(g.net.shownNatives, std::vector<std::string>{"n1"});
  EXPECT_EQ(g.net.destroyedNatives, (std::vector<std::string>{"n1", "n2"}));

  Take(NameCurrency::Ads, 1);
  ASSERT_EQ(g.net.Count("native"), 3);
  g.net.Last("native").done.onSuccess("n3");
  GameState::SetState(GameManagerState::MainMenu);
  EXPECT_EQ(g.net.destroyedNatives, (std::vector<std::string>{"n1", "n2", "n3"})) << "it leaves with the battle";
}

// A value for numberofShow and the triggers among the first nine that must lead to a request; 0
// means none at all.
struct EveryCase {
  int numberofShow;
  std::vector<int> shownAt;  // triggers (1-based) that request an interstitial
};
void PrintTo(const EveryCase& c, std::ostream* os) { *os << "every " << c.numberofShow; }
class Interstitial : public ::testing::TestWithParam<EveryCase> {};

TEST_P(Interstitial, ShowsOnEveryNthTrigger) {
  ScriptedGame g;
  auto* inter = g.run.scene().FindObjectOfType<AdsBannerInterstitial>(true);
  ASSERT_NE(inter, nullptr);
  inter->numberofShow = GetParam().numberofShow;
  std::vector<int> shown;
  for (int t = 1; t <= 9; ++t) {
    // Comparing the count around each call ties a request to its own trigger. With numberofShow 2
    // the calls 2, 4, 6 and 8 raise it and the ninth does not.
    const int before = g.net.Count("interstitial");
    inter->Show();
    if (g.net.Count("interstitial") > before) shown.push_back(t);
  }
  EXPECT_EQ(shown, GetParam().shownAt);
}
INSTANTIATE_TEST_SUITE_P(Counts, Interstitial,
                         ::testing::Values(EveryCase{0, {}}, EveryCase{3, {3, 6, 9}}, EveryCase{2, {2, 4, 6, 8}}),
                         [](const auto& info) { return "every_" + std::to_string(info.param.numberofShow); });

// Here cash counts the triggers. Going from GamePlay_Merge to Game_Merge raises it to 1, while
// coming from Upgrade to the same state leaves it alone.
TEST(Scripted, AReturnFromABattleIsATriggerAndTheTutorialHoldsThemBack) {
  ScriptedGame g;
  auto* inter = g.run.scene().FindObjectOfType<AdsBannerInterstitial>(true);
  GameState::SetState(GameManagerState::GamePlay_Merge);
  GameState::SetState(GameManagerState::Game_Merge);
  EXPECT_EQ(inter->cash, 1);
  GameState::SetState(GameManagerState::Upgrade);
  GameState::SetState(GameManagerState::Game_Merge);
  EXPECT_EQ(inter->cash, 1) << "only a return from a battle counts";
  inter->showVideo = 99;  // a tutorial step the player has not reached
  // A trigger held back by the tutorial is not counted either, so held-back triggers do not pile
  // up and bring an interstitial early.
  inter->Show();
  EXPECT_EQ(inter->cash, 1);
}

TEST(HouseInterstitial, ShowsFullScreenAndClosesOnlyAfterItsWait) {
  OfferGame g;
  auto* inter = g.run.scene().FindObjectOfType<AdsBannerInterstitial>(true);
  // With 1 the very first trigger shows an interstitial, so one call is enough.
  inter->numberofShow = 1;
  inter->Show();
  g.run.Advance(0.6);
  auto& view = g.house()->interstitialView;
  ASSERT_TRUE(view.root->activeSelf());
  // Called directly, so the refusal must come from the network and not just from a hidden button.
  g.house()->CloseInterstitial();
  EXPECT_TRUE(view.root->activeSelf()) << "the close button waits";
  g.run.Advance(2);
  g.run.Tap(view.close_btn);
  EXPECT_FALSE(view.root->activeSelf());
}

}  // namespace
