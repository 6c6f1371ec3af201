// lashkar-server under the game's mix: each client signs in once, then repeats a storage write of
// a 2 KB document, a listing of its own storage, a leaderboard write, the ten records around it and
// an account read, each over its own keep-alive connection. Reported per client count: requests per
// second, p50 and p99 latency, wrong replies (must stay 0) and the server's peak resident memory.
//   build/bench/bench_server [--benchmark_filter=Mix/64]   (LASHKAR_BENCH_SECONDS sets each run's length)
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "../tests/server/ServerProcess.h"
#include "../tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// One server process and its data directory serve all the client counts, so accounts and the
// memory peak carry over from one run to the next. Each run starts one thread per client, which
// signs in, spins on `go`, cycles through five requests until `stop`, and then adds its latencies
// to a common list under a mutex. The main thread keeps the time, joins the clients and only then
// works out the counters.
struct Shared {
  TempDir dir;
  // Must stay below `dir`: its initialiser reads the path, and members are destroyed in reverse
  // order, so the process object goes before its directory.
  std::unique_ptr<ServerProcess> server =
      std::make_unique<ServerProcess>(ServerProcess::Options{dir.path(), {"--threads", "300", "--readers", "16"}, {}, 0});
};

Shared& Server() {
  static Shared s;
  return s;
}

long PeakRssKb(int port) {
  // The server is the only lashkar-server listening on this port: find it through /proc.
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream cmd(e.path() / "cmdline");
    // Arguments in cmdline are separated by NUL bytes, so the file is read whole into a string.
    // Entries of /proc that are not processes give an empty line and are skipped.
    std::string line((std::istreambuf_iterator<char>(cmd)), {});
    if (line.find("lashkar-server") == std::string::npos) continue;
    // The data directory on the command line tells this server from another one running on the
    // machine.
    if (line.find(Server().dir.str()) == std::string::npos) continue;
    std::ifstream status(e.path() / "status");
    std::string l;
    // The number starts after the six characters of "VmHWM:"; atol skips the blanks and stops at
    // the unit, so "VmHWM:  51200 kB" gives 51200.
    while (std::getline(status, l))
      if (l.rfind("VmHWM:", 0) == 0) return std::atol(l.c_str() + 6);
  }
  (void)port;
  return 0;
}

void Mix(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  const double seconds = std::getenv("LASHKAR_BENCH_SECONDS") ? std::atof(std::getenv("LASHKAR_BENCH_SECONDS")) : 4.0;
  const int port = Server().server->port();
  static std::atomic<int> round{0};
  // Part of each device id, so that every run signs in new accounts: client 3 of the second run is
  // "bench-2-3-device".
  const int thisRound = ++round;
  // Kept as JSON text (1971 bytes), because the storage write sends it as a string inside another
  // JSON body.
  const std::string doc = [] {
    json v = {{"value", {{"army", std::string(1950, 'a')}}}};
    return v.dump();
  }();

  for (auto _ : state) {
    std::atomic<bool> go{false}, stop{false};
    std::atomic<long> wrong{0};
    std::mutex m;
    std::vector<double> all;
    std::vector<std::thread> threads;
    // `c` is captured by value because the loop changes it; the rest is by reference, which holds
    // because the threads are joined before these locals end.
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&, c] {
        httplib::Client cli("127.0.0.1", port);
        cli.set_keep_alive(true);
        cli.set_tcp_nodelay(true);  // as curl (the game's client) does
        cli.set_read_timeout(30, 0);
        std::string device = "bench-" + std::to_string(thisRound) + "-" + std::to_string(c) + "-device";
        auto auth = cli.Post("/v2/account/authenticate/device?create=true", {{"Authorization", BasicKey()}},
                             json{{"id", device}}.dump(), "application/json");
        // A client that cannot sign in counts as one wrong reply and leaves; the others carry on
        // with fewer clients.
        if (!auth || auth->status != 200) {
          ++wrong;
          return;
        }
        json a = json::parse(auth->body);
        httplib::Headers h = {{"Authorization", "Bearer " + a["token"].get<std::string>()}};
        auto account = cli.Get("/v2/account", h);
        if (!account || account->status != 200) {
          ++wrong;
          return;
        }
        std::string uid = json::parse(account->body)["user"]["id"];
        const std::string write = json{{"objects", {{{"collection", "Tank"}, {"key", "Merge_01"}, {"value", doc},
                                                     {"permission_read", 2}, {"permission_write", 1}}}}}.dump();
        const std::string list = "/v2/storage/Tank/" + uid + "?limit=100";
        const std::string around = "/v2/leaderboard/Gold/owner/" + uid + "?limit=10";
        std::vector<double> lat;
        lat.reserve(1 << 16);
        while (!go) std::this_thread::yield();
        long score = c;
        while (!stop) {
          // `stop` is checked before each request, so a client finishes the one in flight but does
          // not start another.
          for (int op = 0; op < 5 && !stop; ++op) {
            auto t0 = Clock::now();
            httplib::Result r = [&]() -> httplib::Result {
              switch (op) {
                case 0: return cli.Put("/v2/storage", h, write, "application/json");
                case 1: return cli.Get(list.c_str(), h);
                case 2: return cli.Post("/v2/leaderboard/Gold", h, json{{"score", std::to_string(score++ % 5000)}}.dump(), "application/json");
                case 3: return cli.Get(around.c_str(), h);
                default: return cli.Get("/v2/account", h);
              }
            }();
            // Taken before the reply is checked, so the search of the body is not in the latency.
            // Failed requests are recorded too.
            lat.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            // Indexed by `op`, so the order must match the switch. The listing expects the key
            // that operation 0 has just written.
            static const char* expect[] = {"\"acks\"", "\"Merge_01\"", "\"rank\"", "\"records\"", "\"user\""};
            if (!r || r->status != 200 || r->body.find(expect[op]) == std::string::npos) ++wrong;
          }
        }
        // Locked once per client, after its last request, so the merge does not slow the requests
        // it measured.
        std::lock_guard lock(m);
        all.insert(all.end(), lat.begin(), lat.end());
      });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // every client signed in
    auto t0 = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : threads) t.join();
    // Read after the joins, so the time covers the last requests in flight, which are also in the
    // count.
    double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(elapsed);
    std::sort(all.begin(), all.end());
    // Rounds the rank down: with 151 samples, p99 is index 148 (0.99 * 150 = 148.5). Needs `all`
    // sorted.
    auto pct = [&](double p) { return all.empty() ? 0.0 : all[static_cast<size_t>(p * (all.size() - 1))]; };
    state.counters["req_per_s"] = static_cast<double>(all.size()) / elapsed;
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["wrong"] = static_cast<double>(wrong.load());
    state.counters["server_peak_MB"] = static_cast<double>(PeakRssKb(port)) / 1024.0;
  }
}

// One iteration already lasts the chosen number of seconds. Manual time leaves the sign-in and the
// 200 ms wait out of the result.
BENCHMARK(Mix)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
