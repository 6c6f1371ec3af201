// Eras, stages and waves: how the selection moves, what is stored where, and what survives a quit.
#include <gtest/gtest.h>

#include "LaneTestKit.h"
#include "game/battle/EnemyManager.h"
#include "game/online/Storage.h"
#include "game/progress/UpgradeData.h"
#include "game/base/Services.h"
#include "game/online/PlayerData.h"

using namespace lane_test;

namespace {

struct Eras : ::testing::Test {
  LaneRun run;
  // Asked for anew on each use, because the current era changes once NextTimeLine has run.
  TimeLine& era() { return run.era(); }
  // The index of the last wave, not the number of waves.
  int last() { return static_cast<int>(era().waves.size()) - 1; }
};

TEST_F(Eras, WinningMovesTheSelectionOnAndKeepsTheHighestWave) {
  ASSERT_GE(era().waves.size(), 3u);
  // Two numbers are followed here: selecetedWave is the wave to be played, indexWave the highest
  // one reached. The next arrow is allowed only while the selection is below the highest, and the
  // previous one only above 0.
  EXPECT_EQ(era().selecetedWave, 0);
  EXPECT_FALSE(era().ChekPrev());
  EXPECT_FALSE(era().ChekNext());
  for (int i = 0; i < 3; ++i) era().WinWave();
  EXPECT_EQ(era().selecetedWave, 3);
  EXPECT_EQ(era().indexWave.GetInt(), 3);
  // Replaying an earlier wave moves the selection by one and leaves the highest alone.
  era().PrevStage();
  era().PrevStage();
  EXPECT_EQ(era().selecetedWave, 1);
  EXPECT_TRUE(era().ChekNext());
  EXPECT_TRUE(era().ChekPrev());
  // Winning wave 1 again selects wave 2, but the highest stays at 3, so a replay neither loses nor
  // adds progress.
  era().WinWave();
  EXPECT_EQ(era().selecetedWave, 2);
  EXPECT_EQ(era().indexWave.GetInt(), 3);
  EXPECT_EQ(era().endWave(), 0);
}

TEST_F(Eras, TheLastWaveStaysSelectedAndMarksTheStageDone) {
  // These wins only reach the last wave; it has not been won yet, so endWave is still 0. The next
  // win has no wave to move to, and endWave alone records it, since both indexes stay where they
  // are.
  for (int i = 0; i < last(); ++i) era().WinWave();
  ASSERT_EQ(era().selecetedWave, last());
  EXPECT_EQ(era().endWave(), 0);
  era().WinWave();
  EXPECT_EQ(era().selecetedWave, last());
  EXPECT_EQ(era().indexWave.GetInt(), last());
  EXPECT_EQ(era().endWave(), 1);
}

TEST_F(Eras, TheMenuArrowsFollowTheSelection) {
  run.OpenLaneMenu();
  MainMenu& m = run.menu();
  EXPECT_FALSE(m.next_btn->interactable);
  EXPECT_FALSE(m.prev_btn->interactable);
  era().WinWave();
  era().WinWave();
  // The open menu follows each win without a frame or a reopening. Its text counts from one, so
  // selection 2 reads as 3.
  EXPECT_EQ(m.wave_txt->text, "3 / " + std::to_string(era().waves.size()));
  EXPECT_FALSE(m.next_btn->interactable);
  EXPECT_TRUE(m.prev_btn->interactable);
  run.Tap(m.prev_btn);
  EXPECT_EQ(era().selecetedWave, 1);
  EXPECT_TRUE(m.next_btn->interactable);
  run.Tap(m.next_btn);
  EXPECT_EQ(era().selecetedWave, 2);
  EXPECT_FALSE(m.next_btn->interactable);
  // The enemy base the next battle meets is the selected wave's.
  EXPECT_EQ(run.enemies().data.hp, era().nowWave()->hp);
}

TEST_F(Eras, EvolvingSwitchesEveryEraBoundKeyAndLeavesTheOldStageStored) {
  TimeLineManager& t = run.timeLine();
  // The text is the era index, two underscores and the stage index. It becomes part of the
  // era-bound keys, as in Wave_0__0_Value, which is how each stage keeps its own progress.
  EXPECT_EQ(t.saveString(), "0__0");
  EXPECT_EQ(CurrentEraStageText(), "0__0");
  for (int i = 0; i < 2; ++i) era().WinWave();
  StageData* first = t.nowStage();
  run.SetWallet(100000);
  ASSERT_TRUE(first->hp->LevelUp());
  first->soldiers[1].unlock(true);
  EXPECT_EQ(SavedParam("Wave_0__0_Value"), "2");

  era().Evolve();
  // Init follows a change of stage or era, so that the values read next belong to the new keys.
  t.Init();
  EXPECT_EQ(t.saveString(), "0__1");
  EXPECT_EQ(CurrentEraStageText(), "0__1");
  EXPECT_EQ(era().selecetedWave, 0);
  EXPECT_EQ(era().indexWave.GetInt(), 0);
  StageData* second = t.nowStage();
  ASSERT_NE(second, first);
  // The result is dropped on purpose: the call looks up the level for the new stage before index
  // is read.
  second->hp->nowLevel();
  EXPECT_EQ(second->hp->index, 0);
  EXPECT_FALSE(second->soldiers[1].unlock());
  EXPECT_TRUE(second->soldiers[0].unlock()) << "a free soldier is always there";
  // What the first stage earned stays under its own keys.
  EXPECT_EQ(SavedParam("Wave_0__0_Value"), "2");
  EXPECT_EQ(SavedParam("UnlockSol_T01_S01_S20__0"), "1");
  // The stage index is stored per era, so its key carries the era number alone.
  EXPECT_EQ(SavedParam("Stage_0_Value"), "1");
}

TEST_F(Eras, AFreeSoldierIgnoresWritesAndAStoredOneReadsBack) {
  StageData::Soldier& free = run.timeLine().nowStage()->soldiers[0];
  free.unlock(false);
  EXPECT_TRUE(free.unlock());
  // The write left no key behind at all: a free soldier's state does not come from storage.
  EXPECT_EQ(SavedParam("UnlockSol_" + free.unitName + "0__0"), "<none>");
}

TEST_F(Eras, TheLastStageIsMaxAndHasNoNextStage) {
  TimeLineManager& t = run.timeLine();
  // One evolution fewer than there are stages ends exactly on the last one. Writing s + 1 on the
  // left keeps the unsigned comparison from wrapping if the list is empty.
  for (size_t s = 0; s + 1 < era().stages.size(); ++s) {
    EXPECT_FALSE(era().Max());
    era().Evolve();
    t.Init();
  }
  EXPECT_TRUE(era().Max());
  EXPECT_EQ(era().nextStage(), nullptr);
  const int stage = era().StageIndex();
  era().Evolve();  // nothing after the last stage
  EXPECT_EQ(era().StageIndex(), stage);
}

TEST_F(Eras, EraIndexesWrapToTheFirstEraWithFreshKeys) {
  TimeLineManager& t = run.timeLine();
  const size_t eras = t.times.size();
  // The era index keeps counting past the table, and only the lookup wraps. With N eras, index N
  // plays times[0] again but saves under N__0, so the second round does not pick up the progress
  // of the first.
  for (size_t i = 0; i < eras; ++i) t.NextTimeLine();
  t.Init();
  EXPECT_EQ(t.EraIndex(), static_cast<int>(eras));
  EXPECT_EQ(&t.now(), t.times[0].get());
  EXPECT_EQ(t.saveString(), std::to_string(eras) + "__0");
}

TEST(EnemyBase, FromTheFourthEraOnItsHitPointsGrow) {
  const BigDouble hp = 500;
  const struct {
    int era;
    double factor;
  } table[] = {{0, 1}, {2, 1}, {3, 1.1}, {4, 2.2}, {5, 3.3}};
  for (auto& row : table) EXPECT_NEAR(EnemyManager::BaseHp(hp, row.era).ToDouble(), 500 * row.factor, 1e-6) << row.era;
}

TEST(LaneSaves, EraStageAndWaveAreMirroredToTheDocumentAndSurviveARealQuit) {
  LaneRun run;
  TimeLineManager& t = run.timeLine();
  // The path is three wins at 0__0, one at 0__1 after evolving, then two at 1__0 in the next era.
  // The keys expected below are these counts plus the two indexes.
  for (int i = 0; i < 3; ++i) run.era().WinWave();
  run.era().Evolve();
  t.Init();
  run.era().WinWave();
  t.NextTimeLine();
  t.Init();
  run.era().WinWave();
  run.era().WinWave();
  // Each written to the device list and the "Main" document together.
  PlayerData& player = *GameServices::Get().player;
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"TimeLine_Value", "1"}, {"Stage_0_Value", "1"}, {"Wave_0__0_Value", "3"}, {"Wave_0__1_Value", "1"}, {"Wave_1__0_Value", "2"}}) {
    EXPECT_EQ(SavedParam(key), value) << key;
    EXPECT_TRUE(player.Document("Main").Has(key)) << key;
  }
  // On the disk with the frame they changed in: nothing waits for a later save.
  run.Advance(1.0 / 60.0);
  EXPECT_FALSE(player.pending());
  {
    // The stored text is parsed into a separate Data object, so the check does not lean on values
    // still held in memory. The default of -1 tells a missing key from a stored 0.
    Data copy(player);
    copy.LoadGameData(player.RawString("Data").value_or(""));
    EXPECT_EQ(copy.GetFloat("Wave_1__0_Value", -1), 2.f);
    EXPECT_EQ(copy.GetFloat("TimeLine_Value", -1), 1.f);
  }
  run.Restart();
  // After the restart the selection comes back at the highest wave reached. The accessors are
  // called again because t was taken before the restart.
  EXPECT_EQ(run.timeLine().EraIndex(), 1);
  EXPECT_EQ(run.era().StageIndex(), 0);
  EXPECT_EQ(run.era().selecetedWave, 2);
  EXPECT_EQ(run.timeLine().saveString(), "1__0");
}

TEST(LaneSaves, TheDocumentCopyWinsOverTheDeviceCopy) {
  LaneRun run;
  run.era().WinWave();
  // Written to the document alone, so the device list still holds the 1 from the win. Init then
  // has two differing values to choose from.
  GameServices::Get().player->Document("Main").Set("Wave_0__0_Value", 4.f);
  run.timeLine().Init();
  EXPECT_EQ(run.era().indexWave.GetInt(), 4);
  EXPECT_EQ(run.era().selecetedWave, 4);
}

TEST(LaneSaves, ABrokenStoredIndexFallsBackInsteadOfCrashing) {
  LaneRun run;
  GameServices::Get().player->Document("Main").Set("Stage_0_Value", 99.f);
  // The wave key depends on the stage index after it has been corrected. Stage 99 lands on the
  // last stage, index 5 when the era has six, so the bad wave value has to sit under 0__5 to be
  // read at all.
  GameServices::Get().player->Document("Main").Set("Wave_0__5_Value", -3.f);
  run.timeLine().Init();
  // Past the table: the last stage plays; below 0: the default.
  EXPECT_EQ(run.era().StageIndex(), static_cast<int>(run.era().stages.size()) - 1);
  EXPECT_NE(run.timeLine().nowStage(), nullptr);
  EXPECT_EQ(run.era().selecetedWave, 0);
}

}  // namespace
