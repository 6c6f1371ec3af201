// A failed save mid-game (disk full): nothing counts as saved that is not on disk, the failed
// frame's writes stay pending whole and are written at the next try, and the store is tried every
// few seconds of play rather than every frame.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "SavedStore.h"
#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/platform/PrefsStore.h"
#include "game/online/PlayerData.h"
#include "unit/platform/InjectedFaults.h"

using engine::platform::PrefsStore;

namespace {

std::string OnDisk(const std::filesystem::path& dir, const std::string& key) {
  auto rows = ReadRows(dir / PrefsStore::kFileName);
  auto it = rows.find(key);
  return it == rows.end() ? "absent" : it->second.text;
}

}  // namespace

TEST(AFailedSave, KeepsTheFramesWritesPendingAndWritesThemWholeAtTheNextTry) {
  TempDir dir;
  InjectedFaults faults;
  auto player = PlayerData::Open(dir.path());
  std::vector<std::uint64_t> saved;
  player->afterCommit = [&](std::uint64_t n) { saved.push_back(n); };
  player->RawSet("coins", 100);
  player->EndFrame(0.1);
  ASSERT_EQ(saved, (std::vector<std::uint64_t>{1}));
  ASSERT_FALSE(player->savingFails());

  PrefsStore::TestFaults().commit = SQLITE_FULL;
  engine::log::Capture capture;
  player->RawSet("coins", 150);
  player->RawSet("army", std::string("[\"Soldier_01\"]"));
  player->EndFrame(0.2);
  EXPECT_TRUE(player->savingFails());
  EXPECT_TRUE(player->pending());
  EXPECT_EQ(saved.size(), 1u);  // nothing reported saved
  EXPECT_EQ(player->commits(), 1u);
  EXPECT_EQ(capture.Count("could not be written to " + (dir.path() / PrefsStore::kFileName).string()), 1u);
  EXPECT_EQ(capture.Count(sqlite3_errstr(SQLITE_FULL)), 2u);  // the store's line and ours
  // This run reads what the player has; the disk holds the last saved frame.
  EXPECT_EQ(player->RawInt("coins"), 150);
  EXPECT_EQ(OnDisk(dir.path(), "coins"), "100");
  EXPECT_EQ(OnDisk(dir.path(), "army"), "absent");

  // Later frames join the pending writes; the store is not tried again before the retry time.
  player->RawSet("coins", 175);
  player->EndFrame(0.2 + PlayerData::kRetryEvery / 2);
  EXPECT_EQ(capture.Count("could not be written"), 1u);  // said once
  PrefsStore::TestFaults().commit = 0;
  player->EndFrame(0.2 + PlayerData::kRetryEvery * 0.9);
  EXPECT_TRUE(player->savingFails());
  EXPECT_EQ(OnDisk(dir.path(), "coins"), "100");

  player->EndFrame(0.2 + PlayerData::kRetryEvery * 1.1);
  EXPECT_FALSE(player->savingFails());
  EXPECT_FALSE(player->pending());
  EXPECT_EQ(saved, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(OnDisk(dir.path(), "coins"), "175");
  EXPECT_EQ(OnDisk(dir.path(), "army"), "[\"Soldier_01\"]");
}

TEST(AFailedSave, CommitAtQuitOrFocusLossTriesAtOnceWhateverTheTimer) {
  TempDir dir;
  InjectedFaults faults;
  auto player = PlayerData::Open(dir.path());
  PrefsStore::TestFaults().commit = SQLITE_IOERR;
  player->RawSet("coins", 300);
  player->EndFrame(1.0);
  ASSERT_TRUE(player->savingFails());
  PrefsStore::TestFaults().commit = 0;
  player->Commit();
  EXPECT_FALSE(player->savingFails());
  EXPECT_EQ(OnDisk(dir.path(), "coins"), "300");
}

TEST(AStoreOpenedReadOnly, WritesWaitAndLandWhenTheFileOpensForWriting) {
  TempDir dir;
  InjectedFaults faults;
  {
    auto first = PlayerData::Open(dir.path());
    first->RawSet("coins", 5400);
    first->RawSet("army", std::string("[\"Archer_02\"]"));
  }
  PrefsStore::TestFaults().openReadWrite = SQLITE_CANTOPEN;
  engine::log::Capture capture;
  auto player = PlayerData::Open(dir.path());
  EXPECT_TRUE(player->savingFails());
  EXPECT_EQ(capture.Count("saves: progress cannot be saved to " + (dir.path() / PrefsStore::kFileName).string()), 1u);
  EXPECT_EQ(player->RawInt("coins"), 5400);
  player->RawSet("coins", 5500);
  player->EndFrame(PlayerData::kRetryEvery * 2);
  EXPECT_TRUE(player->savingFails());
  EXPECT_EQ(OnDisk(dir.path(), "coins"), "5400");

  PrefsStore::TestFaults().openReadWrite = 0;
  player->EndFrame(PlayerData::kRetryEvery * 4);
  EXPECT_FALSE(player->savingFails());
  EXPECT_TRUE(player->persistent());
  EXPECT_EQ(OnDisk(dir.path(), "coins"), "5500");
  EXPECT_EQ(OnDisk(dir.path(), "army"), "[\"Archer_02\"]");
}
