// Which copy of a cloud document stays when the server's copy arrives, and what the player data
// keeps on the device for it across a restart.
#include <gtest/gtest.h>

#include "DeviceRows.h"
#include "TempDir.h"
#include "engine/core/Log.h"
#include "game/online/DocumentRevision.h"
#include "game/online/PlayerData.h"
#include "game/online/Storage.h"

namespace {

using Json = nlohmann::ordered_json;
namespace keys = save_keys;

// Each expected choice reads: take the server's copy, the revision to go on from, whether the
// device's copy must go up, whether unsent changes lost. "me" is this install's writer name. With
// the device at 3 and changed, a server copy at 4 by "me" is our own upload: the device keeps its
// copy, moves on to 4, and uploads again just when the values differ. At 5 the same writer no
// longer counts as our answer, so the server wins and the unsent change is a conflict.
TEST(DocumentRevision, TheDeviceKeepsNewerProgressAndALaterServerCopyWins) {
  const Json a = Json{{"coins", 1}}, b = Json{{"coins", 2}};
  struct Case {
    const char* name;
    std::optional<DeviceCopy> device;
    std::optional<ServerCopy> server;
    CopyChoice expected;
  } cases[] = {
      {"a new install takes the server's", std::nullopt, ServerCopy{a, 4, "x"}, {true, 4, false, false}},
      {"the server lacks it: the device's goes up", DeviceCopy{a, 0, false}, std::nullopt, {false, 0, true, false}},
      {"the same revision, nothing changed: the server's", DeviceCopy{a, 3, false}, ServerCopy{b, 3, "x"}, {true, 3, false, false}},
      {"the same revision, changed here: the device's goes up", DeviceCopy{b, 3, true}, ServerCopy{a, 3, "x"}, {false, 3, true, false}},
      {"a later revision from another install wins over unsent changes", DeviceCopy{b, 3, true}, ServerCopy{a, 4, "them"},
       {true, 4, false, true}},
      {"a later revision, nothing changed here", DeviceCopy{a, 3, false}, ServerCopy{b, 5, "them"}, {true, 5, false, false}},
      {"our own upload whose answer was lost", DeviceCopy{b, 3, true}, ServerCopy{a, 4, "me"}, {false, 4, true, false}},
      {"our own upload, and nothing changed since", DeviceCopy{a, 3, true}, ServerCopy{a, 4, "me"}, {false, 4, false, false}},
      {"two on is not our answer", DeviceCopy{b, 3, true}, ServerCopy{a, 5, "me"}, {true, 5, false, true}},
      {"the server went back: the device's goes up again", DeviceCopy{a, 6, false}, ServerCopy{b, 2, "x"}, {false, 6, true, false}},
      {"an old build's copy without a revision, a new install", std::nullopt, ServerCopy{a, 0, ""}, {true, 0, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A missing copy is passed as a null pointer, which differs from a copy at revision 0: that
    // one exists but has not been numbered by an upload.
    const auto r = ChooseCopy(c.device ? &*c.device : nullptr, c.server ? &*c.server : nullptr, "me");
    EXPECT_EQ(r.server, c.expected.server);
    EXPECT_EQ(r.revision, c.expected.revision);
    EXPECT_EQ(r.pending, c.expected.pending);
    EXPECT_EQ(r.conflict, c.expected.conflict);
  }
}

TEST(DocumentRevision, ServerCopiesAreComparedAsDocumentsNotAsText) {
  // The two texts differ in member order, in spacing and in 1 against 1.0, yet hold the same
  // document. A comparison of texts would take them for a change and queue a needless upload.
  EXPECT_TRUE(SameDocument(Json::parse(R"({"a":1,"b":[1,2]})"), Json::parse(R"({"b": [1, 2], "a": 1.0})")));
  EXPECT_FALSE(SameDocument(Json::parse(R"({"a":1})"), Json::parse(R"({"a":2})")));
}

// Builds the text of a server record: the document under "value", next to its revision and the
// writer that sent it.
std::string Wrapped(const Json& value, long long revision, const std::string& writer) {
  return Json{{"value", value}, {"revision", revision}, {"writer", writer}}.dump();
}

TEST(CloudCopies, AChangedDocumentIsKeptWholeOnTheDeviceAndWaitsAcrossARestart) {
  TempDir dir;
  {
    auto p = PlayerData::Open(dir.path());
    p->Set(keys::CurrencyMantissa, "Coin", std::string("5"));
    p->Set(keys::Army, Json::array({Json{{"name", "Melee_1"}, {"x", -1}, {"y", 0}}}));
    p->Commit();
    // Confirming an upload by name moves that document from revision 0 to 1 and takes it off the
    // waiting list. "Main" was not named, so it stays.
    p->Uploaded(std::vector<std::string>{"Merge_01"});
    EXPECT_EQ(p->CloudRevision("Merge_01"), 1);
    EXPECT_EQ(p->DocumentsToUpload(), std::vector<std::string>{"Main"});
  }
  auto p = PlayerData::Open(dir.path());
  EXPECT_EQ(p->DocumentsToUpload(), std::vector<std::string>{"Main"}) << "what waited still waits";
  EXPECT_EQ(p->CloudRevision("Merge_01"), 1);
  const auto records = p->BeforeUpload();
  ASSERT_EQ(records.size(), 1u);
  // "Main" has not been uploaded yet, so its record carries 1, the revision it will have once the
  // server accepts it, and not the 0 it stands at now.
  EXPECT_EQ(records[0].Revision, 1);
  EXPECT_EQ(records[0].PermissionRead, 1);
  EXPECT_EQ(Json::parse(records[0].Value)["value"]["currencyMantissa_Coin"], "5");
  EXPECT_FALSE(p->cloudFetched()) << "a new run fetches before it uploads";
}

TEST(CloudCopies, ADocumentOfEntriesStartedWithoutTheServerGoesUpWholeWithThisRunsEntriesOverIt) {
  TempDir dir;
  {
    // There is no Commit in this block: both values are still on the device at the next open, so
    // closing the player data saves what is pending.
    auto p = PlayerData::Open(dir.path());
    p->Set(keys::CurrencyMantissa, "Coin", std::string("5"));
    p->Set(keys::CurrencyMantissa, "Gem", std::string("7"));
  }
  auto p = PlayerData::Open(dir.path());  // no fetch: "Main" starts empty for reads
  // Only Gem is written in this run. If the upload held just this run's entries, it would replace
  // the server's document with one that lacks Coin.
  p->Set(keys::CurrencyMantissa, "Gem", std::string("9"));
  const auto records = p->BeforeUpload();
  ASSERT_EQ(records.size(), 1u);
  const Json main = Json::parse(records[0].Value)["value"];
  EXPECT_EQ(main["currencyMantissa_Coin"], "5") << "the device's copy of the entry the run did not write";
  EXPECT_EQ(main["currencyMantissa_Gem"], "9");
}

TEST(CloudCopies, AServerCopyThatWinsReplacesTheDevicesValuesAndAReadDocumentAsksForARebuild) {
  TempDir dir;
  auto p = PlayerData::Open(dir.path());
  p->Set(keys::CurrencyMantissa, "Coin", std::string("5"));
  p->Set(keys::CurrencyExponent, "Coin", std::string("0"));
  p->Set(keys::Army, Json::array());
  p->Commit();
  engine::log::Capture log;
  // Both device documents are at revision 0 with unsent changes, so the server's revisions 3 and 2
  // win. The third text cannot be parsed; it is logged and skipped without stopping the other two.
  const auto replaced = p->AdoptFetched({
      {"Main", Wrapped({{"currencyMantissa_Coin", "8"}, {"currencyExponen_Coin", "1"}}, 3, "them")},
      {"Merge_01", Wrapped(Json::array({Json{{"name", "Heavy_1"}, {"x", -2}, {"y", 1}}}), 2, "them")},
      {"Profile", "not a record"},
  });
  EXPECT_EQ(replaced, (std::vector<std::string>{"Main", "Merge_01"}));
  EXPECT_TRUE(log.Contains("the server holds a later \"Main\""));
  EXPECT_TRUE(log.Contains("the server's \"Profile\" is not a document"));
  EXPECT_TRUE(p->cloudFetched());
  // The device copies follow the server's, so an offline start reads them too.
  EXPECT_EQ(DeviceRows(*p).GetString("currencyMantissa_Coin"), "8");
  EXPECT_EQ(DeviceRows(*p).GetString("currencyExponen_Coin"), "1");
  EXPECT_EQ(Json::parse(DeviceRows(*p).GetString("Merge_01"))[0]["name"], "Heavy_1");
  // The beaten copy is put aside under the same kind of name as a damaged one, although it can be
  // read, so the player's unsent 5 coins can still be found.
  EXPECT_EQ(Json::parse(DeviceRows(*p).GetString("Cloud_Main.unreadable"))["value"]["currencyMantissa_Coin"], "5");
  EXPECT_TRUE(p->DocumentsToUpload().empty());
  // The documents are dropped before the read, so the answer comes from the adopted copy and not
  // from what this run had built up.
  p->ForgetDocuments();
  EXPECT_EQ(p->Get(keys::CurrencyMantissa, "Coin"), "8");
  EXPECT_EQ(p->CloudRevision("Main"), 3);
}

TEST(CloudCopies, AnUploadThatRanWhileTheDocumentChangedLeavesItWaitingOneRevisionOn) {
  auto p = PlayerData::InMemory();
  p->Set(keys::CurrencyMantissa, "Coin", std::string("5"));
  const auto sent = p->BeforeUpload();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Revision, 1);
  // Changed after the records were made but before the server's answer, as happens when play goes
  // on during an upload.
  p->Set(keys::CurrencyMantissa, "Coin", std::string("6"));
  p->Commit();
  // Given the records themselves and not just names, so the content sent can be compared with the
  // present one. The server now has revision 1 with 5 coins; the 6 coins still wait and go up as
  // revision 2.
  p->Uploaded(sent);
  EXPECT_EQ(p->CloudRevision("Main"), 1);
  ASSERT_EQ(p->DocumentsToUpload(), std::vector<std::string>{"Main"});
  EXPECT_EQ(p->BeforeUpload()[0].Revision, 2);
}

TEST(CloudCopies, ADamagedDeviceCopyIsKeptAsideAndTheServersIsTaken) {
  TempDir dir;
  {
    auto p = PlayerData::Open(dir.path());
    // The text is valid JSON, but its revision is a word where a number belongs, so the check has
    // to look at the types as well.
    DeviceRows(*p).SetString("Cloud_Main", R"({"revision":"many","value":{}})");
  }
  engine::log::Capture log;
  auto p = PlayerData::Open(dir.path());
  EXPECT_TRUE(log.Contains("\"Cloud_Main\" is not a cloud document's copy"));
  EXPECT_EQ(DeviceRows(*p).GetString("Cloud_Main.unreadable"), R"({"revision":"many","value":{}})");
  EXPECT_TRUE(p->DocumentsToUpload().empty());
  // With the damaged copy out of the way the device has nothing to compare, so even revision 1 is
  // accepted.
  p->AdoptFetched({{"Main", Wrapped({{"currencyMantissa_Coin", "3"}}, 1, "x")}});
  p->ForgetDocuments();
  EXPECT_EQ(p->Get(keys::CurrencyMantissa, "Coin"), "3");
}

}  // namespace
