// The lane campaign's content: what ships, and how a broken file is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "TempDir.h"
#include "game/presentation/LanguageKeys.h"
#include "game/battle/UnitDef.h"
#include "game/progress/LaneContent.h"
#include "game/base/Content.h"

namespace {

// The path is fixed at build time and leads to the shipped content, so an edit to those files can
// fail these tests without any code change.
const std::filesystem::path kContent = LASHKAR_SOURCE_DIR "/content";

// A file that cannot be opened ends in a parse exception, not in an empty document.
nlohmann::json Read(const std::filesystem::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in);
}

TEST(LaneContent, TwoErasOfSixStagesWithThreeNamedSoldiersEach) {
  const LaneContent c = LaneContent::Load(kContent);
  // The sizes are asserted, not just expected, because the loops below index by them.
  ASSERT_EQ(c.eras.size(), 2u);
  std::set<std::string> units;
  for (auto& u : LoadUnitDefs(kContent / LaneContent::UnitsFile)) units.insert(u.name);
  EXPECT_NO_THROW(c.CheckUnits(units));
  // Counts stages across both eras, 0 to 11, as the text keys do. The third stage of the second
  // era has g = 8, so it is named T02_S03, its title is 1008 and its soldiers' names are 2024 to
  // 2026.
  int g = 0;
  for (size_t e = 0; e < c.eras.size(); ++e) {
    ASSERT_EQ(c.eras[e].stages.size(), 6u);
    EXPECT_FALSE(c.eras[e].waves.empty());
    EXPECT_NE(c.eras[e].music, 0) << "every era has its tune";
    for (size_t s = 0; s < 6; ++s, ++g) {
      const auto& st = c.eras[e].stages[s];
      const std::string name = "T0" + std::to_string(e + 1) + "_S0" + std::to_string(s + 1);
      EXPECT_EQ(st.name, name);
      // The texts of a stage and of its soldiers follow the keyed lists in order.
      EXPECT_EQ(st.title, 1000 + g);
      EXPECT_EQ(st.age, 4000 + g);
      EXPECT_EQ(st.detail, 5000 + g);
      ASSERT_EQ(st.soldiers.size(), 3u);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(st.soldiers[k].name, 2000 + g * 3 + k) << name;
        EXPECT_TRUE(units.count(st.soldiers[k].unit)) << st.soldiers[k].unit;
      }
      // The first soldier is always there; the others are bought.
      EXPECT_EQ(st.soldiers[0].price.count, BigDouble::Zero);
      EXPECT_GT(st.soldiers[1].price.count, BigDouble::Zero);
      EXPECT_GT(st.evolve.count, BigDouble::Zero);
    }
  }
  // Later stages field stronger soldiers, so evolving is worth its price.
  for (size_t e = 0; e < 2; ++e)
    for (size_t s = 1; s < 6; ++s)
      EXPECT_GT(c.eras[e].stages[s].soldiers[0].hp, c.eras[e].stages[s - 1].soldiers[0].hp);
}

// Loads a copy of the shipped content with the campaign changed; the error text, or "".
std::string LoadError(const std::function<void(nlohmann::json&)>& change) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "lane/anim");
  std::filesystem::create_directories(dir.path() / "upgrades");
  // The other files are copied unchanged, so the altered campaign is the only thing that can be
  // refused.
  for (auto* f : {"lane/units.json", "lane/anim/soldier.json", "upgrades/lane.json"})
    std::filesystem::copy_file(kContent / f, dir.path() / f);
  auto j = Read(kContent / "lane/campaign.json");
  change(j);
  // The temporary stream closes at the end of this statement, so the file is completely written
  // before Load reads it.
  std::ofstream(dir.path() / "lane/campaign.json") << j.dump();
  try {
    LaneContent::Load(dir.path());
  } catch (const ContentError& e) {
    // Only ContentError is turned into text; an exception of another type escapes and fails the
    // test, so a refusal must use the content error.
    return e.what();
  }
  // A change that was accepted yields no text, and both searches in the refusal test then fail.
  return "";
}

TEST(LaneContent, BrokenCampaignsAreRefusedNamingThePlace) {
  struct Case {
    std::string expect;
    std::function<void(nlohmann::json&)> change;
  };
  // Each entry makes one change and gives the place its error must name. Some step just past a
  // range: soldier 3 where indices end at 2, stage 6 where they end at 5. Others break a link or a
  // rule: a title taken from the soldiers' 2000 block, a stage name already used in the first era,
  // a soldier list cut to two, or a top-level key that does not belong.
  const std::vector<Case> cases = {
      {"eras/0/waves/0/waves/0/soldier", [](nlohmann::json& j) { j["eras"][0]["waves"][0]["waves"][0]["soldier"] = 3; }},
      {"eras/0/waves/1/stage", [](nlohmann::json& j) { j["eras"][0]["waves"][1]["stage"] = 6; }},
      {"eras/1/stages/2/soldiers", [](nlohmann::json& j) { j["eras"][1]["stages"][2]["soldiers"].erase(2); }},
      {"eras/0/stages/3/hp", [](nlohmann::json& j) { j["eras"][0]["stages"][3]["hp"] = "No_Track"; }},
      {"eras/0/stages/0/evolve/count", [](nlohmann::json& j) { j["eras"][0]["stages"][0]["evolve"]["count"] = -5; }},
      {"eras/0/stages/0/soldiers/0/hp", [](nlohmann::json& j) { j["eras"][0]["stages"][0]["soldiers"][0]["hp"] = 0; }},
      {"eras/0/stages/1/title", [](nlohmann::json& j) { j["eras"][0]["stages"][1]["title"] = 2001; }},
      {"eras/0/waves/0/waves", [](nlohmann::json& j) { j["eras"][0]["waves"][0]["waves"] = nlohmann::json::array(); }},
      {"typeReward", [](nlohmann::json& j) { j["typeReward"] = "Gold"; }},
      {"eras/1/stages/0/name", [](nlohmann::json& j) { j["eras"][1]["stages"][0]["name"] = "T01_S01"; }},
      {"/speed", [](nlohmann::json& j) { j["speed"] = 2; }},
  };
  for (auto& c : cases) {
    const std::string error = LoadError(c.change);
    EXPECT_NE(error.find("lane/campaign.json"), std::string::npos) << c.expect << ": " << error;
    // The file name alone would not do: without the path to the entry, whoever edits the campaign
    // would have to search for the mistake.
    EXPECT_NE(error.find(c.expect), std::string::npos) << "wanted " << c.expect << " in: " << error;
  }
}

TEST(LaneContent, ASoldierOfNoUnitIsRefusedNamingItsPlace) {
  const LaneContent c = LaneContent::Load(kContent);
  std::set<std::string> units;
  for (auto& u : LoadUnitDefs(kContent / LaneContent::UnitsFile)) units.insert(u.name);
  // The unit list is cut here and the campaign left whole, so the error comes from CheckUnits and
  // not from Load. Names count from 1 and paths from 0: T01_S03_S2 is era 0, stage 2, soldier 1.
  units.erase("T01_S03_S2");
  try {
    c.CheckUnits(units);
    FAIL() << "a missing unit passed";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("lane/campaign.json: /eras/0/stages/2/soldiers/1/unit"), std::string::npos) << e.what();
  }
}

TEST(LaneContent, EveryWaveSetSendsSoldiersOfItsOwnEra) {
  const LaneContent c = LaneContent::Load(kContent);
  for (auto& era : c.eras)
    for (auto& w : era.waves) {
      // Both bounds are asserted before the stage is used as an index below, where the cast would
      // turn a negative value into a huge one.
      ASSERT_GE(w.stage, 0);
      ASSERT_LT(w.stage, static_cast<int>(era.stages.size()));
      for (auto& g : w.waves) EXPECT_LT(g.soldier, static_cast<int>(era.stages[static_cast<size_t>(w.stage)].soldiers.size()));
      EXPECT_FALSE(w.backGround.empty()) << "every battle has its scenery";
    }
}

}  // namespace
