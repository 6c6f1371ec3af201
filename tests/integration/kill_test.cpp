// The kill harness: a real lashkar-sim session that buys, merges, fights and claims twice is killed
// with SIGKILL just before one of its commits (or at a random moment), started again, and what it
// then shows must be what the same session shows after quitting the normal way right after the
// commit before. So no kill ever loses, halves or doubles what was earned or paid for.
//
// CI runs a handful of commit points and a few random kills. By hand:
//   LASHKAR_KILL_POINTS=all LASHKAR_RANDOM_KILLS=250 ./tests/test_integration --gtest_filter='KillHarness*'
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const std::string kSim = LASHKAR_BINARY_DIR "/apps/lashkar-sim";
// Five purchases, a merge, a won battle and its claim, a purchase refused at full capacity, a
// second battle (energy below its capacity, the countdown running) and its claim.
const fs::path kSession = LASHKAR_SOURCE_DIR "/tests/integration/kill_session.jsonl";
constexpr const char* kSeconds = "55";

// Starts lashkar-sim with these arguments (output to the null device); its process id.
pid_t Start(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LASHKAR_SERVER_ONLINE", "false", 1);  // no game server this test did not start
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> argv{const_cast<char*>(kSim.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(kSim.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// Waits for the program; true when it was killed by SIGKILL, false when it exited (0 expected).
bool Wait(pid_t pid, int* exitCode = nullptr) {
  int status = 0;
  waitpid(pid, &status, 0);
  if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::vector<std::string> Session(const fs::path& data, const std::vector<std::string>& more) {
  std::vector<std::string> args = {"--data-dir", data.string(), "--seconds", kSeconds, "--set", "tutorial.skip=true",
                                   "--input",    kSession.string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// What a restart shows of what the player owns: the amounts, the army, the upgrade levels, the
// tutorial step and the energy units (not the countdown, which runs on the wall clock).
Json Restarted(const fs::path& data) {
  const fs::path state = data.string() + ".state.json";
  int code = -1;
  Wait(Start({"--data-dir", data.string(), "--seconds", "0", "--state", state.string()}), &code);
  EXPECT_EQ(code, 0) << "the restart on " << data << " failed";
  std::ifstream in(state);
  Json j = Json::parse(in, nullptr, false);
  if (j.is_discarded()) return Json();
  Json owned;
  for (const auto& [name, c] : j["currencies"].items()) owned["currencies"][name] = c["value"];
  owned["army"] = j["mergeArena"]["army"];
  owned["upgrades"] = j["mergeArena"]["upgrades"];
  owned["tutorialStep"] = j["tutorialStep"];
  owned["energy"] = j["energy"]["value"];
  return owned;
}

std::vector<int> CommitLog(const fs::path& file) {
  std::vector<int> commits;
  std::ifstream in(file);
  for (int n; in >> n;) commits.push_back(n);
  return commits;
}

// The reference states: the session quit the normal way right after commit k (k = 0: a player
// who never started), then started again. Made once per k.
class References {
public:
  explicit References(const fs::path& dir) : dir_(dir) {}
  const Json& After(int k) {
    auto it = states_.find(k);
    if (it != states_.end()) return it->second;
    const fs::path data = dir_ / ("normal-" + std::to_string(k));
    if (k > 0) {
      int code = -1;
      EXPECT_FALSE(Wait(Start(Session(data, {"--quit-after-commit", std::to_string(k)})), &code));
      EXPECT_EQ(code, 0);
    }
    return states_[k] = Restarted(data);
  }

private:
  fs::path dir_;
  std::map<int, Json> states_;
};

int EnvCount(const char* name, int fallback) {
  const char* v = std::getenv(name);
  if (!v) return fallback;
  if (std::string(v) == "all") return -1;
  return std::atoi(v);
}

struct KillHarness : ::testing::Test {
  TempDir dir;
  References refs{dir.path()};
  int commits = 0;

  void SetUp() override {
    const fs::path log = dir.path() / "normal.commits";
    int code = -1;
    ASSERT_FALSE(Wait(Start(Session(dir.path() / "normal", {"--commit-log", log.string()})), &code));
    ASSERT_EQ(code, 0);
    const auto made = CommitLog(log);
    ASSERT_FALSE(made.empty());
    commits = made.back();
    // The session's commits are the same every run: same seed, same input, same frames.
    const fs::path again = dir.path() / "again.commits";
    ASSERT_FALSE(Wait(Start(Session(dir.path() / "again", {"--commit-log", again.string()})), &code));
    ASSERT_EQ(CommitLog(again), made);
  }
};

TEST_F(KillHarness, AKillJustBeforeACommitLeavesWhatANormalQuitAfterThePreviousOneLeaves) {
  const int wanted = EnvCount("LASHKAR_KILL_POINTS", 4);
  std::vector<int> points;
  if (wanted < 0 || wanted >= commits) {
    for (int k = 1; k <= commits; ++k) points.push_back(k);
  } else {
    // Spread over the session: its start, the purchases, the battle, the claim and the end.
    for (int i = 0; i < wanted; ++i) points.push_back(1 + (commits - 1) * i / std::max(1, wanted - 1));
  }
  int wrong = 0;
  for (int k : points) {
    SCOPED_TRACE("killed before commit " + std::to_string(k) + " of " + std::to_string(commits));
    const fs::path data = dir.path() / ("killed-" + std::to_string(k));
    ASSERT_TRUE(Wait(Start(Session(data, {"--kill-at-commit", std::to_string(k)})))) << "it was not killed";
    const Json shown = Restarted(data), expected = refs.After(k - 1);
    if (shown != expected) {
      ++wrong;
      ADD_FAILURE() << "after the kill: " << shown.dump() << "\nafter a normal quit: " << expected.dump();
    }
  }
  std::printf("kill harness: %zu commit points of %d, %d wrong states\n", points.size(), commits, wrong);
}

TEST_F(KillHarness, AKillAtARandomMomentLeavesWhatANormalQuitAtThatMomentLeaves) {
  const int kills = EnvCount("LASHKAR_RANDOM_KILLS", 3);
  // The session's length on this machine, to spread the kills over it.
  const auto t0 = std::chrono::steady_clock::now();
  Wait(Start(Session(dir.path() / "timed", {})));
  const auto length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  std::mt19937 rnd(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<long long> at(0, length.count());
  int wrong = 0, landed = 0;
  for (int i = 0; i < kills; ++i) {
    const fs::path data = dir.path() / ("random-" + std::to_string(i)), log = data.string() + ".commits";
    const auto delay = std::chrono::microseconds(at(rnd));
    SCOPED_TRACE("killed " + std::to_string(delay.count()) + " us into the session");
    const pid_t pid = Start(Session(data, {"--commit-log", log.string()}));
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    landed += Wait(pid) ? 1 : 0;
    // The last commit it logged, or the one after it when the kill came between the commit and
    // the line of the log.
    const auto made = CommitLog(log);
    const int last = made.empty() ? 0 : made.back();
    const Json shown = Restarted(data);
    const bool ok = shown == refs.After(last) || (last < commits && shown == refs.After(last + 1));
    if (!ok) {
      ++wrong;
      ADD_FAILURE() << "after the kill (last commit " << last << "): " << shown.dump()
                    << "\nafter a normal quit there: " << refs.After(last).dump();
    }
  }
  std::printf("kill harness: %d random kills (%d during the session), %d wrong states\n", kills, landed, wrong);
}

}  // namespace
