// The desktop game's own server: started only when the settings point at the loopback and nothing
// answers there, and gone when the game lets go of it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include "ServerProcess.h"
#include "apps/EmbeddedServer.h"
#include "engine/platform/Settings.h"
#include "support/TempDir.h"

using engine::platform::Settings;
using nlohmann::json;

namespace {

// Binding to port 0 makes the kernel choose a free port, and getsockname reads back which one. The
// socket is closed before returning so that a server can bind the same number.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

Settings With(const json& server) {
  return Settings::FromJson(json{{"server", server}}, {}, engine::platform::FixedEnvironment({}));
}

std::string Base(int port) { return "http://127.0.0.1:" + std::to_string(port); }

TEST(EmbeddedServer, StartsOnTheLoopbackBesideThePlayersDataAndStopsWithTheGame) {
  TempDir player;
  int port = FreePort();
  auto server = EmbeddedServer::StartIfWanted(With({{"host", "127.0.0.1"}, {"port", port}, {"serverKey", "game-key-1"}}),
                                              player.path(), LASHKAR_SERVER_BINARY);
  ASSERT_NE(server, nullptr);
  EXPECT_TRUE(EmbeddedServer::Answers(Base(port), std::chrono::milliseconds(500)));
  EXPECT_TRUE(std::filesystem::exists(player.path() / "server" / "lashkar-server.sqlite3"));
  // The key of the settings is the server's key.
  EXPECT_EQ(Send(port, "POST", "/v2/account/authenticate/device", R"({"id":"embedded-device"})", BasicKey("game-key-1"))
                .status,
            200);
  // Taken before reset(), since the object that knows the pid is gone afterwards.
  pid_t pid = server->pid();
  server.reset();
  EXPECT_FALSE(EmbeddedServer::Answers(Base(port), std::chrono::milliseconds(300)));
  // Signal 0 only asks whether the pid exists. A child that had exited without being waited for
  // would still be found, and the call would return 0.
  EXPECT_NE(kill(pid, 0), 0);  // reaped, not left behind
}

TEST(EmbeddedServer, NothingStartsWhenTheSettingsSayOtherwise) {
  TempDir player;
  int port = FreePort();
  // Each case has one reason not to start: a host other than the loopback, the https scheme, or
  // embedding switched off.
  const json cases[] = {
      {{"host", "game.example.org"}, {"port", port}},
      {{"scheme", "https"}, {"host", "127.0.0.1"}, {"port", port}},
      {{"host", "127.0.0.1"}, {"port", port}, {"embedded", false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EmbeddedServer::StartIfWanted(With(c), player.path(), LASHKAR_SERVER_BINARY), nullptr) << c.dump();
    // A null result alone would not show that no process was left listening, so the port is tried
    // as well.
    EXPECT_FALSE(EmbeddedServer::Answers(Base(port), std::chrono::milliseconds(200))) << c.dump();
  }
}

TEST(EmbeddedServer, ASecondGameSharesTheServerThatAlreadyAnswers) {
  TempDir first, second;
  ServerProcess running({first.path(), {}, {}, 0});
  auto server = EmbeddedServer::StartIfWanted(With({{"host", "127.0.0.1"}, {"port", running.port()}}), second.path(),
                                              LASHKAR_SERVER_BINARY);
  EXPECT_EQ(server, nullptr);
  // The first test finds the server's files under "server" in the player's directory, so its
  // absence here shows that nothing was started for the second game.
  EXPECT_FALSE(std::filesystem::exists(second.path() / "server"));
  EXPECT_TRUE(EmbeddedServer::Answers(running.base(), std::chrono::milliseconds(300)));
}

TEST(EmbeddedServer, TheServerEndsWhenTheGameIsKilled) {
  TempDir dir;
  int port = FreePort();
  std::string portText = std::to_string(port), data = dir.str();
  // The argument strings are made before the fork, so the child has its own copies. The child
  // never returns into the test framework: it either leaves through _exit or pauses until killed.
  pid_t game = fork();
  if (game == 0) {
    // Stands for the game: starts the server as its child, then waits to be killed. It goes with
    // the test process too, so nothing outlives a failed test.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::string parent = std::to_string(getpid());
    const char* argv[] = {LASHKAR_SERVER_BINARY, "--data-dir", data.c_str(), "--port", portText.c_str(),
                          "--threads", "4", "--exit-with-parent", parent.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) _exit(1);
    for (;;) pause();
  }
  ASSERT_GT(game, 0);
  // A failed ASSERT returns from the test at once; the destructor still kills and waits for the
  // game then. It is declared after the check that the pid is positive, so it never signals 0 or
  // -1.
  struct Reap {
    pid_t pid;
    ~Reap() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reap{game};
  // Asks again, with 20 ms between tries, until the server answers or falls silent as wanted.
  // Starting and ending both take a moment, so a single probe could come too early.
  auto waitFor = [&](bool answering) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (EmbeddedServer::Answers(Base(port), std::chrono::milliseconds(500)) == answering) return true;
      usleep(20000);
    }
    return false;
  };
  ASSERT_TRUE(waitFor(true));
  kill(game, SIGKILL);
  waitpid(game, nullptr, 0);
  // Only the game was killed, and SIGKILL gives it no chance to stop its child. Silence on the
  // port therefore means that the server noticed the loss of its parent by itself.
  EXPECT_TRUE(waitFor(false));
}

}  // namespace
