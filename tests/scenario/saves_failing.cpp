// Saving while the disk is full or the store will not open for writing, across real quits and
// restarts of the game: the player sees their own coins and army, is told once that progress
// cannot be saved, and what they played meanwhile is on disk once saving works again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "GameFixture.h"
#include "SavedStore.h"
#include "TempDir.h"
#include "engine/platform/PrefsStore.h"
#include "game/economy/CurrencyManager.h"
#include "game/merge/MergeManager.h"
#include "game/online/PlayerData.h"
#include "game/presentation/SaveNotice.h"
#include "unit/platform/InjectedFaults.h"

using engine::platform::PrefsStore;
using SpecialData::NameCurrency;
using Json = nlohmann::json;

namespace {

constexpr int kMergeCoin = static_cast<int>(NameCurrency::Merge_Currency);

double Coins() { return CurrencyManager::Instance()->CountCurrency(kMergeCoin).ToDouble(); }
int Army() { return MergeManager::Instance->friend_.count; }
void Earn(long long n) { CurrencyManager::Instance()->AddCurrency(kMergeCoin, n, "", ""); }
Json Saves(GameRun& run) { return run.game().Snapshot()["saves"]; }

// A player with more than the defaults: coins earned and two soldiers bought.
void PlayAFirstSession(const std::filesystem::path& dir, double* coins, int* army) {
  GameRun run(dir);
  run.Advance(0.1);
  Earn(5000);
  MergeManager::Instance->MakeItem();
  MergeManager::Instance->MakeItem();
  run.Advance(0.1);
  *coins = Coins();
  *army = Army();
  ASSERT_EQ(*army, 2);
  ASSERT_FALSE(Saves(run)["failing"].get<bool>());
}

}  // namespace

TEST(SavingOnAFullDisk, WhatWasPlayedMeanwhileIsOnDiskOnceThereIsRoomAndThePlayerIsToldOnce) {
  TempDir dir;
  InjectedFaults faults;
  double coins = 0;
  int army = 0;
  PlayAFirstSession(dir.path(), &coins, &army);
  {
    GameRun run(dir.path());
    run.Advance(0.1);
    ASSERT_EQ(Coins(), coins);
    PrefsStore::TestFaults().commit = SQLITE_FULL;
    Earn(700);
    MergeManager::Instance->MakeItem();
    run.Advance(0.1);
    Json s = Saves(run);
    EXPECT_TRUE(s["failing"].get<bool>());
    EXPECT_TRUE(s["pending"].get<bool>());
    EXPECT_TRUE(s["noticeShown"].get<bool>());
    auto* notice = run.scene().FindObjectOfType<SaveNotice>(true);
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->label);
    EXPECT_EQ(notice->label->text.find("ui."), std::string::npos) << "a Persian text, not its key";
    EXPECT_NE(notice->label->text.find("ذخیره"), std::string::npos);
    // Retried every few seconds, still full: told once, and the banner goes by itself.
    run.Advance(SaveNotice::kShownFor + 2 * PlayerData::kRetryEvery);
    s = Saves(run);
    EXPECT_TRUE(s["failing"].get<bool>());
    EXPECT_FALSE(s["noticeShown"].get<bool>());
    EXPECT_EQ(s["told"], 1);

    // Room again: written at the next try, and nothing more is said.
    PrefsStore::TestFaults().commit = 0;
    run.Advance(PlayerData::kRetryEvery + 0.2);
    s = Saves(run);
    EXPECT_FALSE(s["failing"].get<bool>());
    EXPECT_FALSE(s["pending"].get<bool>());
    EXPECT_FALSE(s["noticeShown"].get<bool>());
    EXPECT_EQ(s["told"], 1);
    coins = Coins();
    army = Army();
    EXPECT_EQ(army, 3);
  }
  GameRun again(dir.path());
  EXPECT_EQ(Coins(), coins);
  EXPECT_EQ(Army(), army);
}

TEST(SavingOnAFullDisk, AQuitWhileStillFullLeavesTheLastSavedFrameWhole) {
  TempDir dir;
  InjectedFaults faults;
  double coins = 0;
  int army = 0;
  PlayAFirstSession(dir.path(), &coins, &army);
  {
    GameRun run(dir.path());
    run.Advance(0.1);
    PrefsStore::TestFaults().commit = SQLITE_FULL;
    Earn(900);
    run.Advance(0.5);
    ASSERT_TRUE(Saves(run)["failing"].get<bool>());
  }  // quit on a full disk: nothing of this run can land, and nothing is claimed to have
  PrefsStore::TestFaults().commit = 0;
  GameRun again(dir.path());
  EXPECT_EQ(Coins(), coins);  // the last saved frame, whole
  EXPECT_EQ(Army(), army);
}

TEST(SavingOnAFullDisk, AFocusLossTriesAtOnceWithoutWaitingForTheNextRetry) {
  TempDir dir;
  InjectedFaults faults;
  double coins = 0;
  int army = 0;
  PlayAFirstSession(dir.path(), &coins, &army);
  auto run = std::make_unique<GameRun>(dir.path());
  run->Advance(0.1);
  PrefsStore::TestFaults().commit = SQLITE_FULL;
  Earn(400);
  run->Advance(1.0 / 60);
  ASSERT_TRUE(Saves(*run)["failing"].get<bool>());
  PrefsStore::TestFaults().commit = 0;
  run->Advance(PlayerData::kRetryEvery / 3);
  ASSERT_TRUE(Saves(*run)["failing"].get<bool>());  // the retry is not due yet
  run->scene().input.Queue({engine::InputEvent::Kind::Focus, {}, "", false});
  run->Advance(1.0 / 60);
  EXPECT_FALSE(Saves(*run)["failing"].get<bool>());
  EXPECT_FALSE(Saves(*run)["pending"].get<bool>());
  coins = Coins();
  // Killed right after the focus loss: the coins are on disk.
  CopyStoreAsKilled(dir.path(), dir.path() / "killed");
  run.reset();
  GameRun killed(dir.path() / "killed");
  EXPECT_EQ(Coins(), coins);
  EXPECT_EQ(Army(), army);
}

TEST(AStartThatCannotOpenTheStoreForWriting, ShowsThePlayersOwnCoinsAndArmyAndSavesOnceItOpens) {
  for (int code : {SQLITE_IOERR, SQLITE_BUSY}) {
    SCOPED_TRACE(sqlite3_errstr(code));
    TempDir dir;
    InjectedFaults faults;
    double coins = 0;
    int army = 0;
    PlayAFirstSession(dir.path(), &coins, &army);
    PrefsStore::TestFaults().openReadWrite = code;
    {
      GameRun run(dir.path());
      run.Advance(0.1);
      EXPECT_EQ(Coins(), coins);  // not the defaults
      EXPECT_EQ(Army(), army);
      Json s = Saves(run);
      EXPECT_TRUE(s["failing"].get<bool>());
      EXPECT_TRUE(s["noticeShown"].get<bool>());
      Earn(250);
      MergeManager::Instance->MakeItem();
      run.Advance(PlayerData::kRetryEvery * 2);
      EXPECT_TRUE(Saves(run)["failing"].get<bool>());

      PrefsStore::TestFaults().openReadWrite = 0;
      run.Advance(PlayerData::kRetryEvery + 0.2);
      EXPECT_FALSE(Saves(run)["failing"].get<bool>());
      EXPECT_EQ(Saves(run)["told"], 1);
      coins = Coins();
      army = Army();
      EXPECT_EQ(army, 3);
    }
    GameRun again(dir.path());
    EXPECT_EQ(Coins(), coins);
    EXPECT_EQ(Army(), army);
  }
}

TEST(AStartThatCannotReadTheStore, NeverWritesItsDefaultsOverThePlayersFile) {
  TempDir dir;
  InjectedFaults faults;
  double coins = 0;
  int army = 0;
  PlayAFirstSession(dir.path(), &coins, &army);
  PrefsStore::TestFaults().openReadWrite = SQLITE_IOERR;
  PrefsStore::TestFaults().openReadOnly = SQLITE_IOERR;
  {
    GameRun run(dir.path());
    run.Advance(0.1);
    EXPECT_TRUE(Saves(run)["failing"].get<bool>());
    EXPECT_TRUE(Saves(run)["noticeShown"].get<bool>());
    Earn(10);
    run.Advance(0.5);
    // The file is readable again mid-run: what this run holds grew from defaults, it stays off.
    PrefsStore::TestFaults().openReadWrite = PrefsStore::TestFaults().openReadOnly = 0;
    run.Advance(PlayerData::kRetryEvery * 2);
    EXPECT_TRUE(Saves(run)["failing"].get<bool>());
  }
  GameRun again(dir.path());
  EXPECT_EQ(Coins(), coins);
  EXPECT_EQ(Army(), army);
}
