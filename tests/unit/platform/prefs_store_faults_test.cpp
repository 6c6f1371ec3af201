// A store whose file cannot be written: a full disk, a file that will not open for writing, a file
// that cannot even be read. The player's rows are what the store shows, a refused write says so,
// and nothing is written over the file that the store could not read.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/PrefsStore.h"
#include "unit/platform/InjectedFaults.h"
#include "unit/platform/TempDir.h"

using engine::platform::PrefsStore;
using platform_test::TempDir;

namespace {

PrefsStore::Write IntWrite(const std::string& key, std::int64_t v) {
  PrefsStore::Write w;
  w.key = key;
  w.type = PrefsStore::Type::Int;
  w.integer = v;
  return w;
}

std::string Bytes(const std::filesystem::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WritePlayer(const std::filesystem::path& dir) {
  auto store = PrefsStore::OpenInDataDir(dir);
  ASSERT_TRUE(store->persistent());
  ASSERT_TRUE(store->WriteAll({IntWrite("coins", 5400), IntWrite("army", 7)}));
  ASSERT_TRUE(store->SetString("name", "رستم"));
}

}  // namespace

TEST(StoreThatWillNotOpenForWriting, ShowsTheFileRowsRefusesWritesAndTakesThemOnceItOpens) {
  for (int code : {SQLITE_FULL, SQLITE_IOERR, SQLITE_CANTOPEN, SQLITE_BUSY}) {
    SCOPED_TRACE(sqlite3_errstr(code));
    TempDir dir;
    WritePlayer(dir.path());
    InjectedFaults faults;
    PrefsStore::TestFaults().openReadWrite = code;
    engine::log::Capture capture;
    auto store = PrefsStore::OpenInDataDir(dir.path());
    EXPECT_FALSE(store->persistent());
    EXPECT_TRUE(store->readOnly());
    EXPECT_TRUE(store->reopenable());
    EXPECT_EQ(capture.Count("for writing (" + std::string(sqlite3_errstr(code)) + ")"), 1u);
    EXPECT_TRUE(store->movedAsideTo().empty());
    // The player's own rows, never the defaults.
    EXPECT_EQ(store->GetInt("coins"), 5400);
    EXPECT_EQ(store->GetInt("army"), 7);
    EXPECT_EQ(store->GetString("name"), "رستم");
    // Refused, and said so.
    EXPECT_FALSE(store->SetInt("coins", 1));
    EXPECT_FALSE(store->WriteAll({IntWrite("coins", 6000)}));
    EXPECT_FALSE(store->DeleteKey("army"));
    EXPECT_EQ(store->GetInt("coins"), 5400);
    EXPECT_FALSE(store->Reopen());  // still failing

    PrefsStore::TestFaults().openReadWrite = 0;
    ASSERT_TRUE(store->Reopen());
    EXPECT_TRUE(store->persistent());
    EXPECT_FALSE(store->readOnly());
    ASSERT_TRUE(store->WriteAll({IntWrite("coins", 6000)}));
    EXPECT_GE(store->commits(), 1u);
    store.reset();
    auto again = PrefsStore::OpenInDataDir(dir.path());
    EXPECT_EQ(again->GetInt("coins"), 6000);
    EXPECT_EQ(again->GetInt("army"), 7);
    EXPECT_EQ(again->GetString("name"), "رستم");
  }
}

TEST(StoreThatWillNotOpenForWriting, AFileThatCannotBeReadIsNeverWrittenInThisRun) {
  TempDir dir;
  WritePlayer(dir.path());
  const auto file = dir / PrefsStore::kFileName;
  auto closedStore = [&] {  // what a reader finds there: the file with its log folded in
    auto s = PrefsStore::OpenFile(file);
    return s->GetInt("coins");
  };
  ASSERT_EQ(closedStore(), 5400);
  const std::string before = Bytes(file);
  {
    InjectedFaults faults;
    PrefsStore::TestFaults().openReadWrite = SQLITE_IOERR;
    PrefsStore::TestFaults().openReadOnly = SQLITE_IOERR;
    engine::log::Capture capture;
    auto store = PrefsStore::OpenFile(file);
    EXPECT_EQ(capture.Count("the file is left as it is"), 1u);
    EXPECT_TRUE(store->readOnly());
    EXPECT_FALSE(store->reopenable());
    EXPECT_EQ(store->GetInt("coins", 200), 200);
    EXPECT_FALSE(store->WriteAll({IntWrite("coins", 200)}));
    // The file is back, but what this run holds grew from defaults: it stays away from the file.
    PrefsStore::TestFaults().openReadWrite = PrefsStore::TestFaults().openReadOnly = 0;
    EXPECT_FALSE(store->Reopen());
    EXPECT_FALSE(store->WriteAll({IntWrite("coins", 200)}));
  }
  EXPECT_EQ(Bytes(file), before);
  EXPECT_EQ(closedStore(), 5400);
}

TEST(StoreOnAFullDisk, ABatchThatDoesNotFitLandsNotAtAllAndFitsOnceThereIsRoom) {
  TempDir dir;
  WritePlayer(dir.path());
  InjectedFaults faults;
  auto store = PrefsStore::OpenInDataDir(dir.path());
  ASSERT_TRUE(store->persistent());
  const std::uint64_t commits = store->commits();
  // No page more than the file has: as full as a full disk.
  PrefsStore::TestFaults().maxPageCount = 1;
  const std::string big(64 * 1024, 'x');
  PrefsStore::Write army;
  army.key = "armyList";
  army.text = big;
  engine::log::Capture capture;
  EXPECT_FALSE(store->WriteAll({IntWrite("coins", 9000), army}));
  EXPECT_NE(store->lastError().find("full"), std::string::npos) << store->lastError();
  EXPECT_EQ(store->commits(), commits);
  EXPECT_EQ(store->GetInt("coins"), 5400);
  EXPECT_FALSE(store->HasKey("armyList"));

  PrefsStore::TestFaults().maxPageCount = 0;
  ASSERT_TRUE(store->WriteAll({IntWrite("coins", 9000), army}));
  store.reset();
  auto again = PrefsStore::OpenInDataDir(dir.path());
  EXPECT_EQ(again->GetInt("coins"), 9000);
  EXPECT_EQ(again->GetString("armyList"), big);
}
