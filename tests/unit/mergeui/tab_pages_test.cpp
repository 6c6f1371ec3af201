// What each tab of the bar opens in the whole game: a page that works and has a way back, a title
// that follows the page, and an arena that takes no touches while another page covers it.
#include <gtest/gtest.h>

#include "MergeUiKit.h"
#include "game/cards/CardController.h"
#include "game/economy/EnergySystem.h"
#include "game/merge/MergeUpgradePanel.h"
#include "game/merge/UnlockMerge.h"
#include "game/presentation/DefaultTexts.h"
#include "game/league/LeaderBord.h"
#include "game/league/LeaderBordPanel.h"
#include "game/shell/GameManager.h"
#include "game/shell/LaneMenuPanel.h"
#include "game/shell/MainMenu.h"
#include "game/base/SceneUi.h"

using namespace mergeui_test;
using Default = SpecialData::Language::Default;

namespace {

struct TabPages : ::testing::Test {
  ScreensRun run;
  // A player far enough in the eras for the rank tab to be open.
  TabPages() {
    // A player with a name: the league screen opens without first asking for one.
    if (auto* lb = LeaderBord::Instance()) lb->saveUsername("Arash");
    if (auto* lock = menu().merge_btn->GetComponent<UnlockMerge>()) {
      lock->progress = [] { return UnlockMerge::Progress{99, 99}; };
      lock->Init();
    }
  }
  MainMenu& menu() { return *GameManager::mainMenu; }
  engine::GameObject* league() {
    auto* lb = LeaderBord::Instance();
    return lb && lb->panel ? lb->panel->root : nullptr;
  }
  CardController* cards() { return run.scene().FindObjectOfType<CardController>(true); }
  std::string title() { return menu().title_txt->text; }
  // An army and the fuel for a fight, so that a reached play button would start one.
  void ReadyToAttack() {
    run.Place("Melee_1", {-2, 0});
    run.CloseBanner();
    run.SetEnergy(run.m().startFee + 3);
  }
};

TEST_F(TabPages, EachTabShowsItsOwnPageAndTitleAndTheArenaTabComesBack) {
  ASSERT_NE(league(), nullptr);
  ASSERT_NE(cards(), nullptr);
  struct Case {
    engine::ui::Button* MainMenu::*tab;
    Default title;
    bool cardsShown, leagueShown, upgradeShown;
  };
  const Case cases[] = {
      {&MainMenu::card_btn, Default::Cards, true, false, false},
      {&MainMenu::merge_btn, Default::LeaderBord, false, true, false},
      {&MainMenu::upgrade_btn, Default::Upgrades, false, false, true},
  };
  // Every order matters: a page left behind by the previous tab is the fault.
  for (const auto& from : cases)
    for (const auto& to : cases) {
      SCOPED_TRACE(DefaultText(from.title) + " -> " + DefaultText(to.title));
      ASSERT_TRUE(run.Tap(menu().*from.tab));
      ASSERT_TRUE(run.Tap(menu().*to.tab));
      // The league screen titles the header with the player's league.
      if (to.leagueShown) {
        EXPECT_NE(title(), DefaultText(from.title));
      } else {
        EXPECT_EQ(title(), DefaultText(to.title));
      }
      EXPECT_EQ(cards()->root->activeInHierarchy(), to.cardsShown);
      EXPECT_EQ(league()->activeInHierarchy(), to.leagueShown);
      EXPECT_EQ(run.panel().upgradePanel->root->activeInHierarchy(), to.upgradeShown);
      // Back on the arena: its title, its board, nothing of the other page.
      ASSERT_TRUE(run.Tap(menu().mainMenu_btn));
      EXPECT_EQ(title(), DefaultText(Default::Battle));
      EXPECT_TRUE(run.panel().root->activeInHierarchy());
      EXPECT_FALSE(cards()->root->activeInHierarchy());
      EXPECT_FALSE(league()->activeInHierarchy());
    }
}

TEST_F(TabPages, TheRankTabsLeagueScreenCoversTheArenaAndTheArenaTabLeadsBack) {
  ReadyToAttack();
  ASSERT_TRUE(run.Tap(menu().merge_btn));
  run.Frames(5);
  ASSERT_TRUE(league()->activeInHierarchy());
  // The arena's play button lies under the screen: a finger there starts nothing and pays nothing.
  const int fuel = GameManager::energySystem->nowHp();
  ASSERT_TRUE(run.TapThrough(run.panel().play_btn));
  run.Frames(5);
  EXPECT_FALSE(run.m().matchFinding);
  EXPECT_EQ(GameManager::energySystem->nowHp(), fuel);

  ASSERT_TRUE(run.Tap(menu().mainMenu_btn));
  EXPECT_EQ(GameManager::state, GameManagerState::Game_Merge);
  EXPECT_FALSE(league()->activeInHierarchy());
  EXPECT_EQ(title(), DefaultText(Default::Battle));
  EXPECT_FALSE(menu().mainMenu_btn->interactable);  // the arena's tab is the chosen one again
  // And the arena answers again.
  ASSERT_TRUE(run.Tap(run.panel().play_btn));
  EXPECT_TRUE(run.m().matchFinding);
}

TEST_F(TabPages, ClosingTheUpgradePageOfItsTabReturnsToTheArena) {
  ASSERT_TRUE(run.Tap(menu().upgrade_btn));
  ASSERT_EQ(GameManager::state, GameManagerState::Upgrade);
  ASSERT_TRUE(run.Tap(run.panel().upgradePanel->close_btn));
  EXPECT_EQ(GameManager::state, GameManagerState::Game_Merge);
  EXPECT_FALSE(run.panel().upgradePanel->root->activeInHierarchy());
  EXPECT_TRUE(run.panel().root->activeInHierarchy());
  EXPECT_EQ(title(), DefaultText(Default::Battle));
  EXPECT_FALSE(menu().mainMenu_btn->interactable);
}

}  // namespace

namespace {

TEST_F(TabPages, TheArenasOwnButtonsAndCaptionsStandClearOfEachOther) {
  // The way into the lane shows on the arena once it is open; here it is shown as it would be.
  auto* lane = run.scene().FindObjectOfType<LaneMenuPanel>(true);
  ASSERT_NE(lane, nullptr);
  lane->campaign_btn->gameObject().SetActive(true);
  run.Frames(1);
  std::vector<std::pair<std::string, engine::Rect>> shown;
  auto add = [&shown](const std::string& name, engine::Transform* t) {
    ASSERT_NE(t, nullptr) << name;
    if (t->gameObject().activeInHierarchy())
      shown.emplace_back(name, t->gameObject().GetComponent<engine::ui::RectTransform>()->GetScreenRect());
  };
  // The buttons and the capacity gauge (the captions under the round buttons are boxes wider than
  // their words, reaching under the neighbours by design).
  for (const char* n : {"spiner_btn", "missions_btn", "achievements_btn", "campaign_btn", "capecity"})
    add(n, SceneUi::Get().Find(n));
  add("capacity caption", &run.panel().title_txt->transform());
  ASSERT_EQ(shown.size(), 6u);
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      const auto& a = shown[i].second;
      const auto& b = shown[j].second;
      const bool overlap = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
      EXPECT_FALSE(overlap) << shown[i].first << " over " << shown[j].first;
    }
}

}  // namespace
