#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "engine/core/Log.h"
#include "game/merge/UnlockMerge.h"
#include "game/shell/GameManager.h"
#include "game/shell/MainMenu.h"
#include "game/shell/SettingPage.h"

using State = GameManager::State;
using engine::ui::Button;

namespace {

class Probe : public StateBase {
public:
  std::vector<State> seen;
  void UpdateAction(State s) override { seen.push_back(s); }
};

struct MenuBarsTest : ::testing::Test {
  TempDir dir;
  MenuGame run{dir.path()};
  MainMenu& menu() { return *GameManager::mainMenu; }
  std::vector<Button*> tabs() { return {menu().mainMenu_btn, menu().upgrade_btn, menu().card_btn, menu().merge_btn}; }
  void ExpectOnlyDisabled(const Button* selected) {
    for (auto* b : tabs()) EXPECT_EQ(b->interactable, b != selected) << b->name();
  }
  // The league tab opens as the player comes on in the eras (remote_config_test.cpp); these tests
  // are about the tabs of a player past that point.
  void PastTheLeagueLock() {
    auto* lock = menu().merge_btn->GetComponent<UnlockMerge>();
    ASSERT_NE(lock, nullptr);
    lock->progress = [] { return UnlockMerge::Progress{1, 0}; };
    lock->Init();
    ASSERT_TRUE(lock->allowed());
  }
  void SetUp() override { PastTheLeagueLock(); }
};

TEST_F(MenuBarsTest, StartUpBroadcastsGame_MergeTwiceAndLandsOnTheArenaTab) {
  engine::log::Capture cap;
  run.Restart();
  // Once from the menu's initialisation inside the manager's creation, once at the manager's start.
  EXPECT_EQ(cap.Count("state _ Game_Merge"), 2u);
  ASSERT_NE(GameManager::mainMenu, nullptr);
  PastTheLeagueLock();
  EXPECT_EQ(GameManager::state, State::Game_Merge);
  ExpectOnlyDisabled(menu().mainMenu_btn);
  EXPECT_TRUE(menu().header->activeInHierarchy());
  EXPECT_TRUE(menu().footer->activeInHierarchy());
  // The lane battle's start is not offered on the landing screen.
  EXPECT_FALSE(menu().main->activeInHierarchy());
}

TEST_F(MenuBarsTest, EachTabSetsItsStateAndIsTheOnlyDisabledTab) {
  struct Case {
    Button* MainMenu::*button;
    State state;
  };
  const Case cases[] = {
      {&MainMenu::upgrade_btn, State::Upgrade},
      {&MainMenu::card_btn, State::Card},
      {&MainMenu::merge_btn, State::LeaderBord},
      {&MainMenu::mainMenu_btn, State::Game_Merge},
  };
  for (const auto& c : cases) {
    Button* b = menu().*c.button;
    SCOPED_TRACE(b->name());
    run.Tap(b);
    EXPECT_EQ(GameManager::state, c.state);
    ExpectOnlyDisabled(b);
    // Drawn as chosen: the selected look, not the greyed-out disabled tint.
    auto* img = b->GetComponent<engine::ui::Image>();
    EXPECT_EQ(img->sprite.name, menu().tabSelectedSprite.name);
    EXPECT_EQ(img->stateTint, engine::Color::White());
    for (auto* other : tabs())
      if (other != b) {
        EXPECT_EQ(other->GetComponent<engine::ui::Image>()->sprite.name, menu().tabSprite.name);
      }
  }
}

TEST_F(MenuBarsTest, TheCardTabAgainBroadcastsCardAgainAndStaysDisabled) {
  auto* probe = run.scene().CreateObject("probe")->AddComponent<Probe>();
  run.Tap(menu().card_btn);
  ASSERT_EQ(probe->seen, (std::vector<State>{State::Card}));
  // A finger on the disabled tab does nothing; the operation itself (as code such as the
  // tutorial calls it) has no unchanged-state check and broadcasts again.
  run.Tap(menu().card_btn);
  EXPECT_EQ(probe->seen.size(), 1u);
  menu().ShowCard();
  EXPECT_EQ(probe->seen, (std::vector<State>{State::Card, State::Card}));
  EXPECT_FALSE(menu().card_btn->interactable);
  ExpectOnlyDisabled(menu().card_btn);
}

TEST_F(MenuBarsTest, HeaderPanelsAndTitleFollowTheState) {
  struct Case {
    State state;
    bool header, main, footer;
    const char* title;  // nullptr: unchanged
  };
  const Case cases[] = {
      {State::MainMenu, true, true, true, "نبرد"},
      {State::Card, true, false, true, "کارت‌ها"},
      {State::Upgrade, true, false, true, "ارتقاها"},
      {State::GamePlay, true, false, false, "نبرد"},
      // The title follows the arena too: back from the cards it does not keep «کارت‌ها».
      {State::Game_Merge, true, false, true, "نبرد"},
      {State::GamePlay_Merge, true, false, false, "نبرد"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StateName(c.state));
    menu().SetHeader("x");
    GameManager::SetState(c.state);
    EXPECT_EQ(menu().header->activeSelf(), c.header);
    EXPECT_EQ(menu().main->activeSelf(), c.main);
    EXPECT_EQ(menu().footer->activeSelf(), c.footer);
    EXPECT_EQ(menu().title_txt->text, c.title ? c.title : "x");
  }
  // States the menu does not handle leave everything as it was (the league screen titles the
  // header itself: its own test).
  GameManager::SetState(State::MainMenu);
  GameManager::SetState(State::Selecenemy_Merge);
  EXPECT_TRUE(menu().main->activeSelf());
  EXPECT_EQ(menu().title_txt->text, "نبرد");
}

TEST_F(MenuBarsTest, TheStartButtonOfTheMainPanelStartsTheLaneBattle) {
  GameManager::SetState(State::MainMenu);
  run.Advance(1.0 / 60.0);
  // The lane's menu is no tab: every tab leads away from it, the arena's too.
  ExpectOnlyDisabled(nullptr);
  run.Tap(menu().start_btn);
  EXPECT_EQ(GameManager::state, State::GamePlay);
  EXPECT_FALSE(menu().footer->activeSelf());
  // The tabs are not touched by the start.
  ExpectOnlyDisabled(nullptr);
}

TEST_F(MenuBarsTest, TheGearOpensTheSettingsWithoutAStateChange) {
  ASSERT_NE(GameManager::setting, nullptr);
  EXPECT_FALSE(GameManager::setting->root->activeSelf());
  engine::log::Capture cap;
  run.Tap(menu().setting_btn);
  EXPECT_TRUE(GameManager::setting->root->activeSelf());
  EXPECT_EQ(GameManager::state, State::Game_Merge);
  EXPECT_FALSE(cap.Contains("state _"));
  // The page covers the tabs: a tap there does not reach them.
  run.Tap(menu().card_btn);
  EXPECT_EQ(GameManager::state, State::Game_Merge);
  run.Tap(GameManager::setting->back_btn);
  EXPECT_FALSE(GameManager::setting->root->activeSelf());
}

TEST_F(MenuBarsTest, TheHeaderHasASlotForEachCurrencyCounter) {
  std::vector<engine::Rect> rects;
  for (const char* name : {"CoinSlot", "GemSlot", "CupSlot", "EnergySlot"}) {
    auto* slot = menu().header->transform.Find(name);
    ASSERT_NE(slot, nullptr) << name;
    auto r = slot->gameObject().GetComponent<engine::ui::RectTransform>()->GetScreenRect();
    EXPECT_GE(r.y, 0.f);
    EXPECT_LE(r.y + r.h, 200.f) << name;  // inside the header band
    rects.push_back(r);
  }
  // Right to left, side by side, none over the title or the gear.
  for (size_t i = 1; i < rects.size(); ++i) EXPECT_LE(rects[i].x + rects[i].w, rects[i - 1].x);
  auto title = menu().title_txt->GetComponent<engine::ui::RectTransform>()->GetScreenRect();
  auto gear = menu().setting_btn->GetComponent<engine::ui::RectTransform>()->GetScreenRect();
  for (auto& r : rects) {
    EXPECT_GE(r.y, title.y + title.h);
    EXPECT_GE(r.x, gear.x + gear.w);
  }
}

}  // namespace
