// The lane's upgrade and evolution screen and the strip, pressed as a player would.
#include <gtest/gtest.h>

#include "LaneTestKit.h"
#include "game/economy/PlayerEvents.h"
#include "game/online/Analytics.h"
#include "game/progress/StageItemInfoManager.h"

using namespace lane_test;

namespace {

struct Screen : ::testing::Test {
  LaneRun run;
  Upgrade& up() { return run.upgrade(); }
  void Open() {
    run.OpenLaneMenu();
    run.Tap(run.panel().upgrade_btn);
    ASSERT_TRUE(up().shown());
  }
  void OpenEvolution() {
    Open();
    run.Tap(up().evolation_btn);
    ASSERT_TRUE(up().evolationPanel->activeSelf() || up().changeTimeLinePanel->activeSelf());
  }
  // Straight to the last stage of the era, as after five evolutions.
  void ToLastStage() {
    for (size_t s = 0; s + 1 < run.era().stages.size(); ++s) run.era().Evolve();
    run.timeLine().Init();
  }
};

TEST_F(Screen, TheUpgradeTabListsTheStagesSoldiersAndItsTwoTracks) {
  Open();
  EXPECT_TRUE(up().upgradePanel->activeSelf());
  EXPECT_FALSE(up().upgrade_btn->interactable);
  EXPECT_TRUE(up().evolation_btn->interactable);
  std::vector<UnlockItem*> rows;
  up().poolItems.ForEach([&](UnlockItem* r) {
    if (r->GetState()) rows.push_back(r);
  });
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0]->Unlock_obj->activeSelf());
  EXPECT_FALSE(rows[1]->Unlock_obj->activeSelf());
  EXPECT_EQ(rows[1]->priceShower->count_Txt->text, run.timeLine().nowStage()->soldiers[1].price.count.FormatCashInt());
  EXPECT_EQ(up().hp->data, run.timeLine().nowStage()->hp);
  EXPECT_EQ(up().power->data, run.timeLine().nowStage()->power);
}

TEST_F(Screen, AnUnlockPaysOnceAndItsButtonWaitsForThePrice) {
  run.SetWallet(10);
  Open();
  UnlockItem* row = nullptr;
  up().poolItems.ForEach([&](UnlockItem* r) {
    if (r->GetState() && r->soldier == &run.timeLine().nowStage()->soldiers[1]) row = r;
  });
  ASSERT_NE(row, nullptr);
  const BigDouble price = row->soldier->price.count;
  EXPECT_FALSE(row->unlock_btn->interactable);
  // The button wakes when the wallet changes, without reopening the screen.
  run.SetWallet(price.ToDouble() * 2);
  EXPECT_TRUE(row->unlock_btn->interactable);
  run.Tap(row->unlock_btn);
  EXPECT_TRUE(row->soldier->unlock());
  EXPECT_EQ(run.Wallet(), price);
  row->Unlock();  // a second tap of the same press
  EXPECT_EQ(run.Wallet(), price);
  EXPECT_TRUE(row->Unlock_obj->activeSelf());
  // The next battle has a button for it.
  run.Tap(up().close_btn);
  run.StartBattle();
  EXPECT_NE(run.Button(1), nullptr);
}

TEST_F(Screen, TheTrackRowsRaiseTheirLevelsAndTheBattleUsesThem) {
  run.SetWallet(5000);
  Open();
  StageData* stage = run.timeLine().nowStage();
  const BigDouble hp0 = stage->hp->nowLevel().values[0].value;
  run.Tap(up().hp->upgrade_btn.get());
  run.Tap(up().power->upgrade_btn.get());
  EXPECT_EQ(stage->hp->index, 1);
  EXPECT_EQ(stage->power->index, 1);
  run.Tap(up().close_btn);
  run.StartBattle();
  EXPECT_GT(run.friends().hp, hp0);
  EXPECT_EQ(run.friends().speedPowerPerSec, stage->power->nowLevel().values[0].value);
  // Era-bound: stored under this stage's key, through a real quit.
  run.Restart();
  run.timeLine().nowStage()->hp->nowLevel();
  EXPECT_EQ(run.timeLine().nowStage()->hp->index, 1);
}

TEST_F(Screen, EvolvingTakesWhatThePriceLineShowsAndOpensTheNextStage) {
  std::vector<PlayerEvents::Event> seen;
  const int token = PlayerEvents::Listen([&](const PlayerEvents::Event& e) { seen.push_back(e); });
  RecordingAnalytics rec;
  Analytics::SetInstance(&rec);
  StageData* first = run.timeLine().nowStage();
  run.SetWallet(first->evolve.count.ToDouble() + 150);
  OpenEvolution();
  const BigDouble shown = run.Wallet();
  EXPECT_EQ(up().priceEvolve->count_Txt->text, shown.FormatCashInt());
  EXPECT_TRUE(up().evolve_btn->interactable);
  // Coins that land while the screen is open are shown before a press can take them.
  run.SetWallet(shown.ToDouble() + 40);
  EXPECT_EQ(up().shownPrice().count, shown + BigDouble(40));
  run.Tap(up().evolve_btn);
  EXPECT_EQ(run.Wallet(), BigDouble::Zero);
  EXPECT_EQ(run.era().StageIndex(), 1);
  EXPECT_NE(run.timeLine().nowStage(), first);
  EXPECT_EQ(GameManager::state, GameManagerState::MainMenu);
  EXPECT_FALSE(up().shown());
  // The strip shows the era's stages with the new one being revealed.
  auto* strip = run.scene().FindObjectOfType<StageItemInfoManager>(true);
  ASSERT_TRUE(strip->shown());
  ASSERT_NE(strip->targetItem, nullptr);
  EXPECT_FALSE(strip->targetItem->revealed());
  run.Advance(1.2);
  EXPECT_TRUE(strip->targetItem->revealed());
  run.Tap(strip->continue_btn);
  EXPECT_FALSE(strip->shown());
  // The next battle is the new stage's: its soldiers, from the first wave.
  run.StartBattle();
  EXPECT_EQ(run.friends().stage.assetName, "T01_S02");
  EXPECT_EQ(run.era().selecetedWave, 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, PlayerEvents::Kind::StageEvolved);
  const auto ids = rec.DesignEventIds();
  EXPECT_NE(std::find(ids.begin(), ids.end(), "StartStage:0:1"), ids.end());
  Analytics::SetInstance(nullptr);
  PlayerEvents::Unlisten(token);
}

TEST_F(Screen, AWalletThatShrankSinceTheLineWasDrawnIsShownAgainNotTaken) {
  StageData* first = run.timeLine().nowStage();
  run.SetWallet(first->evolve.count.ToDouble() + 100);
  OpenEvolution();
  // Spent elsewhere behind the screen's back, so that the line was not redrawn.
  CurrencyManager::Instance()->GetCurrency(Coin())->nowCount = first->evolve.count;
  up().Evolve();
  EXPECT_EQ(run.era().StageIndex(), 0);
  EXPECT_EQ(up().shownPrice().count, first->evolve.count);
  up().Evolve();
  EXPECT_EQ(run.era().StageIndex(), 1);
}

TEST_F(Screen, WithoutThePriceNothingEvolves) {
  run.SetWallet(run.timeLine().nowStage()->evolve.count.ToDouble() - 1);
  OpenEvolution();
  EXPECT_FALSE(up().evolve_btn->interactable);
  up().Evolve();
  EXPECT_EQ(run.era().StageIndex(), 0);
  EXPECT_EQ(run.Wallet(), run.timeLine().nowStage()->evolve.count - BigDouble(1));
}

TEST_F(Screen, TheLastStageOffersTheNextEraOnlyAfterItsLastWave) {
  ToLastStage();
  StageData* last = run.timeLine().nowStage();
  run.SetWallet(last->evolve.count.ToDouble() * 2);
  OpenEvolution();
  EXPECT_TRUE(up().changeTimeLinePanel->activeSelf());
  EXPECT_FALSE(up().evolationPanel->activeSelf());
  EXPECT_FALSE(up().nextTimeline_btn->interactable);
  // Neither evolving nor moving on does anything yet.
  up().Evolve();
  up().NextTimeLine();
  EXPECT_EQ(run.timeLine().EraIndex(), 0);
  EXPECT_EQ(run.timeLine().nowStage(), last);
  EXPECT_EQ(run.Wallet(), last->evolve.count * BigDouble(2));

  for (size_t w = 0; w < run.era().waves.size(); ++w) run.era().WinWave();
  ASSERT_EQ(run.era().endWave(), 1);
  run.Tap(up().upgrade_btn);
  run.Tap(up().evolation_btn);
  EXPECT_TRUE(up().nextTimeline_btn->interactable);
  run.Tap(up().nextTimeline_btn);
  EXPECT_EQ(run.timeLine().EraIndex(), 1);
  EXPECT_EQ(run.era().StageIndex(), 0);
  EXPECT_EQ(run.timeLine().saveString(), "1__0");
  EXPECT_EQ(run.Wallet(), BigDouble::Zero);
  up().NextTimeLine();  // a second tap finds a first stage
  EXPECT_EQ(run.timeLine().EraIndex(), 1);
  // The new era's own stages, music and scenery.
  EXPECT_EQ(run.timeLine().nowStage()->name, "T02_S01");
  run.Restart();
  EXPECT_EQ(run.timeLine().EraIndex(), 1);
  EXPECT_EQ(run.timeLine().nowStage()->name, "T02_S01");
}

TEST_F(Screen, TheEvolveMarksInTheMenuTellWhenEvolvingIsPossible) {
  run.SetWallet(0);
  run.OpenLaneMenu();
  EXPECT_FALSE(run.panel().evolveMark->activeSelf());
  run.SetWallet(run.timeLine().nowStage()->evolve.count.ToDouble());
  GameManager::SetState(GameManagerState::MainMenu);
  EXPECT_TRUE(run.panel().evolveMark->activeSelf());
  // At the last stage it is the last wave that counts.
  ToLastStage();
  run.SetWallet(run.timeLine().nowStage()->evolve.count.ToDouble() * 2);
  GameManager::SetState(GameManagerState::MainMenu);
  EXPECT_FALSE(run.panel().evolveMark->activeSelf());
}

TEST(StripScroll, TheRowStopsAtItsEndsAndNeverDividesByNothing) {
  const float pitch = 300, view = 600;  // two entries in view
  const struct {
    int index, count;
    float expected;
  } table[] = {
      {1, 6, 0.25f}, {2, 6, 0.5f}, {0, 6, 0}, {4, 6, 1}, {9, 6, 1},  // past the end: the right end
      {1, 2, 0},  {0, 1, 0}, {1, 0, 0},                             // rows that fit their view stay put
  };
  for (auto& row : table)
    EXPECT_FLOAT_EQ(StageItemInfoManager::ScrollPosition(row.index, row.count, pitch, view), row.expected)
        << row.index << " of " << row.count;
}

TEST_F(Screen, TheStripOfASoldierTrackRevealsTheShownLevel) {
  auto* strip = run.scene().FindObjectOfType<StageItemInfoManager>(true);
  std::vector<StageItemInfoManager::Entry> entries(6);
  for (int i = 0; i < 6; ++i) entries[static_cast<size_t>(i)].name = "level " + std::to_string(i);
  strip->Show(entries, 3);
  std::vector<StageItemInfoController*> shown;
  strip->items.ForEach([&](StageItemInfoController* e) {
    if (e->GetState()) shown.push_back(e);
  });
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0]->name_txt->text, "level 0");
  EXPECT_EQ(shown[3]->name_txt->text, "???");
  EXPECT_EQ(shown[5]->name_txt->text, "???");
  // The reveal runs on unscaled time: it finishes while the game is paused.
  run.scene().time.timeScale = 0;
  run.Advance(1.1);
  EXPECT_EQ(shown[3]->name_txt->text, "level 3");
  EXPECT_EQ(shown[4]->name_txt->text, "???");
  run.scene().time.timeScale = 1;
}

}  // namespace
