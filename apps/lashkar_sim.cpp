// lashkar-sim: the real game, headless, as fast as it can go.
//   lashkar-sim [--data-dir DIR] [--seed N] [--seconds S] [--input FILE] [--state FILE]
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/online/NakamaController.h"
#include "game/shell/Game.h"
#include "game/shell/LaneBalance.h"
#include "game/shell/ScriptedInput.h"

namespace {
// Longer runs are a typo (a year of frames), and a frame count must fit its integer.
constexpr double kMaxSeconds = 1e7;

void Usage() {
  std::fprintf(stderr,
               "usage: lashkar-sim [--data-dir DIR] [--seed N] [--seconds S] [--input FILE] [--state FILE]\n"
               "                   [--screenshot FILE.png] [--lane-balance]\n"
               "                   [--content-dir DIR] [--set key=value]\n"
               "  checks of the saves:\n"
               "                   [--commit-log FILE]       appends the number of every commit made\n"
               "                   [--kill-at-commit N]      dies (SIGKILL) just before commit N is made\n"
               "                   [--quit-after-commit N]   quits the normal way once commit N is made\n"
               "                   [--kill-at-seconds S]     dies (SIGKILL) when S simulated seconds have run\n"
               "  with a game server: [--network-wait S]    waits up to S s before each frame for its answers (10)\n");
}

bool ParseCount(const std::string& text, std::uint64_t* out) {
  if (text.empty() || text[0] == '-') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  *out = v;
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  GameOptions options;
  options.args = args;
  double seconds = 5;
  std::string inputFile, stateFile, screenshotFile, commitLog;
  std::uint64_t killAt = 0, quitAfter = 0;
  double killAtSeconds = -1;
  double networkWait = 10;
  bool laneBalance = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "lashkar-sim: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return args[++i];
    };
    auto count = [&](std::uint64_t* out) {
      const std::string v = value();
      if (!ParseCount(v, out) || *out == 0) {
        std::fprintf(stderr, "lashkar-sim: %s needs a whole number from 1 up, not \"%s\"\n", a.c_str(), v.c_str());
        std::exit(2);
      }
    };
    if (a == "--data-dir") options.dataDir = value();
    else if (a == "--seed") {
      if (!ParseCount(value(), &options.seed)) {
        std::fprintf(stderr, "lashkar-sim: --seed needs a whole number from 0 up\n");
        return 2;
      }
    } else if (a == "--seconds") {
      const std::string v = value();
      char* end = nullptr;
      seconds = std::strtod(v.c_str(), &end);
      if (v.empty() || end != v.c_str() + v.size() || !std::isfinite(seconds) || seconds < 0 || seconds > kMaxSeconds) {
        std::fprintf(stderr, "lashkar-sim: --seconds needs a number from 0 to %.0f, not \"%s\"\n", kMaxSeconds, v.c_str());
        return 2;
      }
    } else if (a == "--input") inputFile = value();
    else if (a == "--state") stateFile = value();
    else if (a == "--screenshot") screenshotFile = value();
    else if (a == "--content-dir") options.contentDir = value();
    else if (a == "--set") value();
    else if (a == "--lane-balance") laneBalance = true;
    else if (a == "--commit-log") commitLog = value();
    else if (a == "--kill-at-commit") count(&killAt);
    else if (a == "--network-wait") {
      const std::string v = value();
      char* end = nullptr;
      networkWait = std::strtod(v.c_str(), &end);
      if (v.empty() || end != v.c_str() + v.size() || !std::isfinite(networkWait) || networkWait < 0 || networkWait > 600) {
        std::fprintf(stderr, "lashkar-sim: --network-wait needs a number of seconds from 0 to 600, not \"%s\"\n", v.c_str());
        return 2;
      }
    } else if (a == "--kill-at-seconds") {
      const std::string v = value();
      char* end = nullptr;
      killAtSeconds = std::strtod(v.c_str(), &end);
      if (v.empty() || end != v.c_str() + v.size() || !std::isfinite(killAtSeconds) || killAtSeconds < 0 ||
          killAtSeconds > kMaxSeconds) {
        std::fprintf(stderr, "lashkar-sim: --kill-at-seconds needs a number from 0 to %.0f, not \"%s\"\n", kMaxSeconds,
                     v.c_str());
        return 2;
      }
    }
    else if (a == "--quit-after-commit") count(&quitAfter);
    else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "lashkar-sim: unknown argument %s\n", a.c_str());
      Usage();
      return 2;
    }
  }
  if (laneBalance) {
    // The bot's balance report: every stage's first wave and how far it gets, printed as a table.
    LaneBalanceOptions b;
    b.contentDir = options.contentDir.empty() ? Game::DefaultContentDir() : options.contentDir;
    b.assetDir = Game::DefaultAssetDir();
    const auto rows = RunLaneBalance(b);
    if (rows.empty()) return 1;
    std::fputs(LaneBalanceTable(rows).c_str(), stdout);
    return 0;
  }
  ScriptedInput script;
  if (!inputFile.empty()) {
    std::string error;
    if (!script.LoadFile(inputFile, &error)) {
      std::fprintf(stderr, "lashkar-sim: %s\n", error.c_str());
      return 2;
    }
  }
  int logFd = -1;
  if (!commitLog.empty()) {
    logFd = open(commitLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (logFd < 0) {
      std::fprintf(stderr, "lashkar-sim: cannot write %s: %s\n", commitLog.c_str(), std::strerror(errno));
      return 2;
    }
  }
  bool stop = false;
  options.beforeCommit = [killAt](std::uint64_t n) {
    if (n == killAt) raise(SIGKILL);
  };
  options.afterCommit = [&](std::uint64_t n) {
    if (logFd >= 0) {
      // One write per line, straight to the file: it is there even when the process dies next.
      const std::string line = std::to_string(n) + "\n";
      if (write(logFd, line.data(), line.size()) < 0) std::perror("lashkar-sim: commit log");
    }
    if (n == quitAfter) stop = true;
  };
  options.offscreen = !screenshotFile.empty();
  Game game(options);
  if (!game.Boot()) return 1;
  const float frame = 1.f / 60.f;
  const long long frames = static_cast<long long>(seconds * 60.0 + 0.5);
  for (long long f = 0; f < frames && !game.quitRequested() && !stop; ++f) {
    // A kill at a moment of play: nothing after this frame reaches the disk or the server.
    if (killAtSeconds >= 0 && game.scene().time.unscaledTime >= killAtSeconds) raise(SIGKILL);
    script.Feed(game.scene().input, game.scene().time.unscaledTime);
    // The server's answers land at the same moment of play however fast the frames run.
    if (auto* n = game.nakama(); n && networkWait > 0)
      n->WaitForReplies(std::chrono::milliseconds(static_cast<long long>(networkWait * 1000)));
    game.Frame(frame);
  }
  if (!screenshotFile.empty()) {
    std::string error;
    if (!game.Screenshot(screenshotFile, &error)) {
      std::fprintf(stderr, "lashkar-sim: no screenshot: %s\n", error.c_str());
      return 1;
    }
  }
  game.Quit();
  if (logFd >= 0) close(logFd);
  if (!stateFile.empty()) {
    std::ofstream out(stateFile);
    out << game.Snapshot().dump(2) << "\n";
    if (!out) {
      std::fprintf(stderr, "lashkar-sim: cannot write %s\n", stateFile.c_str());
      return 1;
    }
  }
  return 0;
}
