/*
 * Runs the game on a temporary folder and checks what its parameter list and its cloud documents
 * leave behind. The parameter list lives in memory as key and text pairs and goes to the device as
 * one JSON text, its entries compressed inside, when the game saves. A document works the other
 * way round: setting an entry writes the whole document at once to a shared cache, which holds one
 * list of known records and one of records waiting for upload. Both are reached through instances
 * the tests use while a game run is alive, so each test starts its run first. A restart is a
 * second run on the same folder, after the first has ended.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "DeviceRows.h"
#include "GameFixture.h"
#include "engine/core/Log.h"
#include "game/base/Services.h"
#include "game/online/Data.h"
#include "game/online/Storage.h"
#include "game/base/tools/StringCompressor.h"
#include "game/shell/GameManager.h"

namespace {

// Returns what the command printed, or an empty text when it could not be started. The exit status
// is dropped, so a failing pipeline shows only as wrong or missing output in the caller's
// comparison.
std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(DataTest, WithoutAStoredValueTheListIsEmptyAndDefaultsAnswer) {
  TempDir dir;
  GameRun run(dir.path(), 1, true);
  auto* d = Data::instance();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->Params.empty());
  EXPECT_EQ(d->GetInt("anything", 7), 7);
  EXPECT_FLOAT_EQ(d->GetFloat("anything", 1.5f), 1.5f);
}

TEST(DataTest, SetIntKeepsOneEntryPerKeyAndNothingReachesTheDeviceUntilSave) {
  TempDir dir;
  GameRun run(dir.path(), 1, true);
  auto* d = Data::instance();
  auto rows = RunningRows();
  auto* prefs = &rows;
  // The stored text is compared with this earlier one, not with an empty one, so the test holds
  // whatever the start of the run has already stored.
  const std::string before = prefs->GetString("Data", "");
  d->SetInt("level", 1);
  d->SetInt("level", 2);
  d->SetFloat("speed", 0.1f);
  ASSERT_EQ(d->Params.size(), 2u);
  // The second write to "level" replaced the value in place: the entry is still first and reads
  // "2". Values are held as text, and 0.1f becomes "0.1", without the extra digits it would show
  // when widened to a double.
  EXPECT_EQ(d->Params[0].value, "2");
  EXPECT_EQ(d->Params[1].value, "0.1");
  EXPECT_EQ(prefs->GetString("Data", ""), before);
  GameManager::SaveData();  // the list with the player's gems, as the game saves it
  EXPECT_NE(prefs->GetString("Data", ""), before);
}

TEST(DataTest, SavedValueHasTheStoredFormatAndDecodesWithStandardTools) {
  TempDir dir;
  GameRun run(dir.path(), 1, true);
  auto* d = Data::instance();
  d->SetInt("Merge_Level", 12);
  d->SetFloat("food", 2.5f);
  GameManager::SaveData();
  const std::string text = RunningRows().GetString("Data", "");
  // Parsed as ordered_json because the order of the keys is part of the format checked here; plain
  // json would sort them to gem, saveData, score.
  auto j = nlohmann::ordered_json::parse(text);
  ASSERT_TRUE(j.is_object());
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"score", "gem", "saveData"}));
  EXPECT_EQ(j["score"], 0);
  EXPECT_EQ(j["gem"], 20);  // the new player's gems
  const auto file = dir.path() / "saveData.b64";
  std::ofstream(file) << j["saveData"].get<std::string>();
  // The decoded bytes start with four that are not part of the gzip stream. tail -c +5 begins its
  // output at the fifth byte, and gunzip would reject the data without that step.
  const std::string decoded = Shell("base64 -d '" + file.string() + "' | tail -c +5 | gunzip");
  EXPECT_EQ(decoded, R"([{"key":"Merge_Level","value":"12"},{"key":"food","value":"2.5"}])");
}

TEST(DataTest, ParameterListSurvivesARestart) {
  TempDir dir;
  {
    // The inner scope ends the first run before the second one opens the same folder.
    GameRun run(dir.path(), 1, true);
    Data::instance()->SetInt("wins", 4);
    GameManager::SaveData();
  }
  GameRun again(dir.path(), 1, true);
  EXPECT_EQ(Data::instance()->GetInt("wins", 0), 4);
}

TEST(DataTest, ListThatDecompressesToEmptyObjectLeavesParamsEmpty) {
  TempDir dir;
  GameRun run(dir.path(), 1, true);
  auto* d = Data::instance();
  // An entry set beforehand shows that loading replaces the list; a load that merged would leave
  // "x" behind.
  d->SetInt("x", 1);
  const std::string text = std::string(R"({"score":0,"gem":5,"saveData":")") +
                           Korvel::Compress::String::StringCompressor::CompressString("{}") + "\"}";
  d->LoadGameData(text);
  EXPECT_TRUE(d->Params.empty());
}

struct BadData {
  const char* name;
  std::string text;
};

TEST(DataTest, UnreadableStoredValuesAreKeptAndTheGameStartsFromDefaults) {
  // Each text passes one more stage than the one before it: the outer JSON, the base64, the gzip,
  // and last the shape of the list, which here is a JSON string.
  const std::vector<BadData> cases = {
      {"not json", "{{{"},
      {"saveData not base64", R"({"score":0,"gem":1,"saveData":"%%%"})"},
      {"saveData not gzip", std::string(R"({"score":0,"gem":1,"saveData":")") + "AAAAAGhlbGxv" + "\"}"},
      {"list not an array", std::string(R"({"score":0,"gem":1,"saveData":")") +
                                Korvel::Compress::String::StringCompressor::CompressString("\"text\"") + "\"}"},
  };
  for (auto& c : cases) {
    TempDir dir;
    { GameRun run(dir.path(), 1, true); }
    {  // the store as another build (or damage) left it, with no game running
      // The run above has created a normal store and closed it. This block changes a single row
      // and closes the store again before the next run reads it.
      auto store = PlayerData::Open(dir.path());
      DeviceRows(*store).SetString("Data", c.text);
    }
    // Has to exist before the run starts, because the stored list is read, and the error logged,
    // during the start.
    engine::log::Capture cap;
    GameRun run(dir.path(), 1, true);
    auto* d = Data::instance();
    EXPECT_TRUE(d->Params.empty()) << c.name;
    size_t errors = 0;
    for (auto& l : cap.lines())
      if (l.find("Data: ") == 0) ++errors;
    EXPECT_EQ(errors, 1u) << c.name;
    // The unreadable text is kept under its own key.
    EXPECT_EQ(RunningRows().GetString("Data.unreadable", ""), c.text) << c.name;
  }
}

TEST(StorageTest, LoadOnAnEmptyCacheThenSetCreatesTheRecordInBothLists) {
  TempDir dir;
  GameRun run(dir.path(), 1, true);
  Storage::StorageData doc;
  doc.Load("Cards");
  // Loaded tells a document that was found from one that merely started empty; a missing record is
  // no error.
  EXPECT_FALSE(doc.Loaded);
  EXPECT_TRUE(doc.data.empty());
  auto* s = Storage::Instance();
  EXPECT_FALSE(s->Exist("Cards"));
  doc.Set("count", 3);
  ASSERT_TRUE(s->Exist("Cards"));
  // Answers with a blank record when the key is missing, so the comparisons below fail with a
  // readable message.
  auto find = [](const std::vector<StorageRecord>& l) {
    for (auto& r : l)
      if (r.Key == "Cards") return r;
    return StorageRecord{};
  };
  auto rec = find(s->storage);
  EXPECT_EQ(rec.Collection, "Tank");
  // Only the army and the profile are for other players to read.
  EXPECT_EQ(rec.PermissionRead, 1);
  EXPECT_EQ(rec.PermissionWrite, 1);
  EXPECT_EQ(rec.Value, R"({"value":{"count":3}})");
  EXPECT_EQ(find(s->saveStorage).Value, rec.Value);
  EXPECT_EQ(doc.Get<int>("count", 0), 3);
  EXPECT_EQ(doc.Get<std::string>("count", "fallback"), "fallback");  // wrong type: the default
}

TEST(StorageTest, UnchangedSaveChangesNothingAndAfterUploadTheSameDocumentQueuesAgain) {
  TempDir dir;
  GameRun run(dir.path(), 1, true);
  auto* s = Storage::Instance();
  Storage::StorageData doc;
  doc.Load("Profile");
  doc.Set("name", std::string("علی"));
  // Counted, not assumed to be one, since the start of the run may have queued documents of its
  // own.
  const size_t pending = s->saveStorage.size();
  doc.Save();
  EXPECT_EQ(s->saveStorage.size(), pending);
  s->saveStorage.clear();  // what an upload does
  // The content is the same as in the cache, yet it must queue again: a save that skipped every
  // document equal to its cached copy would leave this list empty.
  doc.Save();
  EXPECT_EQ(s->saveStorage.size(), 1u);
}

TEST(StorageTest, RemoveWithoutSetLeavesTheCachedRecord) {
  TempDir dir;
  GameRun run(dir.path(), 1, true);
  Storage::StorageData doc;
  doc.Load("Main2");
  doc.Set("a", 1);
  doc.Set("b", 2);
  // Remove changes this object alone, while Set has already written "a" and "b" to the cache. The
  // second reader therefore still finds "a".
  doc.Remove("a");
  EXPECT_FALSE(doc.Has("a"));
  Storage::StorageData reread;
  reread.Load("Main2");
  EXPECT_TRUE(reread.Loaded);
  EXPECT_TRUE(reread.Has("a"));
}

TEST(StorageTest, DocumentReadBackFromTheCacheKeepsNestedValues) {
  TempDir dir;
  GameRun run(dir.path(), 1, true);
  Storage::StorageData doc;
  doc.Load("Merge_01");
  nlohmann::ordered_json army = nlohmann::ordered_json::array({{{"name", "Sol_1"}, {"x", 1.5}}});
  doc.Set("army", army);
  Storage::StorageData other;
  other.Load("Merge_01");
  ASSERT_TRUE(other.Loaded);
  EXPECT_EQ(other.Get<nlohmann::ordered_json>("army", {}), army);
  EXPECT_EQ(Storage::Instance()->Load("nothing"), nullptr);
}

}  // namespace
