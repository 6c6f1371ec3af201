// The headless game as a program, played by taps: a draw of ten survives the process being killed
// while the cards are still being shown; the wheel's cool-down survives a restart and ends when
// the moment stored for the next free spin has passed; a lane battle counts the day's mission.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SimProgram.h"
#include "TempDir.h"
#include "engine/platform/PrefsStore.h"
#include "game/base/tools/Clock.h"

extern char** environ;

namespace {

const std::string kSim = LASHKAR_BINARY_DIR "/apps/lashkar-sim";

// Runs the game at wall-clock pace and kills it (SIGKILL: no quit, no save on the way out) a few
// frames after its log shows `line` (the frame's writes are committed as it ends). Returns what it
// logged up to then; `seen` says whether the line came.
std::string RunUntilThenKill(const std::string& dataDir, const std::filesystem::path& input, const std::string& line,
                             bool& seen) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {kSim,          "--data-dir", dataDir,  "--seconds", "30",
                                   "--realtime",  "--set",      "tutorial.skip=true", "--input", input.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, kSim.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipefd[1]);
  std::string log;
  seen = false;
  if (rc == 0) {
    char buf[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    while (!seen && std::chrono::steady_clock::now() < deadline) {
      const ssize_t n = read(pipefd[0], buf, sizeof buf);
      if (n <= 0) break;
      log.append(buf, static_cast<size_t>(n));
      seen = log.find(line) != std::string::npos;
    }
    if (seen) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      // What it logged meanwhile, without waiting for more.
      fcntl(pipefd[0], F_SETFL, O_NONBLOCK);
      for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) log.append(buf, static_cast<size_t>(n));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  close(pipefd[0]);
  return log;
}

// A returning player with coins to spend.
void GiveCoins(const std::filesystem::path& dataDir) {
  auto store = engine::platform::PrefsStore::OpenInDataDir(dataDir);
  store->SetString("currencyMantissa_Merge_Currency", "5");
  store->SetString("currencyExponen_Merge_Currency", "3");
}

TEST(CardsProgram, ADrawOfTenSurvivesAKillWhileTheCardsAreShown) {
  TempDir dir;
  const auto data = dir.path() / "player";
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 0.2 --set tutorial.skip=true"), 0);
  GiveCoins(data);
  const auto input = dir.path() / "draw.jsonl";
  WriteTaps(input, {{0.5, {412, 1820}}, {1.0, {280, 1523}}});  // the cards tab, then a draw of ten
  bool drew = false;
  const std::string log = RunUntilThenKill(data.string(), input, "Cards: drew 10", drew);
  ASSERT_TRUE(drew) << log;
  EXPECT_EQ(log.find("Cards: shown"), std::string::npos) << "the reveal had ended before the kill";
  EXPECT_EQ(log.find("Quit"), std::string::npos);

  const auto state = dir.path() / "after.json";
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 0.5 --set tutorial.skip=true --state '" + state.string() + "'"),
            0);
  const auto s = ReadJson(state);
  int copies = 0;
  for (auto& c : s["cards"]["owned"]) {
    copies += c["count"].get<int>();
    EXPECT_EQ(c["level"], 1);
  }
  EXPECT_EQ(copies, 10);
  EXPECT_EQ(s["currencies"]["Merge_Currency"]["value"], "4100");
  EXPECT_EQ(s["achievements"]["list"][2]["name"], "Collect_Card");
  EXPECT_EQ(s["achievements"]["list"][2]["now"], 10);
}

TEST(WheelProgram, TheCoolDownSurvivesARestartAndEndsWithTheStoredMoment) {
  TempDir dir;
  const auto data = dir.path() / "player";
  const auto input = dir.path() / "spin.jsonl";
  WriteTaps(input, {{0.5, {110, 292}}, {1.0, {540, 1500}}});  // the wheel's button, then spin
  const auto first = dir.path() / "first.json", second = dir.path() / "second.json", third = dir.path() / "third.json";
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 7 --set tutorial.skip=true --input '" + input.string() +
                   "' --state '" + first.string() + "'"),
            0);
  const auto a = ReadJson(first);
  ASSERT_EQ(a["wheel"]["state"], "SeeFree");
  ASSERT_TRUE(a["wheel"]["nextFreeSpin"].is_string());
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 0.5 --set tutorial.skip=true --state '" + second.string() + "'"),
            0);
  const auto b = ReadJson(second);
  EXPECT_EQ(b["wheel"]["state"], "SeeFree");
  EXPECT_EQ(b["wheel"]["nextFreeSpin"], a["wheel"]["nextFreeSpin"]);
  EXPECT_GT(b["wheel"]["secondsLeft"].get<int>(), 3 * 3600 - 120);
  EXPECT_EQ(b["currencies"], a["currencies"]);  // the prize was kept, and counted once
  EXPECT_EQ(b["achievements"]["list"][7]["now"], 1);

  // Three hours pass: the stored moment of the next free spin is moved back by that much.
  {
    auto store = engine::platform::PrefsStore::OpenInDataDir(data);
    auto record = nlohmann::json::parse(store->GetString("Spiner_Spiner", "{}"));
    Korvel::Tool::Clock::TimePoint due;
    ASSERT_TRUE(Korvel::Tool::FromJsonDate(record["nextFree"].get<std::string>(), due));
    record["nextFree"] = Korvel::Tool::ToJsonDate(due - std::chrono::hours(3));
    store->SetString("Spiner_Spiner", record.dump());
  }
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 0.5 --set tutorial.skip=true --state '" + third.string() + "'"),
            0);
  const auto c = ReadJson(third);
  EXPECT_EQ(c["wheel"]["state"], "Ready");
  EXPECT_EQ(c["wheel"]["secondsLeft"], 0);
}

TEST(WheelProgram, AKillWhileTheWheelTurnsKeepsThePrizeAndTheUsedSpin) {
  TempDir dir;
  const auto data = dir.path() / "player";
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 0.2 --set tutorial.skip=true"), 0);
  const auto before = dir.path() / "before.json";
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 0.2 --set tutorial.skip=true --state '" + before.string() + "'"),
            0);
  const auto input = dir.path() / "spin.jsonl";
  WriteTaps(input, {{0.5, {110, 292}}, {1.0, {540, 1500}}});
  bool spun = false;
  const std::string log = RunUntilThenKill(data.string(), input, "Spiner: slice", spun);
  ASSERT_TRUE(spun) << log;
  const auto after = dir.path() / "after.json";
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 0.2 --set tutorial.skip=true --state '" + after.string() + "'"),
            0);
  const auto a = ReadJson(before), b = ReadJson(after);
  EXPECT_EQ(b["wheel"]["state"], "SeeFree");
  int changed = 0;
  for (auto& [name, v] : b["currencies"].items())
    if (v["value"] != a["currencies"][name]["value"]) ++changed;
  EXPECT_EQ(changed, 1) << b["currencies"].dump();
}

}  // namespace

namespace {

TEST(MissionsProgram, ALaneBattleCountsTheDaysMissionAndTheAchievements) {
  TempDir dir;
  const auto data = dir.path() / "player";
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 0.2 --set tutorial.skip=true"), 0);
  // Today's chain, as the game made it, with "send soldiers" first.
  {
    auto store = engine::platform::PrefsStore::OpenInDataDir(data);
    auto chain = nlohmann::json::parse(store->GetString("DailyMissions", "{}"));
    ASSERT_TRUE(chain["items"].is_array());
    auto& items = chain["items"];
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i]["name"] == "Spawn_Units") std::swap(items[0], items[i]);
    ASSERT_EQ(items[0]["name"], "Spawn_Units");
    store->SetString("DailyMissions", chain.dump());
  }
  const auto state = dir.path() / "lane.json";
  ASSERT_EQ(RunSim("--data-dir '" + data.string() +
                   "' --seconds 40 --set tutorial.skip=true --set lane.start=true --set lane.bot=true --state '" +
                   state.string() + "'"),
            0);
  const auto s = ReadJson(state);
  const auto& current = s["missions"]["chain"][0];
  EXPECT_EQ(current["name"], "Spawn_Units");
  EXPECT_GT(current["now"].get<int>(), 0);  // every soldier the bot sent
  int defeated = 0;
  for (auto& a : s["achievements"]["list"])
    if (a["name"] == "Defeat_Enemy") defeated = a["now"].get<int>();
  EXPECT_GT(defeated, 0);
}

}  // namespace
