// The ads seen from outside, through lashkar-sim processes played by taps: the wheel's video spin
// answered as watched, skipped or failed by a setting (or with no ad controller at all), what the
// state snapshot shows of it, and the spin's use kept across a restart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"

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

void WriteTaps(const std::filesystem::path& file, const std::vector<std::pair<double, std::pair<int, int>>>& taps) {
  std::ofstream out(file);
  for (auto& [at, xy] : taps) {
    out << R"({"at":)" << at << R"(,"touch":"down","x":)" << xy.first << R"(,"y":)" << xy.second << "}\n";
    out << R"({"at":)" << at + 0.05 << R"(,"touch":"up","x":)" << xy.first << R"(,"y":)" << xy.second << "}\n";
  }
}

constexpr std::pair<int, int> kWheelButton{110, 292}, kSpin{540, 1500};

struct VideoCase {
  const char* name;
  const char* set;  // the setting that decides the video
  bool spun;
};
void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }
class WheelVideoProgram : public ::testing::TestWithParam<VideoCase> {};

TEST_P(WheelVideoProgram, TheVideoSpinFollowsTheVideosAnswerAndItsUseSurvivesARestart) {
  const auto c = GetParam();
  TempDir dir;
  const std::string data = "--data-dir '" + (dir.path() / "player").string() + "' --set tutorial.skip=true ";
  const auto freeSpin = dir.path() / "free.jsonl", videoSpin = dir.path() / "video.jsonl";
  WriteTaps(freeSpin, {{0.5, kWheelButton}, {1.0, kSpin}});
  // The spin pressed twice while its video loads: one video, one spin at most.
  WriteTaps(videoSpin, {{0.5, kWheelButton}, {1.0, kSpin}, {1.2, kSpin}});
  const auto a = dir.path() / "a.json", during = dir.path() / "during.json", b = dir.path() / "b.json",
             after = dir.path() / "after.json";

  ASSERT_EQ(RunSim(data + "--seconds 7 --input '" + freeSpin.string() + "' --state '" + a.string() + "'"), 0);
  const auto first = ReadJson(a);
  ASSERT_EQ(first["wheel"]["state"], "SeeFree");

  const std::string second = data + "--set " + c.set + " --input '" + videoSpin.string() + "' ";
  ASSERT_EQ(RunSim(second + "--seconds 2.5 --state '" + during.string() + "'"), 0);
  // A quit while the video plays: nothing paid, the video spin still on offer at the next start.
  const auto mid = ReadJson(during);
  const std::string name = c.name;
  if (name == "noAdController") {
    EXPECT_EQ(mid["wheel"]["state"], "SeeAds") << "no video: the spin at once";
  } else {
    EXPECT_EQ(mid["currencies"], first["currencies"]) << "nothing is paid before the video has played";
    EXPECT_EQ(mid["wheel"]["state"], "SeeFree");
  }
  if (name == "watched" || name == "skipped") {
    EXPECT_TRUE(mid["wheel"]["videoPending"].get<bool>());
    EXPECT_EQ(mid["ads"]["controller"]["video"]["zone"], "3f2504e0-4f89-41d3-9a0c-0305e82c3304");
    EXPECT_TRUE(mid["ads"]["house"]["video"]["showing"].get<bool>());
  }

  ASSERT_EQ(RunSim(second + "--seconds 16 --state '" + b.string() + "'"), 0);
  const auto end = ReadJson(b);
  EXPECT_FALSE(end["wheel"]["videoPending"].get<bool>());
  EXPECT_EQ(end["wheel"]["state"], c.spun ? "SeeAds" : "SeeFree");
  int changed = 0;
  for (auto& [name, v] : end["currencies"].items())
    if (v["value"] != first["currencies"][name]["value"]) ++changed;
  EXPECT_EQ(changed, c.spun ? 1 : 0) << end["currencies"].dump();
  if (end["ads"]["controller"].is_object()) {
    EXPECT_FALSE(end["ads"]["controller"]["videoPending"].get<bool>());
  }

  ASSERT_EQ(RunSim(data + "--seconds 0.5 --state '" + after.string() + "'"), 0);
  const auto restarted = ReadJson(after);
  EXPECT_EQ(restarted["wheel"]["state"], end["wheel"]["state"]);
  EXPECT_EQ(restarted["currencies"], end["currencies"]);
}
INSTANTIATE_TEST_SUITE_P(Answers, WheelVideoProgram,
                         ::testing::Values(VideoCase{"watched", "ads.answer=watched", true},
                                           VideoCase{"skipped", "ads.answer=skipped", false},
                                           VideoCase{"failed", "ads.answer=failed", false},
                                           VideoCase{"noAdController", "ads.house=false", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
