// The connection's start-up and its settings: a server that does not answer never holds the
// game, a remote server is reached over https only, a wrong key is a refused sign-in and an
// offline game; the snapshot of lashkar-sim tells what the connection is.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "OnlineKit.h"
#include "engine/core/Log.h"
#include "game/economy/CurrencyManager.h"
#include "game/merge/MergeManager.h"

using namespace online;

namespace {

// A port that takes connections and never answers them (a server that hangs).
class BlackHole {
public:
  BlackHole() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 16);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~BlackHole() { close(fd_); }
  int port() const { return port_; }

private:
  int fd_ = -1;
  int port_ = 0;
};

bool Plays() {
  auto* m = MergeManager::Instance.get();
  if (!m) return false;
  CurrencyManager::Instance()->AddCurrency(m->price.type, 100, "", "");
  const int before = m->friend_.count;
  m->MakeItem();
  return m->friend_.count == before + 1;
}

TEST(Connection, AServerThatNeverAnswersCostsTheStartItsWaitAndThePlayerPlaysOffline) {
  TempDir dir;
  BlackHole hang;
  engine::log::Capture log;
  GameRun run(dir.path(), 1, false, {}, ServerArgs(hang.port(), {"--set", "server.startWait=0.3"}));
  EXPECT_TRUE(log.Contains("the game starts offline"));
  EXPECT_FALSE(Connection().signedIn());
  EXPECT_TRUE(Plays());
  run.Advance(1);
  EXPECT_TRUE(Plays());
  EXPECT_EQ(run.game().Snapshot()["online"]["signedIn"], false);
}

TEST(Connection, NoServerAtAllIsOfflineAtOnceAndTheGameSignsInWhenOneComes) {
  TempDir dir;
  // A port nobody listens on yet: take a free one and let it go.
  int port = 0;
  { BlackHole probe; port = probe.port(); }
  GameRun run(dir.path() / "player", 1, false, {}, ServerArgs(port));
  EXPECT_EQ(Connection().phase(), NakamaController::Phase::Waiting);
  EXPECT_TRUE(Plays());
  ServerProcess server({dir.path() / "server", {}, {}, port});
  ASSERT_TRUE(Settle(run, Online)) << "the retry finds the server";
  const Json online = run.game().Snapshot()["online"];
  EXPECT_EQ(online["signedIn"], true);
  EXPECT_EQ(online["userId"].get<std::string>().size(), 36u);
}

TEST(Connection, ARemoteServerOverPlainHttpIsNeverAsked) {
  TempDir dir;
  engine::log::Capture log;
  GameRun run(dir.path(), 1, false, {},
              {"--set", "server.online=true", "--set", "server.host=game.example.org", "--set", "server.scheme=http"});
  EXPECT_TRUE(log.Contains("plain http is refused"));
  EXPECT_EQ(Connection().phase(), NakamaController::Phase::Off);
  EXPECT_EQ(Connection().inFlight(), 0u);
  run.Advance(30);  // no retry either: the address itself is refused
  EXPECT_EQ(Connection().phase(), NakamaController::Phase::Off);
  EXPECT_TRUE(Plays());
}

TEST(Connection, AWrongServerKeyIsARefusedSignInAndAnOfflineGameThatKeepsItsKeyOutOfTheLog) {
  TempDir dir;
  ServerProcess server({dir.path() / "server", {}, {{"LASHKAR_SERVER_KEY", "the-right-key"}}, 0});
  engine::log::Capture log;
  GameRun run(dir.path() / "player", 1, false, {},
              ServerArgs(server.port(), {"--set", "server.serverKey=not-the-key"}));
  EXPECT_TRUE(log.Contains("Register failed: Server key invalid"));
  EXPECT_FALSE(Connection().signedIn());
  EXPECT_FALSE(log.Contains("not-the-key"));
  EXPECT_TRUE(Plays());
}

}  // namespace
