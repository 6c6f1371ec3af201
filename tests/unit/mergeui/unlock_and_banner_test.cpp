// The feature lock with its remote rule, and the new-soldier banner.
#include <gtest/gtest.h>

#include "MergeUiKit.h"
#include "game/base/SceneUi.h"
#include "game/battle/Characater.h"
#include "game/economy/EnergySystem.h"
#include "game/merge/MergeUpgradePanel.h"
#include "game/merge/MergeNewShower.h"
#include "game/online/Analytics.h"
#include "game/presentation/LanguageKeys.h"

using namespace mergeui_test;
using Level = UnlockMerge::Level;
using Type = UnlockMerge::Type;

namespace {

// A stage rule opens at its stage within the first era, and a later era satisfies it whatever the
// stage: {0, 2} is short of stage 3, {0, 3} meets it, and {1, 0} passes on the era alone. A
// time-line rule looks at the era only, so stage 9 of era 0 still stays closed.
TEST(UnlockRule, StageAndTimeLineRules) {
  struct Case {
    Level rule;
    UnlockMerge::Progress at;
    bool open;
  };
  const Level stage3{0, Type::Stage, 3};
  const Level era1{0, Type::TimeLine, 1};
  const Case cases[] = {
      {stage3, {0, 2}, false}, {stage3, {0, 3}, true}, {stage3, {0, 7}, true}, {stage3, {1, 0}, true},
      {stage3, {2, 1}, true},  {era1, {0, 9}, false},  {era1, {1, 0}, true},   {era1, {3, 2}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.rule.type) << " era " << c.at.era << " stage "
                                    << c.at.stage);
    EXPECT_EQ(c.rule.Allow(c.at), c.open);
  }
}

// Fixture for one lock on a fresh button. The tests change progress and then call Init() to have
// the lock judge it again.
struct Unlock : ::testing::Test {
  ScreensRun run;
  RecordingAnalytics analytics;
  engine::ui::Button* feature = nullptr;
  UnlockMerge* lock = nullptr;
  UnlockMerge::Progress progress{0, 0};

  Unlock() { Analytics::SetInstance(&analytics); }
  // The destructor body runs before the members are destroyed, so the global pointer is cleared
  // while the recorder still exists.
  ~Unlock() override { Analytics::SetInstance(nullptr); }

  // A feature button with an icon, locked by stage 3 (rule 0) or the second era (rule 1).
  void Attach() {
    auto b = SceneUi::Get().builder(run.scene());
    feature = b.Button(SceneUi::Get().screens, "", engine::ui::Place::Pixels({100, 700, 200, 200}), {}, "feature_btn");
    b.Image(feature, engine::ui::Place::Fill(20), {}, engine::Color::White(), "Icon");
    // The position in this list is the rule number that "MergeOpen" selects, so the order matters
    // to the remote tests.
    lock = AttachUnlockMerge(run.scene(), *feature,
                             {{static_cast<int>(SpecialData::Language::Default::Unlock_Stage_03), Type::Stage, 3},
                              {static_cast<int>(SpecialData::Language::Default::Timeline_2), Type::TimeLine, 1}});
    // Set before the first frame, because the lock's start already asks for progress. The lambda
    // reads the fixture's field, so later assignments need no new attachment.
    lock->progress = [this] { return progress; };
    run.Frames(1);  // its start
  }
  // Closed() and Opened() are not opposites: each wants the button, the lock object and the icon
  // to agree, so a half-updated lock fails both.
  bool Closed() { return !feature->interactable && lock->lockObj->activeSelf() && !lock->icon->enabled(); }
  bool Opened() { return feature->interactable && !lock->lockObj->activeSelf() && lock->icon->enabled(); }
};

TEST_F(Unlock, WithoutARemoteRuleTheFirstRuleDecides) {
  progress = {0, 2};
  Attach();
  EXPECT_TRUE(Closed());
  EXPECT_EQ(lock->txt->text, MergeScreens::DefaultText(static_cast<int>(SpecialData::Language::Default::Unlock_Stage_03)));
  progress = {0, 3};
  lock->Init();
  EXPECT_TRUE(Opened());
}

// Progress {0, 5} passes rule 0 (5 is at least 3) but fails rule 1, which needs era 1. The switch
// of rules therefore shows as an open feature closing.
TEST_F(Unlock, TheRemoteRuleIsStoredAndApplied) {
  progress = {0, 5};  // past stage 3, still in the first era
  Attach();
  ASSERT_TRUE(Opened());
  analytics.SetRemoteConfig("MergeOpen", "1");
  analytics.PublishRemoteConfigs();
  EXPECT_EQ(run.prefs().GetInt("MergeOpen", 0), 1);
  // No Init() in between: publishing the remote values makes the lock judge again by itself.
  EXPECT_TRUE(Closed());
  progress = {1, 0};
  lock->Init();
  EXPECT_TRUE(Opened());
  // Once stored, later remote values change nothing.
  analytics.SetRemoteConfig("MergeOpen", "0");
  analytics.PublishRemoteConfigs();
  // Era 1 satisfies both rules, so only the stored number can show that the second value was
  // ignored.
  EXPECT_EQ(run.prefs().GetInt("MergeOpen", 0), 1);
}

// The values are a non-number, an index past the two rules, a negative one and a fraction.
// Progress {0, 3} opens under rule 0 alone, so a wrongly chosen rule 1 would show as closed.
TEST_F(Unlock, ARemoteValueThatIsNoRuleKeepsTheFirst) {
  for (const char* bad : {"x", "7", "-1", "1.5"}) {
    SCOPED_TRACE(bad);
    run.prefs().SetInt("MergeOpen", 0);
    analytics.SetRemoteConfig("MergeOpen", bad);
    progress = {0, 3};
    Attach();
    analytics.PublishRemoteConfigs();
    // The fallback of -5 tells a stored 0 from a missing key.
    EXPECT_EQ(run.prefs().GetInt("MergeOpen", -5), 0);
    EXPECT_TRUE(Opened());
  }
}

TEST_F(Unlock, AnOpenedFeatureShowsItsNewMarkUntilThePlayerOpensIt) {
  progress = {0, 4};
  Attach();
  ASSERT_TRUE(Opened());
  EXPECT_TRUE(lock->notifaction->activeSelf());
  // Open() without an argument reads whether the player has opened the feature; Open(false)
  // further down clears that again.
  EXPECT_FALSE(lock->Open());
  ASSERT_TRUE(feature->Press());
  EXPECT_FALSE(lock->notifaction->activeSelf());
  EXPECT_TRUE(lock->Open());
  // Judging again must not bring back a mark the player has already dismissed.
  lock->Init();
  EXPECT_FALSE(lock->notifaction->activeSelf());
  // A closed feature never shows the mark.
  lock->Open(false);
  progress = {0, 0};
  lock->Init();
  EXPECT_FALSE(lock->notifaction->activeSelf());
}

TEST(NewSoldierBanner, ShowsTheSoldierAndATapTakesItAway) {
  ScreensRun run;
  auto* shower = run.scene().FindObjectOfType<MergeNewShower>(true);
  ASSERT_NE(shower, nullptr);
  auto* banner = &shower->Click_btn->gameObject();
  run.Frames(2);
  EXPECT_FALSE(banner->activeSelf());
  const Characater* unit = run.m().FindChar("Range_2")->character;
  ASSERT_NE(unit, nullptr);
  shower->Show(*unit);
  run.Frames(3);
  EXPECT_TRUE(banner->activeInHierarchy());
  EXPECT_EQ(shower->title_txt->text, MergeScreens::SoldierName("Range_2"));
  EXPECT_NE(shower->title_txt->text, "Range_2");  // the Persian name
  EXPECT_TRUE(shower->icon_img->sprite.valid());
  ASSERT_TRUE(run.TapThrough(shower->Click_btn));
  run.Frames(2);
  EXPECT_FALSE(banner->activeSelf());
}

}  // namespace

namespace {

// The banner of a first soldier, shown the way a purchase shows it.
struct ModalBanner : ::testing::Test {
  ScreensRun run;
  MergeNewShower* shower = nullptr;
  // Buys the first soldier through the real button, so the banner appears by the game's own path.
  // The energy exceeds the start fee on purpose: a tap leaking through to play would then really
  // start a fight instead of failing for lack of fuel.
  void SetUp() override {
    shower = run.scene().FindObjectOfType<MergeNewShower>(true);
    ASSERT_NE(shower, nullptr);
    run.Set(NameCurrency::Merge_Currency, 1000);
    run.SetEnergy(run.m().startFee + 3);
    ASSERT_TRUE(run.TapThrough(run.panel().make_btn));
    run.Frames(20);
    ASSERT_TRUE(shower->Shown());
    ASSERT_TRUE(shower->Click_btn->gameObject().activeInHierarchy());
  }
};

TEST_F(ModalBanner, NothingBehindItAnswersAndTheTapOnlyClosesIt) {
  // Each button of the board under the banner: the tap closes the banner and does nothing else.
  struct Case {
    engine::ui::Button* MergePanel::*button;
    const char* name;
  };
  const Case cases[] = {{&MergePanel::play_btn, "play"}, {&MergePanel::make_btn, "make"}, {&MergePanel::upgrade_btn, "upgrade"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first pass uses the banner from SetUp. Its tap closes it, so later passes show it
    // directly; another purchase would break the count of 1 checked below.
    if (!shower->Shown()) {
      shower->Show(*run.m().friend_.characaters.front());
      run.Frames(20);
    }
    const BigDouble coins = run.Amount(NameCurrency::Merge_Currency);
    const int fuel = GameManager::energySystem->nowHp();
    ASSERT_TRUE(run.TapThrough(run.panel().*c.button));
    run.Frames(12);
    EXPECT_FALSE(shower->Shown());
    EXPECT_FALSE(shower->Click_btn->gameObject().activeInHierarchy());
    EXPECT_EQ(run.Amount(NameCurrency::Merge_Currency), coins);
    EXPECT_EQ(GameManager::energySystem->nowHp(), fuel);
    EXPECT_EQ(run.m().friend_.count, 1);
    EXPECT_FALSE(run.m().matchFinding);
    EXPECT_FALSE(run.panel().upgradePanel->root->activeSelf());
    EXPECT_EQ(GameManager::state, GameManagerState::Game_Merge);
  }
}

TEST_F(ModalBanner, LeavingTheBoardClosesItSoItNeverReachesTheFightOrItsResult) {
  for (auto state : {GameManagerState::Selecenemy_Merge, GameManagerState::GamePlay_Merge, GameManagerState::Card,
                     GameManagerState::Upgrade, GameManagerState::LeaderBord}) {
    SCOPED_TRACE(StateName(state));
    // The previous pass ended in another state, so each pass returns to the board before showing
    // the banner.
    GameManager::SetState(GameManagerState::Game_Merge);
    shower->Show(*run.m().friend_.characaters.front());
    run.Frames(20);
    ASSERT_TRUE(shower->Shown());
    GameManager::SetState(state);
    run.Frames(12);
    EXPECT_FALSE(shower->Shown());
    EXPECT_FALSE(shower->Click_btn->gameObject().activeInHierarchy());
    EXPECT_FALSE(shower->modal->activeInHierarchy());
  }
}

}  // namespace
