#include <gtest/gtest.h>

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

TEST(SimProgram, BadArgumentsAndABrokenInputFileAreClearErrors) {
  TempDir dir;
  EXPECT_NE(RunSim("--no-such-flag"), 0);
  const auto input = dir.path() / "bad.jsonl";
  std::ofstream(input) << "{\"at\":1,\"touch\":\"sideways\",\"x\":1,\"y\":2}\n";
  EXPECT_NE(RunSim("--data-dir '" + dir.str() + "' --input '" + input.string() + "'"), 0);
}

}  // namespace

namespace {

TEST(SimProgram, ALaneBattleStartedFromOutsideIsWonPaidAndRememberedByTheNextRun) {
  TempDir dir;
  const auto data = dir.path() / "player";
  const auto first = dir.path() / "first.json", second = dir.path() / "second.json";
  // The bot buys the cheapest soldier whenever it can and closes the result when it shows.
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 90 --set tutorial.skip=true --set lane.start=true" +
                   " --set lane.bot=true --state '" + first.string() + "'"),
            0);
  const auto a = ReadJson(first);
  ASSERT_TRUE(a.contains("lane"));
  const auto& lane = a["lane"];
  EXPECT_EQ(lane["era"], 0);
  EXPECT_EQ(lane["stage"], 0);
  EXPECT_EQ(lane["stageName"], "T01_S01");
  EXPECT_EQ(lane["battle"]["outcome"], "win");
  EXPECT_EQ(lane["wave"], 1) << "the won wave moved the selection on";
  EXPECT_EQ(a["state"], "MainMenu");
  // What the screen showed is what was paid, and it is in the wallet.
  const double shown = std::stod(lane["battle"]["shownReward"].get<std::string>());
  EXPECT_GT(shown, 0);
  EXPECT_EQ(lane["battle"]["paidReward"], lane["battle"]["shownReward"]);
  EXPECT_DOUBLE_EQ(std::stod(a["currencies"]["Coin"]["value"].get<std::string>()), 300 + shown);

  // The next run, a wave further on, with the coins.
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 1 --set tutorial.skip=true --set lane.start=true --state '" +
                   second.string() + "'"),
            0);
  const auto b = ReadJson(second);
  EXPECT_EQ(b["state"], "GamePlay");
  EXPECT_EQ(b["lane"]["wave"], 1);
  EXPECT_EQ(b["lane"]["highestWave"], 1);
  EXPECT_TRUE(b["lane"]["battle"]["playing"].get<bool>());
  EXPECT_EQ(b["currencies"]["Coin"], a["currencies"]["Coin"]);
}

}  // namespace
