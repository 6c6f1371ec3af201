// Whole merge battles run by the battle runner: recorded battles end exactly as they were
// recorded (winner, step count, survivors with their points and hit points, the bases), and a
// battle file from outside is checked before anything is placed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "SimProgram.h"
#include "game/battle/Characater.h"
#include "game/merge/MergeBattleRun.h"
#include "game/merge/MergeManager.h"

namespace {

// Battles come from JSON files in kBattles or from a setup built in code, and MergeBattleRun plays
// them with the content in kContent. The recorded battles are compared with a stored outcome
// document; the other runs are inspected through the arena, right after construction or after the
// run. The file tests stop at MergeBattleSetup::FromJson, which yields no setup and fills the
// error string when it refuses its input. No run is shared between tests.
const std::filesystem::path kBattles = LASHKAR_SOURCE_DIR "/tests/unit/merge/battles";
const std::filesystem::path kContent = LASHKAR_SOURCE_DIR "/content";

// Each file holds two armies and a seed; its .outcome.json is the end the battle came to when
// it was recorded.
class RecordedBattle : public ::testing::TestWithParam<const char*> {};

TEST_P(RecordedBattle, EndsExactlyAsRecorded) {
  std::string error;
  const auto setup = MergeBattleSetup::FromJson(ReadJson(kBattles / (std::string(GetParam()) + ".json")), &error);
  ASSERT_TRUE(setup) << error;
  const auto recorded = ReadJson(kBattles / (std::string(GetParam()) + ".outcome.json"));
  MergeBattleRun run(kContent, *setup);
  // A soldier name the content lacks is left off the board and listed in unknown(). Stopping here
  // keeps a renamed soldier from showing up later as a puzzling difference in the outcome.
  ASSERT_TRUE(run.unknown().empty());
  const MergeBattleOutcome o = run.Run();
  // The whole-document comparison below covers these two values as well; checking them first gives
  // a short message before the full dump.
  EXPECT_EQ(o.outcome, recorded["outcome"]);
  EXPECT_EQ(o.steps, recorded["steps"]);
  // JSON numbers compare without tolerance, so a change in step order or arithmetic that shifts a
  // survivor's hit points by a fraction fails here.
  EXPECT_EQ(o.ToJson(), recorded) << o.ToJson().dump(1);
}

// A new entry needs both its .json and its .outcome.json in kBattles. The name also becomes the
// test's suffix, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Battles, RecordedBattle, ::testing::Values("mixed_12", "crowd_60", "lost_20", "air_30"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(BattleRun, StopsAtItsEndAndCallsALongBattleUnfinished) {
  std::string error;
  auto setup = MergeBattleSetup::FromJson(ReadJson(kBattles / "mixed_12.json"), &error);
  ASSERT_TRUE(setup) << error;
  // Two seconds come to 100 steps, that is 50 steps per simulated second, which is too early for
  // this battle to be decided.
  setup->maxSeconds = 2;
  MergeBattleRun run(kContent, *setup);
  const auto o = run.Run();
  EXPECT_EQ(o.outcome, "unfinished");
  EXPECT_EQ(o.steps, 100);
  EXPECT_FALSE(run.Step());  // over: no further step
  EXPECT_EQ(run.steps(), 100);
  // An unfinished battle still reports its survivors: one entry for each unit left in the two side
  // lists.
  EXPECT_EQ(o.survivors.size(), run.arena().friend_.characaters.size() + run.arena().enemy.characaters.size());
}

TEST(BattleRun, TheOpponentsArmyIsMirroredOntoTheEnemyHalfAndKeptInside) {
  MergeBattleSetup setup;
  // The second entry of each army lies far outside the area to exercise the clamp, and the third
  // enemy has an unknown name, so only two of three enemies are placed.
  setup.friendArmy = {{"Melee_1", -2, 1}, {"Melee_1", -50, 70}};
  setup.enemyArmy = {{"Range_1", -2, -1}, {"Range_1", 9, -70}, {"Nobody_9", -1, 0}};
  MergeBattleRun run(kContent, setup);
  ASSERT_EQ(run.unknown(), std::vector<std::string>{"Nobody_9"});
  auto& m = run.arena();
  ASSERT_EQ(m.friend_.characaters.size(), 2u);
  ASSERT_EQ(m.enemy.characaters.size(), 2u);
  auto at = [](Characater* c) { return c->transform().position().xy(); };
  EXPECT_EQ(at(m.friend_.characaters[0]), (engine::Vec2{-2, 1}));
  // Both armies are written from their owner's point of view: x changes sign for the enemy and y
  // stays, so {-2, -1} lands on {2, -1}.
  EXPECT_EQ(at(m.enemy.characaters[0]), (engine::Vec2{2, -1}));
  // Outside points come back to the nearest corner of their side's area.
  const float minX = std::min(m.limitXPlayer.x, m.limitXPlayer.y), maxX = std::max(m.limitXPlayer.x, m.limitXPlayer.y);
  // The limit pairs are not assumed to be in ascending order, hence the min and max.
  const float minY = std::min(m.limitYPlayer.x, m.limitYPlayer.y), maxY = std::max(m.limitYPlayer.x, m.limitYPlayer.y);
  EXPECT_EQ(at(m.friend_.characaters[1]), (engine::Vec2{minX, maxY}));
  // The point {9, -70} is held to {maxX, minY} of the player's area and appears with x negated.
  EXPECT_EQ(at(m.enemy.characaters[1]), (engine::Vec2{-maxX, minY}));
}

TEST(BattleFile, ReadsWhatItWritesWithDefaultsForTheOptionalValues) {
  std::string error;
  const auto s = MergeBattleSetup::FromJson(
      nlohmann::json::parse(R"({"friend": [{"name": "Melee_2", "x": -1, "y": 0.5}], "enemy": []})"), &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->seed, 1u);
  EXPECT_EQ(s->enemyHp, 1.f);
  EXPECT_EQ(s->maxSeconds, 600);
  ASSERT_EQ(s->friendArmy.size(), 1u);
  EXPECT_EQ(s->friendArmy[0].name, "Melee_2");
  // Comparing the written forms covers each member that ToJson writes, so a value lost in reading
  // or writing shows up.
  const auto again = MergeBattleSetup::FromJson(s->ToJson(), &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->ToJson(), s->ToJson());
}

TEST(BattleFile, RejectsWhatItCannotUseNamingThePlace) {
  struct Case {
    const char* json;
    const char* mentions;
  };
  // The loop includes kMaxSoldiers itself and so writes one soldier too many, 1001 against a limit
  // of 1000. The string must outlive the table below, which keeps only a pointer to its
  // characters.
  const std::string tooMany = [] {
    std::string s = R"({"friend": [], "enemy": [)";
    for (size_t i = 0; i <= MergeBattleSetup::kMaxSoldiers; ++i) s += std::string(i ? "," : "") + R"({"name":"Melee_1","x":1,"y":1})";
    return s + "]}";
  }();
  const Case cases[] = {
      {R"([1, 2])", "object"},
      {R"({"enemy": []})", "/friend"},
      {R"({"friend": [], "enemy": [], "sead": 3})", "/sead"},
      {R"({"friend": [{"name": "Melee_1", "x": "left", "y": 0}], "enemy": []})", "/friend/0/x"},
      {R"({"friend": [{"name": "Melee_1", "x": 0}], "enemy": []})", "/friend/0/y"},
      {R"({"friend": [{"name": 5, "x": 0, "y": 0}], "enemy": []})", "/friend/0/name"},
      {R"({"friend": [], "enemy": [], "seed": -1})", "/seed"},
      {R"({"friend": [], "enemy": [], "enemyHp": 5000})", "/enemyHp"},
      {R"({"friend": [], "enemy": [], "enemyDamage": -1})", "/enemyDamage"},
      {R"({"friend": [], "enemy": [], "maxSeconds": 0})", "/maxSeconds"},
      {R"({"friend": [], "enemy": [], "maxSeconds": 1e9})", "/maxSeconds"},
      {tooMany.c_str(), "/enemy: holds 1001 soldiers"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so that a message left by an earlier one cannot satisfy the
    // search.
    std::string error;
    EXPECT_FALSE(MergeBattleSetup::FromJson(nlohmann::json::parse(c.json), &error)) << c.json;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.json << " -> " << error;
  }
}

}  // namespace
