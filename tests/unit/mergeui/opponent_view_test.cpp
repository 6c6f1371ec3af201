// The opponent view: both columns from the arena's opponent, the loading indicator while the
// league is asked, switching for its price, going back, and the battle view's kill counter.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "MergeUiKit.h"
#include "engine/core/Log.h"
#include "engine/text/Utf8.h"
#include "game/base/SceneUi.h"
#include "game/battle/Win.h"
#include "game/merge/LevelEnemyEditor.h"

using namespace mergeui_test;
using json = nlohmann::ordered_json;

namespace {

// Another player as the league and the cloud save would give them; answers can be held back.
class FakeLeague : public MergeHooks::IOpponentSource {
public:
  // Left empty, the league has nobody to offer and the arena falls back to a generated opponent.
  std::optional<LeagueUser> user;
  // Looked up by document key alone; the player id passed to FindData is ignored.
  std::map<std::string, json> documents;
  // Setting this back to false does not send answers that are already waiting; those still need
  // Release.
  bool hold = false;
  // Counts requests for a player, not for documents, so one search adds one.
  int asked = 0;

  // The answer is fixed when the question is asked: user is copied into the callback, so changing
  // it later does not alter a held answer. The callback resolves a copy of r, which has to share
  // its state with the returned one for a late answer to reach the caller.
  engine::AsyncResult<std::optional<LeagueUser>> GetRandomUser(const std::string&) override {
    ++asked;
    engine::AsyncResult<std::optional<LeagueUser>> r;
    Answer([r, u = user]() mutable { r.Resolve(u); });
    return r;
  }
  // A key without a document resolves to an empty optional, so the caller still gets an answer and
  // its search can go on.
  engine::AsyncResult<std::optional<json>> FindData(const std::string&, const std::string& key) override {
    engine::AsyncResult<std::optional<json>> r;
    std::optional<json> v;
    if (auto it = documents.find(key); it != documents.end()) v = it->second;
    Answer([r, v]() mutable { r.Resolve(v); });
    return r;
  }
  // The waiting list is moved out before anything runs, because an answer can make the arena ask
  // its next question, which would append to the list during the loop. Such a new question waits
  // for the next Release.
  void Release() {
    auto now = std::move(held_);
    held_.clear();
    for (auto& f : now) f();
  }

private:
  // With hold off the callback runs at once, so the caller receives a result that is already
  // resolved.
  void Answer(std::function<void()> f) {
    if (hold)
      held_.push_back(std::move(f));
    else
      f();
  }
  std::vector<std::function<void()>> held_;
};

// Counts characters as the name limit does; size() would count bytes, and a Persian letter takes
// two in UTF-8.
size_t CodePoints(const std::string& s) { return engine::text::DecodeUtf8(s).codepoints.size(); }

// Puts the fake league in place after the game has booted and gives the player energy, gems, 140
// cups and two soldiers, the figures that the friend column and the way back are checked against.
struct OpponentView : ::testing::Test {
  ScreensRun run;
  FakeLeague league;
  OpponentView() {
    MergeHooks::SetOpponentSource(&league);
    run.SetEnergy(30);
    run.Set(NameCurrency::Gem, 20);
    run.Set(NameCurrency::Cup, 140);
    run.Place("Melee_1", {-2, 1});
    run.Place("Range_1", {-3, -1});
    // Place goes past the make button, which saves its purchases, so this army is saved
    // explicitly.
    run.m().Save();
  }
  // The hook holds a plain pointer to league, so it is cleared here, before the members are
  // destroyed.
  ~OpponentView() override { MergeHooks::SetOpponentSource(nullptr); }
  MergeManager& m() { return run.m(); }
  MergePanel& p() { return run.panel(); }
  // The league row says 300 and the profile 275. The column test expects 275, which shows that the
  // profile's cups are the ones displayed. The three soldiers give the enemy count.
  void OtherPlayer(const std::string& name) {
    league.user = LeagueUser{"user-9", name, 300, 4};
    league.documents["Merge_01"] = json::array({{{"name", "Heavy_1"}, {"x", -2.0}, {"y", 0.5}},
                                                {{"name", "Melee_2"}, {"x", -3.0}, {"y", -1.0}},
                                                {{"name", "Melee_2"}, {"x", -1.5}, {"y", 2.0}}});
    league.documents["Profile"] = {{"username", name}, {"cup", 275}, {"hp", 1.5}, {"damage", 2.25}};
  }
  void Search() {
    // An attack needs a soldier of one's own.
    if (run.m().friend_.count == 0) run.Place("Melee_1", {-2, 0});
    // A failed ASSERT leaves this helper but not the calling test. The league answers immediately
    // unless hold is set, so the few frames here are enough to open the opponent view.
    ASSERT_TRUE(run.Tap(p().play_btn));
    run.Frames(2);
  }
};

TEST_F(OpponentView, ShowsBothColumnsFromTheArenasOpponent) {
  OtherPlayer("Sara");
  Search();
  ASSERT_TRUE(p().fincMactchObj->activeInHierarchy());
  EXPECT_FALSE(p().root->activeSelf());
  EXPECT_FALSE(SceneUi::Get().Find("footer")->gameObject().activeSelf());
  EXPECT_EQ(p().nameEnemy_txt->text, "Sara");
  EXPECT_EQ(p().cupEnemy_txt->text, "275");
  EXPECT_EQ(p().countEnemy_txt->text, "3");
  // Health and damage are shown with two decimals, so 1.5 becomes 1.50.
  EXPECT_EQ(p().hpEnemy_txt->text, "1.50");
  EXPECT_EQ(p().damageEnemy_txt->text, "2.25");
  EXPECT_EQ(p().nameFriend_txt->text, "خودم");
  EXPECT_EQ(p().cupFriend_txt->text, "140");
  EXPECT_EQ(p().countFriend_txt->text, "2");
  EXPECT_EQ(p().hpFriend_txt->text, m().friendTexts.hp);
  EXPECT_EQ(p().damageFriend_txt->text, m().friendTexts.damage);
  EXPECT_EQ(m().enemy.count, 3);
}

TEST_F(OpponentView, AGeneratedOpponentFillsTheSameColumns) {
  // OtherPlayer was not called, so the league answers with nobody and the arena has to make up the
  // opponent.
  Search();
  ASSERT_EQ(m().opponentSource, "generated");
  EXPECT_EQ(p().cupEnemy_txt->text, std::to_string(m().level->cup));
  EXPECT_EQ(p().countEnemy_txt->text, std::to_string(m().level->count));
  EXPECT_EQ(p().hpEnemy_txt->text, merge_save::FormatN2(m().level->hp));
  EXPECT_FALSE(p().nameEnemy_txt->text.empty());
}

TEST_F(OpponentView, NamesArePlainTextCutToOneLine) {
  struct Case {
    std::string given, shown;
  };
  // The second name is cut after 16 characters, which take 30 bytes, so a cut by bytes would give
  // a different result. In the first, the tags stay as visible text instead of turning the name
  // bold.
  const Case cases[] = {
      {"\u202eevil\u202c<b>Bob</b>\n", "evil<b>Bob</b>"},  // direction overrides and line breaks go
      {"شهریار_قهرمان_بزرگ_سرزمین_ایران", "شهریار_قهرمان_بز"},
      {std::string(300, 'W'), std::string(MergePanel::kShownNameLength, 'W')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    OtherPlayer(c.given);
    Search();
    EXPECT_EQ(p().nameEnemy_txt->text, c.shown);
    EXPECT_LE(CodePoints(p().nameEnemy_txt->text), MergePanel::kShownNameLength);
    // Returns to the board, where the next round presses play again.
    ASSERT_TRUE(run.Tap(p().back_btn));
  }
}

TEST_F(OpponentView, LoadingIndicatorCoversTheSearchAndLocksFightAndSwitch) {
  OtherPlayer("Sara");
  // Set before the tap, because a question asked while hold is off is answered on the spot and the
  // indicator could not be observed.
  league.hold = true;
  auto answerAll = [&] {
    // The league, then the army, then the profile: each answer lets the search ask the next.
    for (int i = 0; i < 3; ++i) {
      league.Release();
      run.Frames(2);
    }
  };
  ASSERT_TRUE(run.Tap(p().play_btn));
  // The first search runs over the board: the indicator shows there.
  EXPECT_TRUE(p().loading_obj->activeInHierarchy());
  EXPECT_TRUE(p().root->activeSelf());
  EXPECT_FALSE(p().fincMactchObj->activeSelf());
  answerAll();
  ASSERT_TRUE(p().fincMactchObj->activeSelf());
  EXPECT_FALSE(p().loading_obj->activeSelf());

  // A switch keeps the opponent view open under the indicator.
  ASSERT_TRUE(run.Tap(p().change_enemy_btn));
  EXPECT_TRUE(p().loading_obj->activeInHierarchy());
  EXPECT_TRUE(p().Loading());
  // Press addresses the button itself, with no touch on the screen. The refusal therefore comes
  // from the button's lock and not from the indicator lying on top of it.
  EXPECT_FALSE(p().startFigth_btn->Press());
  EXPECT_FALSE(p().change_enemy_btn->Press());
  EXPECT_FALSE(GameManager::playing);
  answerAll();
  EXPECT_FALSE(p().loading_obj->activeSelf());
  // The same press is accepted once the search has ended, and the fight starts.
  EXPECT_TRUE(p().startFigth_btn->Press());
  EXPECT_TRUE(GameManager::playing);
}

TEST_F(OpponentView, SwitchSpendsItsPriceAndSearchesAgain) {
  Search();
  // Price, gems and search count are read before the tap, since the new search may bring another
  // level with another price.
  const BigDouble price = m().level->priceChangeEnemy.count;
  EXPECT_EQ(p().priceChangeEnemy->count_Txt->text, price.FormatCash());
  const BigDouble gems = run.Amount(NameCurrency::Gem);
  const int searches = league.asked;
  ASSERT_TRUE(run.Tap(p().change_enemy_btn));
  run.Frames(2);
  EXPECT_EQ(run.Amount(NameCurrency::Gem), gems - price);
  // The league is asked again even though it had nobody the first time.
  EXPECT_EQ(league.asked, searches + 1);
  EXPECT_TRUE(p().fincMactchObj->activeSelf());
  EXPECT_TRUE(m().matchFinding);
}

TEST_F(OpponentView, SwitchWithoutEnoughGemsSpendsNothingAndKeepsTheOpponent) {
  Search();
  // One gem has to be less than the price of a switch for this test to reach the refusal.
  run.Set(NameCurrency::Gem, 1);
  const int searches = league.asked;
  const std::string cups = p().cupEnemy_txt->text;
  engine::log::Capture log;
  ASSERT_TRUE(run.Tap(p().change_enemy_btn));
  EXPECT_EQ(run.Amount(NameCurrency::Gem), BigDouble(1));
  // An unchanged count shows that the refusal comes before any search, so the opponent on screen
  // is still the one to fight.
  EXPECT_EQ(league.asked, searches);
  EXPECT_EQ(p().cupEnemy_txt->text, cups);
  EXPECT_TRUE(log.Contains("الماس کافی نداری!"));
}

TEST_F(OpponentView, BackReturnsToTheBoardView) {
  Search();
  ASSERT_TRUE(run.Tap(p().back_btn));
  EXPECT_TRUE(p().root->activeInHierarchy());
  EXPECT_FALSE(p().fincMactchObj->activeSelf());
  EXPECT_TRUE(SceneUi::Get().Find("footer")->gameObject().activeSelf());
  EXPECT_FALSE(m().matchFinding);
  // Going back removes the opponent's army and leaves the player's own two soldiers standing.
  EXPECT_EQ(m().enemy.count, 0);
  EXPECT_EQ(m().friend_.count, 2);
}

TEST_F(OpponentView, TheFirstSoldierAndTheFirstAttackWalkTheTutorial) {
  run.Set(NameCurrency::Merge_Currency, 100);
  run.SetTutorialStep(2);  // Make_First_Soldier
  ASSERT_TRUE(run.Tap(p().make_btn));
  EXPECT_EQ(run.TutorialStep(), 3);  // First_Attack
  ASSERT_TRUE(run.Tap(p().play_btn));
  run.Frames(2);
  ASSERT_TRUE(p().fincMactchObj->activeSelf());
  // One press moves two steps: the league answers at once, so step 4 has already passed when the
  // test looks.
  EXPECT_EQ(run.TutorialStep(), 5);  // through Wait_Attack to Submit_first_Attack
  ASSERT_TRUE(run.Tap(p().startFigth_btn));
  EXPECT_EQ(run.TutorialStep(), 6);  // Wait_Merge
}

TEST_F(OpponentView, ButtonsOfLaterStepsWaitForTheTutorial) {
  run.SetTutorialStep(2);
  EXPECT_TRUE(p().make_btn->Press());
  // One step earlier the same button refuses, so the lock follows the current step and not what
  // was unlocked before.
  run.SetTutorialStep(1);
  EXPECT_FALSE(p().make_btn->Press());
  EXPECT_FALSE(p().play_btn->Press());
  EXPECT_FALSE(m().matchFinding);
}

TEST_F(OpponentView, BattleViewCounterFollowsTheKillRewards) {
  Search();
  ASSERT_TRUE(run.Tap(p().startFigth_btn));
  ASSERT_TRUE(GameManager::playing);
  EXPECT_TRUE(p().reward_obj->activeInHierarchy());
  EXPECT_FALSE(p().root->activeSelf());
  EXPECT_FALSE(p().fincMactchObj->activeSelf());
  EXPECT_EQ(p().reward_txt->text, "0");
  // Each kill reward counts when its icon lands on the counter.
  for (int i = 0; i < 3; ++i) m().AddReward(BigDouble(1), {2, 0});
  // A single frame is too short for an icon to arrive, so neither the total nor the text may have
  // moved yet.
  run.Frames(1);
  EXPECT_EQ(m().totalReward, BigDouble(0));
  EXPECT_EQ(p().reward_txt->text, "0");
  // Three seconds of frames, enough for all three icons to land and bring the total to 3.
  run.Frames(3 * 60);
  EXPECT_EQ(m().totalReward, BigDouble(3));
  EXPECT_EQ(p().reward_txt->text, m().totalReward.ToString());
  // Kill rewards fly to the counter.
  EXPECT_EQ(MergeHooks::MoneyCounterPosition(m()), MergePanel::WorldPointOf(p().reward_txt));
}

TEST_F(OpponentView, ABattleEndsOnTheWinScreenAndItsButtonClaimsBackToTheBoard) {
  Search();
  ASSERT_TRUE(run.Tap(p().startFigth_btn));
  // The win is declared directly, so the test does not depend on how a fight would turn out.
  m().WinGame();
  // The result screen waits for resultDelay; the extra 0.2 seconds add about twelve frames of
  // margin.
  run.Advance(m().resultDelay + 0.2);
  auto* win = run.scene().FindObjectOfType<Win>(true);
  ASSERT_NE(win, nullptr);
  ASSERT_TRUE(win->root->activeSelf());
  // An empty list would let the loop below pass without comparing anything, and the size check
  // after it keeps the shared index valid for both lists.
  ASSERT_FALSE(win->rewardValue.empty());
  ASSERT_EQ(win->rewardValue.size(), m().cashReward.size());
  for (size_t i = 0; i < win->rewardValue.size(); ++i) {
    EXPECT_EQ(win->rewardValue[i].type, m().cashReward[i].type);
    EXPECT_EQ(win->rewardValue[i].count, m().cashReward[i].count);
  }
  // Read after the win but before the claim, so the increase checked at the end has to come from
  // pressing the button.
  const BigDouble cups = run.Amount(NameCurrency::Cup);
  ASSERT_TRUE(run.Tap(win->mainMenu_btn));
  run.Advance(8);  // the rewards fly to their counters
  EXPECT_FALSE(win->root->activeSelf());
  EXPECT_EQ(GameManager::state, GameManagerState::Game_Merge);
  EXPECT_TRUE(p().root->activeInHierarchy());
  EXPECT_FALSE(p().reward_obj->activeSelf());
  EXPECT_GT(run.Amount(NameCurrency::Cup), cups);
  EXPECT_TRUE(m().manageSodier);
}

}  // namespace
