// The cloud save against a real lashkar-server, across real quits and restarts: what waits for
// upload is kept on the device and goes up at the next chance; an older server copy never
// replaces newer progress of the device while a newer one (another install on the account)
// wins; nothing goes up before the player's documents were fetched; only the army and the
// profile are for other players to read.
#include <gtest/gtest.h>

#include "OnlineKit.h"
#include "SavedStore.h"
#include "engine/core/Log.h"
#include "engine/core/Input.h"
#include "game/cards/CardController.h"
#include "game/economy/CurrencyManager.h"
#include "game/merge/MergeManager.h"

using namespace online;
using SpecialData::NameCurrency;

namespace {

MergeManager& Arena() { return *MergeManager::Instance; }
int Army() { return Arena().friend_.count; }
void Buy(int soldiers) {
  auto* cm = CurrencyManager::Instance();
  cm->AddCurrency(Arena().price.type, 1000, "", "");
  for (int i = 0; i < soldiers; ++i) Arena().MakeItem();
}
size_t ArmyOn(const Account& server) {
  const auto objects = server.Objects();
  auto it = objects.find("Merge_01");
  return it == objects.end() ? 0 : it->second["value"].size();
}
long long RevisionOn(const Account& server, const std::string& key) {
  const auto objects = server.Objects();
  auto it = objects.find(key);
  return it == objects.end() ? -1 : it->second.value("revision", 0LL);
}

struct CloudSave : ::testing::Test {
  TempDir dir;
  Server server{dir.path() / "server"};
  std::filesystem::path data = dir.path() / "player";
  std::vector<std::string> args(std::vector<std::string> more = {}) {
    more.insert(more.begin(), {"--set", "server.uploadEvery=5"});
    return ServerArgs(server.port(), more);
  }
  Account Me() { return Account(server.port(), DeviceIdOf(data)); }
};

TEST_F(CloudSave, TheServerGoingDownMidGameCostsNothingAndTheUploadsResumeWhenItIsBack) {
  GameRun run(data, 1, false, {}, args());
  ASSERT_TRUE(Online());
  Buy(2);
  ASSERT_TRUE(Settle(run, NothingWaits));
  Account me = Me();
  EXPECT_EQ(ArmyOn(me), 2u);

  server.Kill();
  Buy(2);  // play goes on
  Play(run, 12);  // two upload times pass while nobody answers
  EXPECT_EQ(Army(), 4);
  EXPECT_FALSE(GameServices::Get().player->DocumentsToUpload().empty());
  // A search offline meets a generated opponent.
  Arena().StartPlay();
  Play(run, 1);
  EXPECT_EQ(Arena().opponentSource, "generated");
  Arena().BackToPlay();

  server.Start();
  ASSERT_TRUE(Settle(run, NothingWaits)) << "the next upload time sends what waited";
  EXPECT_EQ(ArmyOn(me), 4u);
  EXPECT_GE(RevisionOn(me, "Merge_01"), 2) << "a revision after the one the device started from";
}

TEST_F(CloudSave, ProgressMadeWhileTheServerWasDownSurvivesAQuitAndGoesUpAtTheNextStart) {
  {
    GameRun run(data, 1, false, {}, args());
    Buy(1);
    ASSERT_TRUE(Settle(run, NothingWaits));
    server.Kill();
    Buy(2);
    Play(run, 1);
  }  // the quit's upload finds nobody: the army stays on the device, waiting
  {
    ClosedStore closed(data);
    EXPECT_NE(closed.rows().GetString("Cloud_Merge_01").find("\"pending\":true"), std::string::npos);
  }
  server.Start();
  Account me = Me();
  EXPECT_EQ(ArmyOn(me), 1u);
  // The server's copy is the one the device's descends from: the device's newer one stays and goes up.
  GameRun run(data, 1, false, {}, args());
  EXPECT_EQ(Army(), 3);
  ASSERT_TRUE(Settle(run, NothingWaits));
  EXPECT_EQ(ArmyOn(me), 3u);
  EXPECT_GE(RevisionOn(me, "Merge_01"), 2) << "a revision after the one the device started from";
}

TEST_F(CloudSave, ALaterCopyFromAnotherInstallOnTheAccountWinsAndTheUnsentChangesAreKeptAside) {
  const auto other = dir.path() / "other";
  {
    GameRun run(data, 1, false, {}, args());
    Buy(1);
    ASSERT_TRUE(Settle(run, NothingWaits));
  }
  // Another install of the same account (the same device id in another data directory).
  std::filesystem::create_directories(other);
  std::filesystem::copy_file(data / "device-id", other / "device-id");
  {
    GameRun run(other, 1, false, {}, args());
    EXPECT_EQ(Army(), 1) << "the new install starts from the server's copy";
    Buy(2);
    ASSERT_TRUE(Settle(run, NothingWaits));
  }
  Account me = Me();
  ASSERT_EQ(ArmyOn(me), 3u);
  // Meanwhile the first install played offline.
  server.Kill();
  {
    GameRun run(data, 1, false, {}, args({"--set", "server.startWait=0.2"}));
    Buy(3);
    Play(run, 0.5);
    ASSERT_EQ(Army(), 4);
  }
  server.Start();
  engine::log::Capture log;
  GameRun run(data, 1, false, {}, args());
  EXPECT_EQ(Army(), 3) << "the later server copy wins";
  EXPECT_TRUE(log.Contains("the server holds a later \"Merge_01\""));
  EXPECT_EQ(Json::parse(RunningRows().GetString("Cloud_Merge_01.unreadable"))["value"].size(), 4u)
      << "the replaced changes are kept on the device";
  ASSERT_TRUE(Settle(run, NothingWaits));
  EXPECT_EQ(ArmyOn(me), 3u);
}

TEST_F(CloudSave, AnOfflineStartUploadsNothingBeforeTheFetchAndALaterServerCopyRebuildsTheGame) {
  {
    GameRun run(data, 1, false, {}, args());
    Buy(3);
    ASSERT_TRUE(Settle(run, NothingWaits));
  }
  Account me = Me();
  ASSERT_EQ(ArmyOn(me), 3u);
  const std::string deviceId = DeviceIdOf(data);
  // The device lost its data, and the server does not answer when the game starts again.
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  std::ofstream(data / "device-id") << deviceId << "\n";
  server.Kill();
  GameRun run(data, 1, false, {}, args({"--set", "server.startWait=0.2"}));
  EXPECT_EQ(Army(), 0);
  Buy(1);  // a near-empty army, played offline
  Play(run, 1);
  EXPECT_EQ(Army(), 1);
  server.Start();
  // The retry signs in, fetches, and the server's later copy replaces what the scene was built from.
  ASSERT_TRUE(Settle(run, [] { return Online() && Army() == 3; }));
  EXPECT_EQ(ArmyOn(me), 3u) << "the near-empty army never replaced the server's";
  ASSERT_TRUE(Settle(run, NothingWaits));
  EXPECT_EQ(ArmyOn(me), 3u);
  // The device holds the restored values too: an offline start later reads them.
  EXPECT_EQ(Json::parse(RunningRows().GetString("Merge_01")).size(), 3u);
}

TEST_F(CloudSave, OnlyTheArmyAndTheProfileAreReadableByOtherPlayers) {
  GameRun run(data, 1, false, {}, args());
  Buy(1);
  PlayerProfile::Current().SetCup(0);
  ASSERT_TRUE(Settle(run, NothingWaits));
  Account me = Me();
  const auto permissions = me.ReadPermissions();
  EXPECT_EQ(permissions.at("Main"), 1);
  EXPECT_EQ(permissions.at("Merge_01"), 2);
  EXPECT_EQ(permissions.at("Profile"), 2);
  Account stranger(server.port(), "a-stranger-device-1");
  std::vector<std::string> seen;
  for (const auto& [key, record] : stranger.Objects(me.userId)) seen.push_back(key);
  EXPECT_EQ(seen, (std::vector<std::string>{"Merge_01", "Profile"}));
}

TEST_F(CloudSave, ALostFocusSendsWhatWaitsAtOnceWhileTheMinutesClockWouldNotHaveYet) {
  GameRun run(data, 1, false, {}, ServerArgs(server.port()));  // the game's own minute between uploads
  ASSERT_TRUE(Online());
  Account me = Me();
  Buy(2);
  Play(run, 1);
  EXPECT_EQ(ArmyOn(me), 0u) << "a second of play is no upload time";
  ASSERT_FALSE(GameServices::Get().player->DocumentsToUpload().empty());
  run.scene().input.Queue({engine::InputEvent::Kind::Focus, {}, "", false});
  Play(run, 0.1);
  EXPECT_EQ(ArmyOn(me), 2u);
  EXPECT_TRUE(NothingWaits()) << "what the focus loss itself saved went too";
}

TEST_F(CloudSave, TheProfileOtherPlayersReadCarriesTheCardsMultipliersTheCupsAndTheLeague) {
  GameRun run(data, 1, false, {}, args());
  ASSERT_TRUE(Online());
  auto& cards = *CardController::Instance;
  CurrencyManager::Instance()->AddCurrency(cards.price_10.type, 100000, "", "");
  ASSERT_TRUE(cards.Buy(10, cards.price_10, "test", nullptr));
  const double hp = CardController::hp.ToDouble(), damage = CardController::damage.ToDouble();
  ASSERT_GT(hp + damage, 2.0) << "ten cards raise a multiplier";
  CurrencyManager::Instance()->AddCurrency(static_cast<int>(NameCurrency::Cup), 250, "", "");
  ASSERT_TRUE(Settle(run, NothingWaits));
  Account stranger(server.port(), "a-stranger-device-2");
  const auto theirs = stranger.Objects(Me().userId);
  ASSERT_TRUE(theirs.count("Profile"));
  const Json profile = theirs.at("Profile")["value"];
  EXPECT_NEAR(profile.value("hp", 0.0), hp, 1e-4);
  EXPECT_NEAR(profile.value("damage", 0.0), damage, 1e-4);
  EXPECT_EQ(profile.value("cup", 0), 250);
  EXPECT_EQ(profile.value("leage", ""), "Silver") << "250 cups: the second league";
}

TEST_F(CloudSave, AVoidedTokenSignsInAgainOnceAndTheUploadGoesThrough) {
  GameRun run(data, 1, false, {}, args());
  ASSERT_TRUE(Online());
  const std::string before = Connection().session()->token;
  // A new signing key voids every token, as a Nakama restart does.
  server.Restart({{"LASHKAR_SESSION_KEY", "a-new-signing-key"}});
  Buy(2);
  ASSERT_TRUE(Settle(run, NothingWaits));
  EXPECT_NE(Connection().session()->token, before);
  EXPECT_EQ(ArmyOn(Me()), 2u);
}

TEST_F(CloudSave, DeletedDataComesBackFromTheServerWithTheSameDeviceId) {
  const auto first = RunSim(data, ServerArgs(server.port(), {"--set", "tutorial.skip=true", "--seconds", "4"}),
                            [] {
                              std::vector<Json> in;
                              // Each purchase, then a tap that closes the new soldier's banner.
                              for (int i = 0; i < 3; ++i) {
                                auto tap = TapAt(0.5 + 0.8 * i, FindSpots().make);
                                in.insert(in.end(), tap.begin(), tap.end());
                                auto close = TapAt(0.85 + 0.8 * i, {540, 960});
                                in.insert(in.end(), close.begin(), close.end());
                              }
                              return in;
                            }());
  ASSERT_EQ(first.exitCode, 0) << first.output;
  ASSERT_EQ(first.state["mergeArena"]["army"].size(), 3u);
  const std::string deviceId = DeviceIdOf(data);
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  std::ofstream(data / "device-id") << deviceId << "\n";
  const auto again = RunSim(data, ServerArgs(server.port(), {"--set", "tutorial.skip=true", "--seconds", "1"}));
  ASSERT_EQ(again.exitCode, 0) << again.output;
  EXPECT_EQ(again.state["mergeArena"]["army"], first.state["mergeArena"]["army"]);
  EXPECT_EQ(again.state["currencies"], first.state["currencies"]);
}

TEST_F(CloudSave, AGameKilledRightAfterAPurchaseHasItOnTheDeviceAndOnTheServerAfterTheNextStart) {
  const auto killed = RunSim(data, ServerArgs(server.port(), {"--set", "tutorial.skip=true", "--seconds", "30",
                                                              "--kill-at-seconds", "1"}),
                             TapAt(0.5, FindSpots().make));
  ASSERT_EQ(killed.exitCode, 128 + SIGKILL) << killed.output;
  Account me = Me();
  EXPECT_EQ(ArmyOn(me), 0u) << "the minute's upload had not come";
  const auto next = RunSim(data, ServerArgs(server.port(), {"--seconds", "1"}));
  ASSERT_EQ(next.exitCode, 0) << next.output;
  EXPECT_EQ(next.state["mergeArena"]["army"].size(), 1u);
  EXPECT_EQ(ArmyOn(me), 1u);
  EXPECT_EQ(next.state["online"]["pendingUploads"], Json::array());
}

}  // namespace
