#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "TempDir.h"

// The headless game as a program: what one run saves, the next run starts from.
namespace {

const std::string kSim = LASHKAR_BINARY_DIR "/apps/lashkar-sim";

int RunSim(const std::string& args) {
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + kSim + "' " + args + " > /dev/null 2>&1";
  return std::system(cmd.c_str());
}

nlohmann::json ReadJson(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return nlohmann::json::parse(ss.str());
}

TEST(SimProgram, ASecondRunStartsFromWhatTheFirstSaved) {
  TempDir dir;
  const auto data = dir.path() / "player";
  // A returning player: the tutorial is over, so the make button answers at once.
  const auto input = dir.path() / "buy.jsonl";
  {
    std::ofstream in(input);
    for (int i = 0; i < 3; ++i)
      in << "{\"at\":" << 0.5 + i * 0.4 << ",\"touch\":\"down\",\"x\":540,\"y\":1562}\n"
         << "{\"at\":" << 0.6 + i * 0.4 << ",\"touch\":\"up\",\"x\":540,\"y\":1562}\n";
  }
  const auto first = dir.path() / "first.json", second = dir.path() / "second.json";
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 5 --set tutorial.skip=true --input '" + input.string() +
                "' --state '" + first.string() + "'"),
            0);
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 5 --set tutorial.skip=true --state '" + second.string() + "'"),
            0);
  const auto a = ReadJson(first), b = ReadJson(second);
  EXPECT_EQ(a["state"], "Game_Merge");
  ASSERT_EQ(a["mergeArena"]["army"].size(), 3u);  // the three purchases of the first run
  EXPECT_EQ(a["currencies"], b["currencies"]);
  EXPECT_EQ(a["mergeArena"]["army"], b["mergeArena"]["army"]);
  EXPECT_EQ(a["energy"]["value"], b["energy"]["value"]);
}

// Runs the program and returns what it printed; the exit status goes to *status.
std::string RunSimOutput(const std::string& args, int* status) {
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + kSim + "' " + args + " 2>/dev/null";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  *status = pclose(p);
  return out;
}

TEST(SimProgram, ABattleFileRunsToItsRecordedEndAndReportsItsPace) {
  TempDir dir;
  const std::string battles = LASHKAR_SOURCE_DIR "/tests/unit/merge/battles/";
  const auto state = dir.path() / "outcome.json";
  int status = -1;
  const std::string out = RunSimOutput("--battle '" + battles + "lost_20.json' --state '" + state.string() + "'", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("outcome: lose\n"), std::string::npos) << out;
  EXPECT_NE(out.find("game time: 5.36 s (268 steps)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("steps per second: "), std::string::npos) << out;
  EXPECT_EQ(ReadJson(state), ReadJson(battles + "lost_20.outcome.json"));
  // A file that is not a battle, or names a soldier nobody knows, is refused.
  const auto bad = dir.path() / "bad.json";
  std::ofstream(bad) << R"({"friend": [{"name": "Melee_1", "x": 1}], "enemy": []})";
  EXPECT_NE(RunSim("--battle '" + bad.string() + "'"), 0);
  std::ofstream(bad) << R"({"friend": [{"name": "Nobody_1", "x": 1, "y": 0}], "enemy": []})";
  EXPECT_NE(RunSim("--battle '" + bad.string() + "'"), 0);
}

TEST(SimProgram, BadArgumentsAndABrokenInputFileAreClearErrors) {
  TempDir dir;
  EXPECT_NE(RunSim("--no-such-flag"), 0);
  const auto input = dir.path() / "bad.jsonl";
  std::ofstream(input) << "{\"at\":1,\"touch\":\"sideways\",\"x\":1,\"y\":2}\n";
  EXPECT_NE(RunSim("--data-dir '" + dir.str() + "' --input '" + input.string() + "'"), 0);
}

}  // namespace
