// Achievements on the real game: real events count them, each rung pays once when claimed, the
// last rung finishes the ladder, and the saved record is read within bounds.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/economy/PlayerEvents.h"
#include "game/merge/ItemMerge.h"
#include "game/progress/UpgradeData.h"
#include "unit/merge/MergeTestKit.h"
#include "unit/rewards/RewardKit.h"

using namespace reward_test;
using SpecialData::Achivment;
using Korvel::system::Achievement::AchivmentData;

namespace {

AchivmentData& Of(Achievement& a, Achivment k) { return a.achivments[static_cast<size_t>(k)]; }

// A ladder of 5 and 10 paying 100 and 200 coins, on the win counter.
void TwoRungs(ContentCopy& content) {
  content.Edit("achievements.json", [](nlohmann::json& j) {
    j["achievements"][0]["levels"] = {{{"value", 5}, {"reward", {{"currency", "Merge_Currency"}, {"count", 100}}}},
                                      {{"value", 10}, {"reward", {{"currency", "Merge_Currency"}, {"count", 200}}}}};
  });
}

TEST(Achievements, EachRungPaysOnceAndTheLastOneFinishesTheLadder) {
  TempDir dir;
  ContentCopy content(dir.path());
  TwoRungs(content);
  RewardRun r(content.path());
  auto& win = Of(r.achievements(), Achivment::Win_Battle);
  const BigDouble start = r.Amount(kCoin);
  for (int i = 0; i < 4; ++i) PlayerEvents::Emit(PlayerEvents::Kind::MergeBattleWon);
  EXPECT_FALSE(win.readyReward);
  EXPECT_FALSE(win.GiveReward());  // not ready: nothing
  PlayerEvents::Emit(PlayerEvents::Kind::MergeBattleWon);
  ASSERT_TRUE(win.readyReward);
  ASSERT_TRUE(win.GiveReward());
  EXPECT_EQ(r.Amount(kCoin), start + BigDouble(100));
  EXPECT_EQ(win.level, 1);
  EXPECT_EQ(win.now, 5);
  EXPECT_FALSE(win.readyReward);
  for (int i = 0; i < 5; ++i) PlayerEvents::Emit(PlayerEvents::Kind::LaneWaveWon);  // a lane win counts too
  ASSERT_TRUE(win.readyReward);
  ASSERT_TRUE(win.GiveReward());
  EXPECT_EQ(r.Amount(kCoin), start + BigDouble(300));
  EXPECT_TRUE(win.finish);
  // The last rung pays once: more wins and more claims pay nothing, now or after a restart.
  for (int i = 0; i < 20; ++i) PlayerEvents::Emit(PlayerEvents::Kind::MergeBattleWon);
  EXPECT_FALSE(win.readyReward);
  EXPECT_FALSE(win.GiveReward());
  r.Restart();
  auto& again = Of(r.achievements(), Achivment::Win_Battle);
  EXPECT_TRUE(again.finish);
  EXPECT_FALSE(again.readyReward);
  EXPECT_FALSE(again.GiveReward());
  EXPECT_EQ(r.Amount(kCoin), start + BigDouble(300));
  EXPECT_EQ(again.now, 30);
}

TEST(Achievements, TheRowShowsTheRungAndItsClaimPaysAtOnce) {
  TempDir dir;
  ContentCopy content(dir.path());
  TwoRungs(content);
  RewardRun r(content.path());
  auto* panel = r.run().scene().FindObjectOfType<Korvel::system::Achievement::AchievementUI>(true);
  ASSERT_NE(panel, nullptr);
  for (int i = 0; i < 7; ++i) PlayerEvents::Emit(PlayerEvents::Kind::MergeBattleWon);
  panel->Show();
  auto* row = Of(r.achievements(), Achivment::Win_Battle).shower;
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->value_txt->text, "5/7");  // the target first
  EXPECT_FLOAT_EQ(row->progesBar_img->fillAmount, 1.f);
  ASSERT_TRUE(row->giveReward_btn->interactable);
  const BigDouble before = r.Amount(kCoin);
  row->giveReward_btn->onClick.Invoke();
  EXPECT_EQ(r.Amount(kCoin), before + BigDouble(100));
  EXPECT_EQ(row->value_txt->text, "10/7");
  EXPECT_FLOAT_EQ(row->progesBar_img->fillAmount, 0.7f);
  EXPECT_FALSE(row->giveReward_btn->interactable);
  row->giveReward_btn->onClick.Invoke();  // a second press pays nothing
  EXPECT_EQ(r.Amount(kCoin), before + BigDouble(100));
}

TEST(Achievements, TheSavedRecordIsReadWithinTheLadder) {
  RewardRun r;
  engine::log::Capture cap;
  r.RestartEditing([](engine::platform::PrefsStore& store) {
    store.SetString("Achivment_Spin_Wheel", R"({"now":7,"level":99,"finish":false,"readyReward":true})");
    store.SetString("Achivment_Buy_Upgrade", R"({"now":-50,"level":-2})");
    store.SetString("Achivment_Merge_Soldier", "{not json");
  });
  auto& spin = Of(r.achievements(), Achivment::Spin_Wheel);
  EXPECT_EQ(spin.level, static_cast<int>(spin.levels.size()) - 1);
  EXPECT_EQ(spin.now, 7);
  EXPECT_FALSE(spin.readyReward);  // 7 is short of the last target, whatever was stored
  auto& upgrades = Of(r.achievements(), Achivment::Buy_Upgrade);
  EXPECT_EQ(upgrades.level, 0);
  EXPECT_EQ(upgrades.now, 0);
  EXPECT_EQ(r.player().RawString("Achivment_Merge_Soldier.unreadable"), "{not json");  // kept, not lost
  EXPECT_EQ(Of(r.achievements(), Achivment::Merge_Soldier).now, 0);
}

TEST(Achievements, WhatThePlayerDoesInTheArenaAndOnTheCardScreenCounts) {
  merge_test::ArenaRun a;
  Achievement& ach = *Achievement::Instance();
  // Buying and merging soldiers.
  a.Give(merge_test::NameCurrency::Merge_Currency, 1000);
  a.m().MakeItem();
  EXPECT_EQ(Of(ach, Achivment::Buy_Soldier).now, 1);
  auto* x = a.Place("Melee_1", {-3.5f, -2});
  auto* y = a.Place("Melee_1", {-1.5f, 1});
  (void)x;
  a.Frames(2);
  const int merged = Of(ach, Achivment::Merge_Soldier).now;
  a.Drag(a.Pos(y) + engine::Vec2{0, 0.3f}, a.Pos(a.Army()[1]) + engine::Vec2{0, 0.3f});
  a.Drag(a.Pos(a.Army()[a.Army().size() - 2]) + engine::Vec2{0, 0.3f}, a.Pos(a.Army().back()) + engine::Vec2{0, 0.3f});
  EXPECT_GE(Of(ach, Achivment::Merge_Soldier).now, merged + 1);
  // An upgrade bought.
  ASSERT_NE(a.m().capecity, nullptr);
  a.Give(merge_test::NameCurrency::Merge_Currency, 100000);
  ASSERT_TRUE(a.m().capecity->LevelUp());
  EXPECT_EQ(Of(ach, Achivment::Buy_Upgrade).now, 1);
  // A draw of ten counts ten cards.
  auto& cards = *GameManager::card;
  ASSERT_TRUE(cards.Buy(10, cards.price_10, "Buy_10", nullptr));
  EXPECT_EQ(Of(ach, Achivment::Collect_Card).now, 10);
  // A battle won.
  GameManager::playing = true;
  a.m().WinGame();
  EXPECT_EQ(Of(ach, Achivment::Win_Battle).now, 1);
  // Nothing of this is lost to a restart.
  a.Restart();
  Achievement& later = *Achievement::Instance();
  EXPECT_EQ(Of(later, Achivment::Collect_Card).now, 10);
  EXPECT_EQ(Of(later, Achivment::Win_Battle).now, 1);
  EXPECT_TRUE(Of(later, Achivment::Win_Battle).readyReward);
}

}  // namespace
