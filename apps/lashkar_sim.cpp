// lashkar-sim: the real game, headless, as fast as it can go.
//   lashkar-sim [--data-dir DIR] [--seed N] [--seconds S] [--input FILE] [--state FILE]
//   lashkar-sim --battle FILE [--state FILE]: one merge battle of two armies, to its end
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
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "game/base/Content.h"
#include "game/merge/MergeBattleRun.h"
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
               "                   [--screenshot FILE.png] [--lane-balance] [--realtime]\n"
               "                   [--content-dir DIR] [--set key=value]\n"
               "       lashkar-sim --battle FILE [--content-dir DIR] [--state FILE]\n"
               "           FILE: {\"seed\": N, \"friend\": [{\"name\", \"x\", \"y\"}...], \"enemy\": [...],\n"
               "                  \"enemyHp\", \"enemyDamage\", \"maxSeconds\"} (the enemy army as its owner saved it)\n"
               "  checks of the saves:\n"
               "                   [--commit-log FILE]       appends the number of every commit made\n"
               "                   [--kill-at-commit N]      dies (SIGKILL) just before commit N is made\n"
               "                   [--quit-after-commit N]   quits the normal way once commit N is made\n"
               "                   [--kill-at-seconds S]     dies (SIGKILL) when S simulated seconds have run\n"
               "  with a game server: [--network-wait S]    waits up to S s before each frame for its answers (10)\n");
}

bool WriteJson(const std::string& path, const nlohmann::json& j) {
  std::ofstream out(path);
  out << j.dump(2) << "\n";
  // A failed open leaves the stream failed and turns the writes into no-ops, so this one test
  // covers both.
  if (!out) {
    std::fprintf(stderr, "lashkar-sim: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// One merge battle to its end, as fast as it goes; prints the outcome, the game time and the
// steps per second of the fight (set-up not counted).
int RunBattle(const std::string& file, const std::filesystem::path& contentDir, const std::string& stateFile) {
  // The result is the exit code of the program: 2 when the battle file cannot be read, parsed or
  // matched to the catalogue, 1 when the content throws or the state file cannot be written, 0
  // otherwise.
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "lashkar-sim: cannot read %s\n", file.c_str());
    return 2;
  }
  // The false turns exceptions off, so broken JSON comes back as a discarded value.
  const auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded()) {
    std::fprintf(stderr, "lashkar-sim: %s is not JSON\n", file.c_str());
    return 2;
  }
  std::string error;
  auto setup = MergeBattleSetup::FromJson(j, &error);
  if (!setup) {
    std::fprintf(stderr, "lashkar-sim: %s: %s\n", file.c_str(), error.c_str());
    return 2;
  }
  try {
    MergeBattleRun run(contentDir.empty() ? Game::DefaultContentDir() : contentDir, *setup);
    // Checked before the fight, so a misspelt soldier ends the run with its name instead of a
    // battle with the wrong armies. Only the first unknown name is printed.
    if (!run.unknown().empty()) {
      std::fprintf(stderr, "lashkar-sim: %s: no soldier named %s in the catalogue\n", file.c_str(),
                   run.unknown().front().c_str());
      return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const MergeBattleOutcome o = run.Run();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int friends = 0, enemies = 0;
    // The conditional yields one of the two counters itself, so the increment lands on the side
    // the survivor belongs to.
    for (const auto& s : o.survivors) ++(s.enemy ? enemies : friends);
    std::printf("outcome: %s\n", o.outcome.c_str());
    std::printf("game time: %.2f s (%lld steps)\n", o.gameSeconds, o.steps);
    // 3000 steps in 0.5 s of wall time print as 6000; a fight too short for the clock prints 0
    // instead of dividing by zero.
    std::printf("steps per second: %.0f\n", wall > 0 ? static_cast<double>(o.steps) / wall : 0.0);
    std::printf("survivors: %d friend, %d enemy\n", friends, enemies);
    if (!stateFile.empty() && !WriteJson(stateFile, o.ToJson())) return 1;
  } catch (const ContentError& e) {
    std::fprintf(stderr, "lashkar-sim: %s\n", e.what());
    return 1;
  }
  return 0;
}

// Accepts a decimal number that fills the whole text and leaves *out alone on failure. A leading
// '-' is refused first because strtoull would wrap "-1" to 18446744073709551615. errno is cleared
// beforehand since strtoull only sets it, on overflow, and the end pointer catches a tail as in
// "12x".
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
  // The game gets the whole command line too; the loop below only steps over the value of --set.
  options.args = args;
  double seconds = 5;
  std::string inputFile, stateFile, screenshotFile, commitLog, battleFile;
  bool realtime = false;  // frames at the pace of the clock on the wall (a run to watch or to kill)
  // 0 means not asked for, which is why count() below refuses 0 as a value.
  std::uint64_t killAt = 0, quitAfter = 0;
  // Negative means off; 0 is a valid moment, so the frame loop tests for >= 0.
  double killAtSeconds = -1;
  double networkWait = 10;
  bool laneBalance = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves i past it, so the loop does not read it as an option.
    // Whatever follows is taken, even another flag: "--state --seed" names a file "--seed". A
    // missing value ends the program with code 2.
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
      // strtod stops at the start of an empty text, which is also its end, so emptiness needs its
      // own test. It also reads "nan" and "inf"; NaN would pass both range comparisons, hence
      // isfinite.
      if (v.empty() || end != v.c_str() + v.size() || !std::isfinite(seconds) || seconds < 0 || seconds > kMaxSeconds) {
        std::fprintf(stderr, "lashkar-sim: --seconds needs a number from 0 to %.0f, not \"%s\"\n", kMaxSeconds, v.c_str());
        return 2;
      }
    } else if (a == "--input") inputFile = value();
    else if (a == "--state") stateFile = value();
    else if (a == "--screenshot") screenshotFile = value();
    else if (a == "--content-dir") options.contentDir = value();
    else if (a == "--battle") battleFile = value();
    else if (a == "--realtime") realtime = true;
    else if (a == "--set") value();
    else if (a == "--lane-balance") laneBalance = true;
    else if (a == "--commit-log") commitLog = value();
    else if (a == "--kill-at-commit") count(&killAt);
    else if (a == "--network-wait") {
      const std::string v = value();
      char* end = nullptr;
      networkWait = std::strtod(v.c_str(), &end);
      // The same checks as for --seconds, up to ten minutes. 0 is allowed and turns the waiting in
      // the frame loop off.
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
  // Runs after all arguments are read, so --state and --content-dir may follow --battle. The
  // battle and balance modes return before a script is loaded, a commit log opened or a game
  // built; --battle wins when both are given.
  if (!battleFile.empty()) return RunBattle(battleFile, options.contentDir, stateFile);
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
    // Appending keeps the lines of earlier runs, so a run that was killed and its successor can
    // share one log.
    logFd = open(commitLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (logFd < 0) {
      std::fprintf(stderr, "lashkar-sim: cannot write %s: %s\n", commitLog.c_str(), std::strerror(errno));
      return 2;
    }
  }
  bool stop = false;
  // SIGKILL cannot be caught: no destructor runs and no buffer is flushed, so the process ends
  // with commit n not yet made.
  options.beforeCommit = [killAt](std::uint64_t n) {
    if (n == killAt) raise(SIGKILL);
  };
  // The captures are references to locals declared before `game`, so they outlive it.
  options.afterCommit = [&](std::uint64_t n) {
    if (logFd >= 0) {
      // One write per line, straight to the file: it is there even when the process dies next.
      const std::string line = std::to_string(n) + "\n";
      if (write(logFd, line.data(), line.size()) < 0) std::perror("lashkar-sim: commit log");
    }
    // Only ends the frame loop; the screenshot, Quit and the state file still follow.
    if (n == quitAfter) stop = true;
  };
  // Like the callbacks above, this has to be set before the game is built from the options.
  options.offscreen = !screenshotFile.empty();
  Game game(options);
  if (!game.Boot()) return 1;
  const float frame = 1.f / 60.f;
  // Adding 0.5 rounds to the nearest frame: 2.51 s is 150.6 frames and becomes 151. At kMaxSeconds
  // the count is 600 million.
  const long long frames = static_cast<long long>(seconds * 60.0 + 0.5);
  const auto started = std::chrono::steady_clock::now();
  for (long long f = 0; f < frames && !game.quitRequested() && !stop; ++f) {
    // A kill at a moment of play: nothing after this frame reaches the disk or the server.
    if (killAtSeconds >= 0 && game.scene().time.unscaledTime >= killAtSeconds) raise(SIGKILL);
    // Fed before Frame, so the input due by now is there for the frame that runs next.
    script.Feed(game.scene().input, game.scene().time.unscaledTime);
    // The server's answers land at the same moment of play however fast the frames run.
    if (auto* n = game.nakama(); n && networkWait > 0)
      n->WaitForReplies(std::chrono::milliseconds(static_cast<long long>(networkWait * 1000)));
    game.Frame(frame);
    // Each wake-up time is counted from the start, not from the last frame, so delays do not add
    // up: frame 59 waits until 1 s after the start, and a slow frame is made good by shorter
    // sleeps.
    if (realtime) std::this_thread::sleep_until(started + std::chrono::duration<double>(static_cast<double>(f + 1) * frame));
  }
  // Taken before Quit, while the game still stands.
  if (!screenshotFile.empty()) {
    std::string error;
    if (!game.Screenshot(screenshotFile, &error)) {
      std::fprintf(stderr, "lashkar-sim: no screenshot: %s\n", error.c_str());
      return 1;
    }
  }
  game.Quit();
  // Closed after Quit, so a commit made while quitting can still be logged. The snapshot below
  // likewise shows the state after Quit.
  if (logFd >= 0) close(logFd);
  if (!stateFile.empty() && !WriteJson(stateFile, game.Snapshot())) return 1;
  return 0;
}
