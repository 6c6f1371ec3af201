// PlayerData on its own: the read rule, the write of every declared copy, the frame's one
// transaction, what happens to a value that cannot be read, and the seam the upload will use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "DeviceRows.h"
#include "SavedStore.h"
#include "TempDir.h"
#include "engine/core/Log.h"
#include "game/online/Data.h"
#include "game/online/PlayerData.h"
#include "game/online/Storage.h"

using Json = nlohmann::ordered_json;
using Source = PlayerData::Source;
namespace keys = save_keys;

namespace {

// A document as the game server would have filled the cache with it.
void PutInCache(PlayerData& p, const std::string& name, const Json& value) { p.cache().Save(name, value); }

// The stores hold different values, so the value read shows which one answered, and Where must
// name the same one. In the first case 1.5 comes from the document although the device has 2.5.
TEST(PlayerDataReading, TheDocumentWinsThenTheDeviceThenTheDefault) {
  struct Case {
    const char* name;
    std::optional<std::string> document, device;
    std::string expected;
    Source source;
  } cases[] = {
      {"both: the document, even when the device is newer", "1.5", "2.5", "1.5", Source::Document},
      {"device only", std::nullopt, "2.5", "2.5", Source::Device},
      {"neither: the default", std::nullopt, std::nullopt, "", Source::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = PlayerData::InMemory();
    // Placed before the first read, so no reload is needed for the document to be seen.
    if (c.document) PutInCache(*p, "Main", Json{{"currencyMantissa_Coin", *c.document}});
    if (c.device) DeviceRows(*p).SetString("currencyMantissa_Coin", *c.device);
    EXPECT_EQ(p->Where(keys::CurrencyMantissa, "Coin"), c.source);
    EXPECT_EQ(p->Get(keys::CurrencyMantissa, "Coin"), c.expected);
  }
}

TEST(PlayerDataReading, AWholeDocumentKeyReadsTheDocumentThenTheDevicesJsonText) {
  auto p = PlayerData::InMemory();
  DeviceRows(*p).SetString("Merge_01", R"([{"name":"Heavy_1","x":-1,"y":2}])");
  EXPECT_EQ(p->Get(keys::Army)[0]["name"], "Heavy_1");
  PutInCache(*p, "Merge_01", Json::array({Json{{"name", "Melee_2"}, {"x", 0}, {"y", 0}}}));
  // The read above has already looked for this document and found none. A change made directly in
  // the cache is seen after this call.
  p->ReloadDocuments();
  EXPECT_EQ(p->Get(keys::Army)[0]["name"], "Melee_2");
  EXPECT_EQ(p->Get(keys::Profile), Json::object());  // the table's default
}

// Follows three keys with different homes: the currency goes to a device row and the document
// "Main", the tutorial step to the parameter list, and the army to a device row and its own
// document. The tutorial step belongs to no document, so it adds nothing to the upload list.
TEST(PlayerDataWriting, OneCallWritesEveryDeclaredCopyAndMarksTheDocumentForUpload) {
  auto p = PlayerData::InMemory();
  EXPECT_TRUE(p->DocumentsToUpload().empty());
  p->Set(keys::CurrencyMantissa, "Gem", std::string("4.2"));
  p->Set(keys::TutorialStep, 5);
  p->Set(keys::Army, Json::array({Json{{"name", "Range_1"}, {"x", 1}, {"y", 1}}}));
  EXPECT_EQ(DeviceRows(*p).GetString("currencyMantissa_Gem"), "4.2");
  EXPECT_EQ(p->Document("Main").Get<std::string>("currencyMantissa_Gem", ""), "4.2");
  EXPECT_EQ(p->params().GetInt("Tutorial", -1), 5);
  EXPECT_EQ(Json::parse(DeviceRows(*p).GetString("Merge_01"))[0]["name"], "Range_1");
  EXPECT_EQ(p->Document("Merge_01").value()[0]["name"], "Range_1");
  EXPECT_EQ(p->DocumentsToUpload(), (std::vector<std::string>{"Main", "Merge_01"}));
  // The documents reach the cache once per commit, in its record form.
  const auto records = p->BeforeUpload();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Key, "Main");
  // The exact text shows that "Main" holds just the entry written to it and that the tutorial step
  // has not slipped in.
  EXPECT_EQ(records[0].Value, R"({"value":{"currencyMantissa_Gem":"4.2"}})");
  p->Uploaded({"Main"});
  EXPECT_EQ(p->DocumentsToUpload(), std::vector<std::string>{"Merge_01"});
  p->Set(keys::CurrencyExponent, "Gem", std::string("0"));
  // A new write to "Main" makes it wait again. It is listed before "Merge_01", which has waited
  // longer, so the order of the list is not the order of the writes.
  EXPECT_EQ(p->DocumentsToUpload(), (std::vector<std::string>{"Main", "Merge_01"}));
}

TEST(PlayerDataWriting, AKeyMissingFromTheTableIsNamedInTheLog) {
  auto p = PlayerData::InMemory();
  // A key declared outside the table, as a new one would be if its author forgot to add it there.
  static constexpr IntKey kStray{"StrayCounter", kDevice, 0, "nobody"};
  engine::log::Capture cap;
  p->Set(kStray, 1);
  p->Set(kStray, 2);
  EXPECT_EQ(cap.Count("\"StrayCounter\" is not in the table of saved keys"), 1u);
  p->Set(keys::Sound, 0);
  // The count is still 1: the second write of the stray key was not reported again, and a key from
  // the table is not reported at all.
  EXPECT_EQ(cap.Count("is not in the table"), 1u);
}

TEST(PlayerDataFrames, AFramesWritesReachTheDiskTogetherAtItsCommit) {
  TempDir dir;
  auto p = PlayerData::Open(dir.path());
  // Writes out anything that opening the store left pending, so the one commit counted below
  // belongs to this frame alone.
  p->Commit();
  const auto before = p->commits();
  p->Set(keys::CurrencyMantissa, "Coin", std::string("8"));
  p->Set(keys::CurrencyExponent, "Coin", std::string("1"));
  p->Set(keys::TutorialStep, 3);
  // Nothing of the frame is on the disk yet: a process killed now leaves the old store.
  CopyStoreAsKilled(dir.path(), dir.path() / "killed");
  {
    // A copy is opened, not the live folder, so the look at the disk neither disturbs the running
    // store nor sees its uncommitted writes. Mantissa and exponent are checked together because
    // one without the other would give a wrong amount.
    ClosedStore killed(dir.path() / "killed");
    EXPECT_FALSE(killed.rows().HasKey("currencyMantissa_Coin"));
    EXPECT_FALSE(killed.rows().HasKey("currencyExponen_Coin"));
  }
  p->EndFrame(0.1);
  EXPECT_EQ(p->commits(), before + 1);
  CopyStoreAsKilled(dir.path(), dir.path() / "after");
  ClosedStore after(dir.path() / "after");
  EXPECT_EQ(after.rows().GetString("currencyMantissa_Coin"), "8");
  EXPECT_EQ(after.rows().GetString("currencyExponen_Coin"), "1");
  // The tutorial step has no row of its own to look for; it is read through the player data, out
  // of the parameter list.
  EXPECT_EQ(after.player().Get(keys::TutorialStep), 3);
  // A frame that wrote nothing commits nothing.
  p->EndFrame(0.2);
  EXPECT_EQ(p->commits(), before + 1);
}

// SQLite appends each commit to the "-wal" file, and a checkpoint moves those pages into the
// database. Without checkpoints the file would grow for as long as the game runs.
TEST(PlayerDataFrames, TheLogIsCheckpointedEveryFewSecondsOfPlay) {
  TempDir dir;
  auto p = PlayerData::Open(dir.path());
  const auto wal = dir.path() / "prefs.sqlite3-wal";
  double t = 0;
  p->Set(keys::Sound, 0);
  p->EndFrame(t += 1.0 / 60);
  ASSERT_GT(std::filesystem::file_size(wal), 0u);
  // Plays frames of 1/60 second with a write in each, up to 0.1 second before the checkpoint is
  // due. The log must still have content then, which shows that it is not emptied at every commit.
  for (; t < PlayerData::kCheckpointEvery - 0.1; t += 1.0 / 60) {
    p->Set(keys::Sound, static_cast<int>(t * 60) % 2);
    p->EndFrame(t);
  }
  EXPECT_GT(std::filesystem::file_size(wal), 0u);
  p->Set(keys::Sound, 1);
  p->EndFrame(PlayerData::kCheckpointEvery + 0.1);
  // The size is exactly 0, so the checkpoint also cuts the file; a plain checkpoint would leave it
  // at its old length.
  EXPECT_EQ(std::filesystem::file_size(wal), 0u);
}

// The hooks get the number of the commit, counted from 1. The second Commit has nothing to write,
// so it calls no hook and uses up no number, and the later EndFrame is therefore commit 2.
TEST(PlayerDataFrames, TheCommitHooksSeeEachCommitInOrder) {
  auto p = PlayerData::InMemory();
  std::vector<std::string> seen;
  p->beforeCommit = [&](std::uint64_t n) { seen.push_back("before " + std::to_string(n)); };
  p->afterCommit = [&](std::uint64_t n) { seen.push_back("after " + std::to_string(n)); };
  p->Set(keys::Gas, 3);
  p->Commit();
  p->Commit();  // nothing pending
  p->Set(keys::Gas, 2);
  p->EndFrame(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"before 1", "after 1", "before 2", "after 2"}));
}

// What each kind of unreadable value becomes: absent for its reader, with its text kept aside.
TEST(PlayerDataUnreadable, AValueOfAnotherTypeNullOrNotJsonIsKeptAsideWithALogLine) {
  // The damage is done by SQL on a closed store, because the typed setters could not store such
  // values. NULL has no text of its own and is kept as the word "NULL".
  struct Case {
    const char* name;
    std::string sql;  // run on the closed store
    std::function<bool(PlayerData&)> readsAsMissing;
    std::string kept;  // under "<key>.unreadable"
    std::string key;
  } cases[] = {
      {"a whole number stored as text", "INSERT OR REPLACE INTO prefs VALUES ('Sound', 0, 'loud')",
       [](PlayerData& p) { return !p.Find(keys::Sound); }, "loud", "Sound"},
      {"a text stored as a number", "INSERT OR REPLACE INTO prefs VALUES ('currencyMantissa_Coin', 2, 80.5)",
       [](PlayerData& p) { return !p.Find(keys::CurrencyMantissa, "Coin"); }, "80.5", "currencyMantissa_Coin"},
      {"NULL", "INSERT OR REPLACE INTO prefs VALUES ('TimeCash', 2, NULL)",
       [](PlayerData& p) { return !p.Find(keys::EnergyCountdown); }, "NULL", "TimeCash"},
      {"a list that is not JSON", "INSERT OR REPLACE INTO prefs VALUES ('Merge_01', 0, '[{\"name\":')",
       [](PlayerData& p) { return !p.Find(keys::Army); }, "[{\"name\":", "Merge_01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    { ClosedStore made(dir.path()); }
    // The block above has created the store with its table and closed it again, so this statement
    // has a table to write to and no open store to compete with.
    ExecSql(dir.path() / "prefs.sqlite3", c.sql);
    engine::log::Capture cap;
    auto p = PlayerData::Open(dir.path());
    EXPECT_TRUE(c.readsAsMissing(*p));
    // The search includes both quotes, so a mention of the ".unreadable" name does not count as a
    // second line about the key.
    EXPECT_EQ(cap.Count("\"" + c.key + "\""), 1u);
    EXPECT_EQ(DeviceRows(*p).GetString(c.key + ".unreadable"), c.kept);
    // Read again: the same text is not kept twice.
    EXPECT_TRUE(c.readsAsMissing(*p));
    EXPECT_FALSE(DeviceRows(*p).HasKey(c.key + ".unreadable.1"));
  }
}

// Keeping the same text again returns the name it already has, so reading a damaged value
// repeatedly does not fill the store. A different text never overwrites an earlier one: "second"
// gets .1 and "third" gets .2.
TEST(PlayerDataUnreadable, AnotherUnreadableTextGetsTheNextNumberedName) {
  auto p = PlayerData::InMemory();
  EXPECT_EQ(p->KeepAside("Data", "first"), "Data.unreadable");
  EXPECT_EQ(p->KeepAside("Data", "first"), "Data.unreadable");
  EXPECT_EQ(p->KeepAside("Data", "second"), "Data.unreadable.1");
  EXPECT_EQ(p->KeepAside("Data", "third"), "Data.unreadable.2");
  EXPECT_EQ(DeviceRows(*p).GetString("Data.unreadable.1"), "second");
}

TEST(PlayerDataUnreadable, ADocumentEntryOfAnotherTypeGivesWayToTheDeviceCopy) {
  auto p = PlayerData::InMemory();
  // 42 is a number where the key holds text. The entry is treated as missing, not converted, so
  // the read goes on to the device's "3".
  PutInCache(*p, "Main", Json{{"currencyMantissa_Cup", 42}});
  DeviceRows(*p).SetString("currencyMantissa_Cup", "3");
  engine::log::Capture cap;
  EXPECT_EQ(p->Get(keys::CurrencyMantissa, "Cup"), "3");
  EXPECT_EQ(cap.Count("\"currencyMantissa_Cup\""), 1u);
  // The document's name is put in front, so this text cannot collide with one kept aside from the
  // device row of the same key.
  EXPECT_EQ(DeviceRows(*p).GetString("Main.currencyMantissa_Cup.unreadable"), "42");
}

TEST(SaveKeyTable, NamesArePartFilledAndNoTwoKeysOfOneStoreShareAName) {
  EXPECT_EQ(keys::CurrencyMantissa.For("Coin"), "currencyMantissa_Coin");
  EXPECT_EQ(keys::SavedNumber.For("Language"), "Language_Value");
  EXPECT_EQ(keys::Unreadable.For("Data"), "Data.unreadable");
  EXPECT_EQ(keys::TutorialStep.For(), "Tutorial");
  // stores is a set of bits. Two keys may share a name as long as they have no store in common;
  // with a common bit, one would overwrite the other's value.
  const auto& all = AllSaveKeys();
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j)
      EXPECT_FALSE(all[i].name == all[j].name && (all[i].stores & all[j].stores)) << all[i].name;
  // Each stored name of the game maps to the key it was written as.
  auto owner = [&](const std::string& stored) {
    // The first match is the answer, so a pattern that also fits another key's names would show up
    // here as the wrong owner.
    for (const auto& k : all)
      if (k.Matches(stored)) return std::string(k.name);
    return std::string("?");
  };
  // A placeholder may contain underscores: it stands for "Merge_Gem" here. In the unreadable names
  // the second one takes ".3", and nothing for the first text kept.
  EXPECT_EQ(owner("currencyExponen_Merge_Gem"), "currencyExponen_{}");
  EXPECT_EQ(owner("Language_Value"), "{}_Value");
  EXPECT_EQ(owner("Data.unreadable.3"), "{}.unreadable{}");
  EXPECT_EQ(owner("Unheard_Of"), "?");
}

}  // namespace
