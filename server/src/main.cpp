// lashkar-server: the game server (accounts, cloud saves, leagues) and the game-center service.
// See server/README.md for its settings and for where it answers differently from Nakama.
#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "server/src/Config.h"
#include "server/src/GameCenterApi.h"
#include "server/src/NakamaApi.h"
#include "server/src/Router.h"
#include "server/src/Store.h"

#ifndef LASHKAR_SERVER_CONFIG
#define LASHKAR_SERVER_CONFIG "content/server.json"
#endif
#ifndef LASHKAR_SERVER_MEDIA
#define LASHKAR_SERVER_MEDIA "promo"
#endif
#ifndef LASHKAR_VERSION_TEXT
#define LASHKAR_VERSION_TEXT "0.0.0"
#endif

int main(int argc, char** argv) {
  using namespace server;
  std::vector<std::string> args(argv + 1, argv + argc);
  ServerConfig config;
  try {
    config = LoadConfig(
        args,
        [](const std::string& name) -> std::optional<std::string> {
          const char* v = std::getenv(name.c_str());
          if (!v) return std::nullopt;
          return std::string(v);
        },
        LASHKAR_SERVER_CONFIG, LASHKAR_SERVER_MEDIA);
  } catch (const ConfigError& e) {
    std::fprintf(stderr, "lashkar-server: %s\n", e.what());
    return 2;
  }
  if (config.gameCenter.currentVersion.empty()) config.gameCenter.currentVersion = LASHKAR_VERSION_TEXT;

  if (config.exitWithParent) {
    // The game's embedded server goes when the game goes, even when the game is killed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != config.exitWithParent) return 0;
  }

  // Signals are taken by one thread, so stopping runs outside any signal handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::error_code ec;
  std::filesystem::create_directories(config.dataDir, ec);
  std::unique_ptr<Store> store;
  try {
    store = std::make_unique<Store>(config.dataDir, config.readers);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lashkar-server: %s\n", e.what());
    return 1;
  }

  NakamaApi nakama(*store, config);
  GameCenterApi gameCenter(*store, config, [&nakama] { return nakama.Now(); });
  Router router;
  nakama.Register(router);
  gameCenter.Register(router);

  httplib::Server http;
  const int threads = config.threads;
  http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  http.set_payload_max_length(config.maxBodyBytes);
  // Headers and body go out in separate writes: without this, Nagle and delayed ACKs add 40 ms.
  http.set_tcp_nodelay(true);
  http.set_keep_alive_max_count(100000);
  http.set_keep_alive_timeout(10);
  http.set_read_timeout(10, 0);
  http.set_write_timeout(10, 0);
  router.Install(http);

  // The library listens with a backlog of 5: a crowd connecting at once would wait for SYN retries.
  // Its socket-options hook hands us the socket, and a second listen() raises the backlog.
  int listenSocket = -1;
  http.set_socket_options([&listenSocket](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listenSocket = sock;
  });
  int port = config.port;
  if (port == 0) {
    port = http.bind_to_any_port(config.host.c_str());
    if (port < 0) port = 0;
  } else if (!http.bind_to_port(config.host.c_str(), port)) {
    port = 0;
  }
  if (port <= 0) {
    std::fprintf(stderr, "lashkar-server: cannot listen on %s:%d\n", config.host.c_str(), config.port);
    return 1;
  }

  if (listenSocket >= 0) ::listen(listenSocket, SOMAXCONN);

  std::string defaults;
  for (const auto& k : config.DefaultKeysInUse()) defaults += (defaults.empty() ? "" : ", ") + k;
  std::printf("lashkar-server %s: listening on %s:%d; data %s; %zu leaderboards; %d threads%s%s\n",
              LASHKAR_VERSION_TEXT, config.host.c_str(), port, config.dataDir.c_str(), config.leaderboards.size(),
              threads, defaults.empty() ? "" : "; development defaults in use for: ", defaults.c_str());
  std::fflush(stdout);

  // A stop lets running requests finish and closes the database cleanly, then leaves at once:
  // connections idling in keep-alive are not worth waiting for.
  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    http.stop();
    bool idle = router.StopAndWaitIdle(std::chrono::seconds(10));
    if (idle) store.reset();
    std::printf("lashkar-server: stopped%s\n", idle ? "" : " (requests still running; the database recovers at the next start)");
    std::fflush(stdout);
    std::_Exit(0);
  });
  stopper.detach();
  http.listen_after_bind();
  // The listener ended without a signal (it could not accept any more): stop the same way.
  kill(getpid(), SIGTERM);
  for (;;) pause();
}
