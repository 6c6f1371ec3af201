// The ads seen from outside, through lashkar-sim processes played by taps: the wheel's video spin
// answered as watched, skipped or failed by a setting (or with no ad controller at all), what the
// state snapshot shows of it, and the spin's use kept across a restart; the lane battle's food
// offer with its count and limit in the snapshot, the day's count kept by the next process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "SimProgram.h"
#include "TempDir.h"

namespace {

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

struct OfferCase {
  const char* answer;
  int count;  // the offer's uses after the battle
};
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.answer; }
class FoodOfferProgram : public ::testing::TestWithParam<OfferCase> {};

TEST_P(FoodOfferProgram, TheSnapshotShowsTheOffersCountAndLimitAndTheNextProcessKeepsTheDaysCount) {
  const auto c = GetParam();
  TempDir dir;
  const std::string data = "--data-dir '" + (dir.path() / "player").string() + "' --set tutorial.skip=true ";
  // The lane tab, its battle, the start, then the food offer in the battle's HUD.
  const auto input = dir.path() / "food.jsonl";
  WriteTaps(input, {{1.0, {900, 465}}, {1.6, {540, 1556}}, {5.0, {540, 1727}}, {7.0, {874, 1411}}});
  const auto battle = dir.path() / "battle.json", after = dir.path() / "after.json";
  ASSERT_EQ(RunSim(data + "--set ads.answer=" + c.answer + " --seconds 14 --input '" + input.string() + "' --state '" +
                   battle.string() + "'"),
            0);
  const auto offer = ReadJson(battle)["ads"]["offers"]["ExtraFood_Video"];
  ASSERT_TRUE(offer.is_object()) << ReadJson(battle)["ads"].dump();
  EXPECT_EQ(offer["maxShow"], 5);
  EXPECT_EQ(offer["count"], c.count);
  EXPECT_EQ(offer["left"], 5 - c.count);
  EXPECT_EQ(offer["offered"], c.count == 0) << "a paid offer is gone for this battle";
  EXPECT_FALSE(offer["pending"].get<bool>());

  ASSERT_EQ(RunSim(data + "--seconds 0.5 --state '" + after.string() + "'"), 0);
  const auto again = ReadJson(after)["ads"]["offers"]["ExtraFood_Video"];
  EXPECT_EQ(again["count"], c.count) << "the day's count is the store's, not the process's";
  EXPECT_EQ(again["left"], 5 - c.count);
}
INSTANTIATE_TEST_SUITE_P(Answers, FoodOfferProgram,
                         ::testing::Values(OfferCase{"watched", 1}, OfferCase{"skipped", 0}, OfferCase{"failed", 0}),
                         [](const auto& info) { return std::string(info.param.answer); });

}  // namespace
