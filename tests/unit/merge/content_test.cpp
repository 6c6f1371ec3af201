// The arena's content as authored: a price variant that would change what a soldier kind gives
// stops the start-up with an error naming the file and the place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "CaseNames.h"
#include "TempDir.h"
#include "game/base/Content.h"
#include "game/merge/MergeArena.h"

namespace {

using nlohmann::json;

json Read(const std::filesystem::path& p) { return json::parse(std::ifstream(p)); }
void Write(const std::filesystem::path& p, const json& j) { std::ofstream(p) << j.dump(2); }

// The shipped content, copied, with one change to soldiers.json and one to the tracks.
struct Broken {
  const char* name;
  std::function<void(json& soldiers, json& tracks)> change;
  const char* error;  // a part of the message after the file name
};
void PrintTo(const Broken& b, std::ostream* os) { *os << b.name; }

class PriceVariantContent : public ::testing::TestWithParam<Broken> {};

TEST_P(PriceVariantContent, IsRefusedWithThePlace) {
  TempDir dir;
  std::filesystem::copy(LASHKAR_SOURCE_DIR "/content", dir.path(), std::filesystem::copy_options::recursive);
  json soldiers = Read(dir.path() / "merge/soldiers.json"), tracks = Read(dir.path() / "upgrades/merge.json");
  GetParam().change(soldiers, tracks);
  Write(dir.path() / "merge/soldiers.json", soldiers);
  Write(dir.path() / "upgrades/merge.json", tracks);
  try {
    MergeArenaContent::Load(dir.path());
    ADD_FAILURE() << "the content was accepted";
  } catch (const ContentError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(std::string("merge/soldiers.json: /categories/0/priceVariants/1: ") + GetParam().error),
              std::string::npos)
        << message;
  }
}

json& Track(json& tracks, const std::string& name) {
  for (auto& t : tracks["tracks"])
    if (t["name"] == name) return t;
  throw std::runtime_error("no track " + name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PriceVariantContent,
    ::testing::Values(
        Broken{"unknown_track", [](json& s, json&) { s["categories"][0]["priceVariants"][1] = "Merge_Nothing"; },
               "\"Merge_Nothing\" is not a track"},
        Broken{"fewer_levels", [](json&, json& t) { Track(t, "Merge_Melee_C")["levelCount"] = 4; },
               "Merge_Melee_C has 4 levels, Merge_Melee has 5"},
        Broken{"another_soldier",
               [](json&, json& t) { Track(t, "Merge_Melee_C")["set"]["formules"][2]["pivotIndex"] = 1; },
               "level 0 of Merge_Melee_C picks another item than Merge_Melee"}),
    CaseNames::ByName());

TEST(PriceVariantContent, TheShippedVariantsLoad) {
  const auto c = MergeArenaContent::Load(LASHKAR_SOURCE_DIR "/content");
  for (const auto& cat : c.categories) EXPECT_EQ(cat.priceVariants.size(), 2u) << cat.name;
}

}  // namespace
