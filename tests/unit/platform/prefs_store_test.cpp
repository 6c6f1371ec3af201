/*
 * Exercises a key-value preferences store kept in an SQLite file, from typed reads and writes to
 * damaged files and a writer killed by SIGKILL. Tests about durability write through one store,
 * drop it and open the same directory again, so the answers come from the disk. Where log lines
 * matter, a Capture is created before the open it observes, because the warnings come out during
 * opening. The two kill tests fork a child that reports finished writes through a pipe, and the
 * parent judges the file once the child is dead. Raw sqlite3 calls prepare or inspect the file
 * where the store's own interface is not enough.
 */
#include "engine/platform/PrefsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <set>

#include "engine/core/Log.h"
#include "unit/platform/TempDir.h"

using engine::platform::PrefsStore;
using platform_test::TempDir;

namespace {

// Finds set-aside files by their name prefix. A moved database may have -wal and -shm companions,
// which are skipped so that one damaged file counts once. The order is whatever directory_iterator
// yields, so callers must not depend on it.
std::vector<std::filesystem::path> CorruptCopies(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> found;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.rfind("prefs.sqlite3.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
        name.find("-shm") == std::string::npos)
      found.push_back(e.path());
  }
  return found;
}

// Returns "ok" for a sound database. The file is opened read-only, so a missing one is not created
// by the check. If several problem rows come back, each overwrites the one before and the last
// remains; "cannot open" stays when no row arrives.
std::string IntegrityOf(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** v, char**) {
          *static_cast<std::string*>(out) = v[0] ? v[0] : "";
          // Zero lets sqlite3_exec carry on; any other value would abort the query.
          return 0;
        },
        &result, nullptr);
  }
  // Outside the if because a failed open usually still hands back a handle that must be released;
  // closing a null handle does nothing.
  sqlite3_close(db);
  return result;
}

}  // namespace

TEST(PrefsStore, ValuesOfEachTypeSurviveReopening) {
  TempDir dir;
  const std::string persian = "لشکر ۱۲۳";
  // The explicit length keeps all three bytes; built from the bare literal, the string would stop
  // at the NUL and hold just "a".
  const std::string withNul("a\0b", 3);
  {
    // The block ends this store's life before the second open, so the later reads start from the
    // file.
    auto store = PrefsStore::OpenInDataDir(dir.path());
    ASSERT_TRUE(store->persistent());
    EXPECT_TRUE(store->SetString("name", persian));
    EXPECT_TRUE(store->SetString("empty", ""));
    EXPECT_TRUE(store->SetString("nul", withNul));
    EXPECT_TRUE(store->SetInt("max", std::numeric_limits<std::int32_t>::max()));
    EXPECT_TRUE(store->SetInt("min", std::numeric_limits<std::int32_t>::min()));
    EXPECT_TRUE(store->SetFloat("tenth", 0.1f));
    // Near the lowest finite float, about -3.4028e38, so a slip in range or precision would show.
    EXPECT_TRUE(store->SetFloat("big", -3.4e38f));
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "prefs.sqlite3"));
  auto store = PrefsStore::OpenInDataDir(dir.path());
  EXPECT_EQ(store->GetString("name"), persian);
  EXPECT_TRUE(store->HasKey("empty"));
  // The default differs from the stored value on purpose: a store that took an empty string for a
  // missing key would return "default" here.
  EXPECT_EQ(store->GetString("empty", "default"), "");
  EXPECT_EQ(store->GetString("nul"), withNul);
  EXPECT_EQ(store->GetInt("max"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(store->GetInt("min"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(store->GetFloat("tenth"), 0.1f);  // exact: a float goes through a double unchanged
  EXPECT_EQ(store->GetFloat("big"), -3.4e38f);
}

TEST(PrefsStore, MissingKeysAndOtherTypesYieldTheDefault) {
  auto store = PrefsStore::OpenInMemory();
  EXPECT_FALSE(store->persistent());
  store->SetString("s", "5");
  store->SetInt("i", 5);
  store->SetFloat("f", 5.f);

  // Each row says what the three getters must return for one key: the stored value from the
  // matching getter, the default from the other two. Key "s" holds the text "5", yet GetInt must
  // give -1, so text is not parsed into a number, and the int 5 is not turned into the float 5
  // either.
  struct Case {
    const char* key;
    std::string asString;
    std::int32_t asInt;
    float asFloat;
  } cases[] = {
      {"s", "5", -1, -1.f},
      {"i", "dflt", 5, -1.f},
      {"f", "dflt", -1, 5.f},
      {"absent", "dflt", -1, -1.f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store->GetString(c.key, "dflt"), c.asString);
    EXPECT_EQ(store->GetInt(c.key, -1), c.asInt);
    EXPECT_EQ(store->GetFloat(c.key, -1.f), c.asFloat);
  }
}

TEST(PrefsStore, RewritingAKeyReplacesValueAndType) {
  auto store = PrefsStore::OpenInMemory();
  store->SetInt("k", 1);
  store->SetInt("k", 2);
  EXPECT_EQ(store->GetInt("k"), 2);
  store->SetString("k", "text");
  // The key now holds text, so the default 9 comes back; a 2 here would mean the old integer had
  // survived beside the string.
  EXPECT_EQ(store->GetInt("k", 9), 9);
  EXPECT_EQ(store->GetString("k"), "text");
}

TEST(PrefsStore, DeleteKeyAndDeleteAll) {
  TempDir dir;
  {
    auto store = PrefsStore::OpenInDataDir(dir.path());
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    store->SetString("c", "x");
    EXPECT_TRUE(store->DeleteKey("a"));
    // Deleting a key that does not exist counts as success.
    EXPECT_TRUE(store->DeleteKey("never-there"));
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_TRUE(store->HasKey("b"));
  }
  {
    // Reopening between the steps shows that the deletions themselves reached the file.
    auto store = PrefsStore::OpenInDataDir(dir.path());
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("b"), 2);
    EXPECT_TRUE(store->DeleteAll());
  }
  auto store = PrefsStore::OpenInDataDir(dir.path());
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_FALSE(store->HasKey("c"));
}

TEST(PrefsStore, GarbageFileIsKeptAsideAndAFreshStoreStarts) {
  TempDir dir;
  std::string garbage;
  // Gives the bytes 11, 48, 85 and so on. As 37 is odd, all 256 values occur before the pattern
  // repeats, and the start does not match the "SQLite format 3" text that opens a real database.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 37 + 11) & 0xff);
  platform_test::WriteFile(dir / "prefs.sqlite3", garbage);

  engine::log::Capture capture;
  auto store = PrefsStore::OpenInDataDir(dir.path());
  ASSERT_TRUE(store->persistent());
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].find("prefs.sqlite3"), std::string::npos);
  EXPECT_NE(capture.lines()[0].find("fresh store"), std::string::npos);

  auto copies = CorruptCopies(dir.path());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0], store->movedAsideTo());
  EXPECT_EQ(platform_test::ReadFile(copies[0]), garbage);  // nothing silently destroyed
  EXPECT_NE(capture.lines()[0].find(copies[0].filename().string()), std::string::npos);

  EXPECT_FALSE(store->HasKey("anything"));
  EXPECT_TRUE(store->SetInt("after", 3));
  // Closes the fresh store, so the next open reads what it left on disk.
  store.reset();

  capture.Clear();
  auto reopened = PrefsStore::OpenInDataDir(dir.path());
  // The replacement is a sound database, so a second open must be silent and, as checked below,
  // must not set another file aside.
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(reopened->GetInt("after"), 3);
  EXPECT_EQ(CorruptCopies(dir.path()).size(), 1u);
}

TEST(PrefsStore, SecondDamagedFileGetsItsOwnCopy) {
  TempDir dir;
  // Both rounds use the same directory, so the second damaged file meets the copy left by the
  // first. Reusing that copy's name would lose the first content and leave one file instead of
  // two.
  for (const char* content : {"first garbage, long enough to be a header?", "second garbage, different bytes!!"}) {
    platform_test::WriteFile(dir / "prefs.sqlite3", std::string(content) + std::string(200, 'x'));
    engine::log::Capture capture;
    auto store = PrefsStore::OpenInDataDir(dir.path());
    EXPECT_TRUE(store->persistent());
  }
  auto copies = CorruptCopies(dir.path());
  ASSERT_EQ(copies.size(), 2u);
  std::set<std::string> contents;
  // Five bytes are enough to tell the two apart, and the set makes the listing order irrelevant.
  for (const auto& c : copies) contents.insert(platform_test::ReadFile(c).substr(0, 5));
  EXPECT_EQ(contents, (std::set<std::string>{"first", "secon"}));
}

TEST(PrefsStore, UnreachableFileFallsBackToMemoryWithoutMovingAnything) {
  TempDir dir;
  engine::log::Capture capture;
  // SQLite creates a missing file but not a missing parent directory, so this open has to fail.
  auto store = PrefsStore::OpenFile(dir / "no-such-dir" / "prefs.sqlite3");
  EXPECT_FALSE(store->persistent());
  EXPECT_EQ(capture.Count("prefs: cannot open"), 1u);
  EXPECT_TRUE(store->SetString("k", "v"));
  EXPECT_EQ(store->GetString("k"), "v");
  // Neither the missing directory nor a set-aside copy may have appeared.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A child writes a burst of keys and reports each write that returned; it is killed mid-burst.
// Every reported write must be there on reopen, and the file must be sound.
TEST(PrefsStore, KilledWriterLosesNothingThatReturned) {
  TempDir dir;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    auto store = PrefsStore::OpenInDataDir(dir.path());
    // The bound is far above the 400 reports that trigger the kill, so the child should still be
    // writing when the signal comes.
    for (std::int32_t i = 0; i < 10'000'000; ++i) {
      std::string key = "k" + std::to_string(i);
      // The type rotates with i % 3: 3 is stored as the string "v3", 4 as the int 4 and 5 as the
      // float 5.5. The parent repeats the same rule when it checks.
      bool ok = i % 3 == 0 ? store->SetString(key, "v" + std::to_string(i))
                : i % 3 == 1 ? store->SetInt(key, i)
                             : store->SetFloat(key, static_cast<float>(i) + 0.5f);
      // The number goes out after the setter has returned, so a report stands for a finished
      // write. _exit skips the exit handlers and test teardown that the child inherited through
      // fork.
      if (!ok || write(fds[1], &i, sizeof i) != sizeof i) _exit(2);
    }
    _exit(0);
  }
  // The parent has to give up its own write end, or read would never see end of file after the
  // child dies and the loop would hang.
  close(fds[1]);
  std::vector<std::int32_t> reported;
  std::int32_t value = 0;
  bool killed = false;
  // Keeps reading after the kill to drain reports still in the pipe, so more than 400 may be
  // collected; all of them must be found later. Such small pipe writes are atomic, so a number
  // does not arrive in pieces.
  while (read(fds[0], &value, sizeof value) == sizeof value) {
    reported.push_back(value);
    if (!killed && reported.size() == 400) {
      kill(child, SIGKILL);
      killed = true;
    }
  }
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // An exit code of 2 or 0 would mean the child failed or finished first, and nothing about a kill
  // would have been tested.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own: " << status;
  ASSERT_GE(reported.size(), 400u);

  engine::log::Capture capture;
  auto store = PrefsStore::OpenInDataDir(dir.path());
  // A killed writer is not a damaged file: the open must recover without any warning.
  EXPECT_TRUE(capture.lines().empty());
  ASSERT_TRUE(store->persistent());
  for (std::int32_t i : reported) {
    std::string key = "k" + std::to_string(i);
    if (i % 3 == 0) ASSERT_EQ(store->GetString(key), "v" + std::to_string(i)) << key;
    else if (i % 3 == 1) ASSERT_EQ(store->GetInt(key, -1), i) << key;
    else ASSERT_EQ(store->GetFloat(key, -1.f), static_cast<float>(i) + 0.5f) << key;
  }
  store.reset();
  EXPECT_EQ(IntegrityOf(dir / "prefs.sqlite3"), "ok");
}

// A file that was there but holds no table of ours would otherwise start afresh without a word.
TEST(PrefsStore, AnEmptyFileOrOneWithoutItsTableIsKeptAsideAndAFreshStoreStarts) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
  } cases[] = {
      {"empty file", [](const std::filesystem::path& f) { platform_test::WriteFile(f, ""); }},
      {"table dropped",
       [](const std::filesystem::path& f) {
         {
           auto store = PrefsStore::OpenFile(f);
           store->SetString("currencyMantissa_Coin", "8");
         }
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
         // Leaves a valid database that has a table, just not the expected one, so the missing
         // table is the sole reason to set it aside.
         ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes (x); DROP TABLE prefs;", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(db);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make(dir / "prefs.sqlite3");
    // Taken before the store touches the file, so the copy can be compared with it byte for byte.
    const std::string before = platform_test::ReadFile(dir / "prefs.sqlite3");
    engine::log::Capture capture;
    auto store = PrefsStore::OpenInDataDir(dir.path());
    ASSERT_TRUE(store->persistent());
    EXPECT_EQ(capture.Count("no preferences table"), 1u);
    auto copies = CorruptCopies(dir.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(platform_test::ReadFile(copies[0]), before);
    EXPECT_TRUE(store->SetInt("after", 1));
    store.reset();
    // Drops the warning from the first open, so the check below covers the reopening alone.
    capture.Clear();
    EXPECT_EQ(PrefsStore::OpenInDataDir(dir.path())->GetInt("after"), 1);
    EXPECT_TRUE(capture.lines().empty());
  }
}

TEST(PrefsStore, ReadShowsTheStoredTypeAndNull) {
  TempDir dir;
  {
    auto store = PrefsStore::OpenInDataDir(dir.path());
    store->SetString("text", "abc");
    store->SetInt("whole", 7);
    store->SetFloat("real", 0.5f);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite3").c_str(), &db), SQLITE_OK);
  // The type column says 0, the same as for text, while the value is NULL. Read has to report what
  // the value column really holds, not infer it from the type.
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES ('nothing', 0, NULL)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  auto store = PrefsStore::OpenInDataDir(dir.path());
  using V = PrefsStore::Row::Value;
  EXPECT_FALSE(store->Read("absent"));
  auto text = store->Read("text");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->type, 0);
  EXPECT_EQ(text->value, V::Text);
  EXPECT_EQ(text->text, "abc");
  EXPECT_EQ(store->Read("whole")->value, V::Integer);
  EXPECT_EQ(store->Read("whole")->integer, 7);
  EXPECT_EQ(store->Read("real")->value, V::Real);
  EXPECT_EQ(store->Read("nothing")->value, V::Null);
  // The keys were inserted as text, whole, real, nothing, so this also pins the sorted order.
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"nothing", "real", "text", "whole"}));
}

// A child writes batches of ten keys, one transaction each, and reports each batch that returned;
// it is killed mid-way. On reopen every reported batch is whole, and no batch is there in part.
TEST(PrefsStore, AKilledWriterLeavesEveryBatchWholeOrAbsent) {
  TempDir dir;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    auto store = PrefsStore::OpenInDataDir(dir.path());
    for (std::int32_t b = 0; b < 1'000'000; ++b) {
      std::vector<PrefsStore::Write> batch;
      for (int k = 0; k < 10; ++k) {
        PrefsStore::Write w;
        w.key = "b" + std::to_string(b) + "." + std::to_string(k);
        w.type = PrefsStore::Type::Int;
        w.integer = b;
        batch.push_back(w);
      }
      // One number per batch, sent after WriteAll returned; batch 7, for example, covers the keys
      // b7.0 to b7.9.
      if (!store->WriteAll(batch) || write(fds[1], &b, sizeof b) != sizeof b) _exit(2);
    }
    _exit(0);
  }
  close(fds[1]);
  // Batches count up from 0 and arrive in order, so the last number stands for all before it; -1
  // means none was reported.
  std::int32_t value = 0, reported = -1;
  bool killed = false;
  while (read(fds[0], &value, sizeof value) == sizeof value) {
    reported = value;
    if (!killed && reported >= 150) {
      kill(child, SIGKILL);
      killed = true;
    }
  }
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  auto store = PrefsStore::OpenInDataDir(dir.path());
  // Looks 50 batches past the last report, because a batch may have been committed just before the
  // kill cut off its report. Those may be there or not, but with all ten keys or none.
  for (std::int32_t b = 0; b <= reported + 50; ++b) {
    int present = 0;
    for (int k = 0; k < 10; ++k) present += store->HasKey("b" + std::to_string(b) + "." + std::to_string(k)) ? 1 : 0;
    if (b <= reported) ASSERT_EQ(present, 10) << "batch " << b;
    else ASSERT_TRUE(present == 0 || present == 10) << "batch " << b << " has " << present << " of 10";
  }
}

TEST(PrefsStore, ACheckpointEmptiesTheWriteAheadLog) {
  TempDir dir;
  // The store stays open to the end of the test: closing the last connection normally removes the
  // log file, and file_size would then throw.
  auto store = PrefsStore::OpenInDataDir(dir.path());
  for (int i = 0; i < 20; ++i) store->SetInt("k" + std::to_string(i), i);
  const auto wal = dir / "prefs.sqlite3-wal";
  ASSERT_GT(std::filesystem::file_size(wal), 0u);
  EXPECT_TRUE(store->Checkpoint());
  // Zero length means the log was truncated, not merely copied into the database and left at its
  // size.
  EXPECT_EQ(std::filesystem::file_size(wal), 0u);
  EXPECT_EQ(store->GetInt("k19"), 19);
}
