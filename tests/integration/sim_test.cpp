/*
 * Runs lashkar-sim as a child process and judges it by its exit code, its printed text and the
 * state files it writes. RunSimOutput serves the tests that read the text, RunSim those that need
 * only the exit code. Tests about saving run the program twice on one data directory and compare
 * the two JSON states, so the order of the runs matters. Each test has its own TempDir, so no
 * player carries over between tests.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "SimProgram.h"
#include "TempDir.h"

// The headless game as a program: what one run saves, the next run starts from.
namespace {

const std::string kSim = LASHKAR_BINARY_DIR "/apps/lashkar-sim";

// The exit code and everything the program printed.
std::pair<int, std::string> RunSimOutput(const std::string& args) {
  // The offscreen and dummy drivers let SDL start without a display or sound device. Stderr joins
  // stdout, so error messages can be searched for in the same string.
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LASHKAR_SERVER_ONLINE=false '" + kSim + "' " + args + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, out};
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  // An end other than a normal exit gives -1, as does a pipe that did not open, so neither can
  // pass for success.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(SimProgram, ASecondRunStartsFromWhatTheFirstSaved) {
  TempDir dir;
  const auto data = dir.path() / "player";
  // A returning player: the tutorial is over, so the make button answers at once.
  const auto input = dir.path() / "buy.jsonl";
  {
    // Purchase i is pressed at 0.5 + 0.8 * i seconds, so the third starts at 2.1 and its closing
    // tap ends at 2.5, within the 5 second run. The enclosing block closes the file before the
    // program reads it.
    std::ofstream in(input);
    // Each purchase, then a tap that closes the new soldier's banner (it holds every touch).
    for (int i = 0; i < 3; ++i)
      in << "{\"at\":" << 0.5 + i * 0.8 << ",\"touch\":\"down\",\"x\":540,\"y\":1562}\n"
         << "{\"at\":" << 0.6 + i * 0.8 << ",\"touch\":\"up\",\"x\":540,\"y\":1562}\n"
         << "{\"at\":" << 0.8 + i * 0.8 << ",\"touch\":\"down\",\"x\":540,\"y\":960}\n"
         << "{\"at\":" << 0.9 + i * 0.8 << ",\"touch\":\"up\",\"x\":540,\"y\":960}\n";
  }
  const auto first = dir.path() / "first.json", second = dir.path() / "second.json";
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 5 --set tutorial.skip=true --input '" + input.string() +
                "' --state '" + first.string() + "'"),
            0);
  // This run gets no input, so the soldiers it reports can only come from the data directory.
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 5 --set tutorial.skip=true --state '" + second.string() + "'"),
            0);
  const auto a = ReadJson(first), b = ReadJson(second);
  EXPECT_EQ(a["state"], "Game_Merge");
  // Checked before the comparisons, because two empty armies would also be equal.
  ASSERT_EQ(a["mergeArena"]["army"].size(), 3u);  // the three purchases of the first run
  EXPECT_EQ(a["currencies"], b["currencies"]);
  EXPECT_EQ(a["mergeArena"]["army"], b["mergeArena"]["army"]);
  // Only the amount is compared, since the energy countdown follows the wall clock.
  EXPECT_EQ(a["energy"]["value"], b["energy"]["value"]);
}

TEST(SimProgram, ABattleFileRunsToItsRecordedEndAndReportsItsPace) {
  TempDir dir;
  const std::string battles = LASHKAR_SOURCE_DIR "/tests/unit/merge/battles/";
  const auto state = dir.path() / "outcome.json";
  const auto [status, out] = RunSimOutput("--battle '" + battles + "lost_20.json' --state '" + state.string() + "'");
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("outcome: lose\n"), std::string::npos) << out;
  // 268 steps in 5.36 s is 0.02 s of game time a step. The speed line below is matched by its
  // label alone, as its number depends on the machine.
  EXPECT_NE(out.find("game time: 5.36 s (268 steps)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("steps per second: "), std::string::npos) << out;
  EXPECT_EQ(ReadJson(state), ReadJson(battles + "lost_20.outcome.json"));
  // A file that is not a battle, or names a soldier nobody knows, is refused.
  const auto bad = dir.path() / "bad.json";
  // This soldier has no "y". The temporary stream closes at the end of the statement, so the file
  // is complete before the program opens it.
  std::ofstream(bad) << R"({"friend": [{"name": "Melee_1", "x": 1}], "enemy": []})";
  EXPECT_NE(RunSim("--battle '" + bad.string() + "'"), 0);
  // Opening the file again empties it. This entry has every field, so only the unknown name is
  // left to refuse.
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

TEST(SimProgram, ItsOwnInputsAreCheckedAndEachErrorNamesWhatWasWrong) {
  TempDir dir;
  // The trailing space separates these arguments from the ones each case appends.
  const std::string data = "--data-dir '" + (dir.path() / "player").string() + "' ";
  const auto badInput = dir.path() / "typo.jsonl";
  // A well-formed touch line but for the extra member "pressure".
  std::ofstream(badInput) << "{\"at\":1,\"touch\":\"down\",\"x\":540,\"y\":1562,\"pressure\":1}\n";
  // The arguments to add, and a piece of text the output must then contain.
  struct Case {
    std::string args, said;
  } cases[] = {
      {"--input /dev/zero", "larger than 16 MiB"},
      {"--seconds nan", "--seconds needs a number from 0"},
      {"--seconds inf", "--seconds needs a number from 0"},
      {"--seconds -1", "--seconds needs a number from 0"},
      {"--seconds 1e308", "--seconds needs a number from 0"},
      {"--seconds five", "--seconds needs a number from 0"},
      {"--input '" + badInput.string() + "'", "unknown member \"pressure\""},
      {"--seconds 0 --set tutorial.skipp=true", "unknown key \"tutorial.skipp\""},
      {"--seconds 0 --set analytics.file=../../escaped.jsonl", "analytics.file"},
      {"--seconds 0 --set analytics.file=/tmp/escaped.jsonl", "analytics.file"},
      {"--kill-at-commit 0", "--kill-at-commit needs a whole number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto [code, out] = RunSimOutput(data + c.args);
    EXPECT_NE(code, 0);
    EXPECT_NE(out.find(c.said), std::string::npos) << out.substr(0, 2000);
  }
  // Counted from the player folder, "../../escaped.jsonl" lands in the parent of the temporary
  // directory, and one step up lands in the directory itself. Both places must stay empty.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escaped.jsonl"));
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escaped.jsonl"));
  // A file inside the data directory is fine.
  EXPECT_EQ(RunSimOutput(data + "--seconds 0 --set analytics.file=events.jsonl").first, 0);
}

TEST(SimProgram, MakesItsDeviceIdOnceAndKeepsIt) {
  TempDir dir;
  const auto data = dir.path() / "player";
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 0"), 0);
  std::ifstream first(data / "device-id");
  std::string id;
  first >> id;
  // A UUID in text is 32 hex digits and 4 hyphens. The version digit opens the third group, at
  // index 8 + 1 + 4 + 1 = 14.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');  // a random (version 4) UUID
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 0"), 0);
  std::ifstream second(data / "device-id");
  std::string again;
  second >> again;
  EXPECT_EQ(again, id);
  // No temporary file may stay beside the finished id.
  EXPECT_FALSE(std::filesystem::exists(data / "device-id.tmp"));
}

// The operator's remote values, set from outside as a real run takes them: what the soldier
// upgrades cost and which rule keeps the league tab closed, both kept for the player after.
TEST(SimProgram, RemoteValuesReachThePlayerAndStayWhateverTheRemoteSaysNext) {
  TempDir dir;
  const std::string data = "--data-dir '" + (dir.path() / "player").string() + "' --seconds 1 --set tutorial.skip=true ";
  const auto first = dir.path() / "first.json", second = dir.path() / "second.json";
  ASSERT_EQ(RunSim(data + "--set remote.MergeIndexPrice=2 --set remote.MergeOpen=1 --state '" + first.string() + "'"), 0);
  // Same player, other remote values: 1 and 0 in place of 2 and 1.
  ASSERT_EQ(RunSim(data + "--set remote.MergeIndexPrice=1 --set remote.MergeOpen=0 --state '" + second.string() + "'"), 0);
  // Both states meet the same expectations, so the second run's values must have changed nothing
  // here.
  for (const auto& state : {ReadJson(first), ReadJson(second)}) {
    const auto& kinds = state["mergeArena"]["soldierTracks"];
    // The whole object is compared, so an additional member would fail too. The price is a string,
    // not a number.
    EXPECT_EQ(kinds["Melee"], (nlohmann::json{{"track", "Merge_Melee_C"}, {"price", "500"}})) << kinds;
    EXPECT_EQ(kinds["Range"]["track"], "Merge_Range_C");
    EXPECT_EQ(kinds["Heavy"]["track"], "Merge_Heavy_C");
    const auto& tab = state["locks"]["merge_btn"];
    EXPECT_EQ(tab["caption"], "دوران ۲") << tab;
    EXPECT_EQ(tab["open"], false);
  }
}

}  // namespace

namespace {

// Plays a whole battle in the first run and checks that the win, the reward and the next wave
// reach the second run through the data directory.
TEST(SimProgram, ALaneBattleStartedFromOutsideIsWonPaidAndRememberedByTheNextRun) {
  TempDir dir;
  const auto data = dir.path() / "player";
  const auto first = dir.path() / "first.json", second = dir.path() / "second.json";
  // The bot buys the cheapest soldier whenever it can and closes the result when it shows.
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 90 --set tutorial.skip=true --set lane.start=true" +
                   " --set lane.bot=true --state '" + first.string() + "'"),
            0);
  const auto a = ReadJson(first);
  // Asserted first because reading a missing key from a const JSON object is undefined.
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
  // With a reward of zero, the payment checks below would hold even if nothing had been paid.
  EXPECT_GT(shown, 0);
  EXPECT_EQ(lane["battle"]["paidReward"], lane["battle"]["shownReward"]);
  // The expected total takes 300 coins as the amount held before the battle: a shown reward of 50
  // would have to leave 350.
  EXPECT_DOUBLE_EQ(std::stod(a["currencies"]["Coin"]["value"].get<std::string>()), 300 + shown);

  // The next run, a wave further on, with the coins.
  ASSERT_EQ(RunSim("--data-dir '" + data.string() + "' --seconds 1 --set tutorial.skip=true --set lane.start=true --state '" +
                   second.string() + "'"),
            0);
  // The second run lasts one second and has no bot, so its battle is still being played and the
  // coins must equal those the first run ended with.
  const auto b = ReadJson(second);
  EXPECT_EQ(b["state"], "GamePlay");
  EXPECT_EQ(b["lane"]["wave"], 1);
  EXPECT_EQ(b["lane"]["highestWave"], 1);
  EXPECT_TRUE(b["lane"]["battle"]["playing"].get<bool>());
  EXPECT_EQ(b["currencies"]["Coin"], a["currencies"]["Coin"]);
}

}  // namespace
