/*
 * Checks upgrade-track content from two sides. The game's own merge.json is loaded from the source
 * tree and held to balance rules on level counts, prices and values, while small inline JSON
 * documents go straight to ParseUpgradeTracks to pin what it accepts, defaults and rejects. The
 * tests share no tracks: each one loads or parses its own. Bad input is expected to surface as a
 * ContentError whose text starts with the file name and then gives the JSON path of the offending
 * member.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/base/Content.h"
#include "game/economy/NameCurrency.h"
#include "game/progress/UpgradeContent.h"

namespace {

// Cast once here because a price holds its currency type as a plain integer.
const int kMerge = static_cast<int>(SpecialData::NameCurrency::Merge_Currency);

// The two literals join at compile time, so LASHKAR_SOURCE_DIR must expand to a string literal.
std::vector<UpgradeData> Merge() { return LoadUpgradeTracks(LASHKAR_SOURCE_DIR "/content", "upgrades/merge.json"); }

TEST(MergeTracks, CapacityRunsFromFourToTwentyOneSoldierALevel) {
  auto tracks = Merge();
  auto* cap = FindUpgradeTrack(tracks, "Merge_Capacity");
  ASSERT_NE(cap, nullptr);
  // Seventeen levels that start at 4 and rise by 1 end at 4 + 16 = 20.
  ASSERT_EQ(cap->levels.size(), 17u);
  for (size_t i = 0; i < cap->levels.size(); ++i) EXPECT_EQ(cap->levels[i].values[0].value, BigDouble(4 + static_cast<int>(i)));
  // The parser sets resetByMap to true when the content is silent, so merge.json has to switch it
  // off for this track.
  EXPECT_FALSE(cap->resetByMap);
}

TEST(MergeTracks, EveryTrackIsPaidInMergeCurrencyWithWholeRisingPrices) {
  auto tracks = Merge();
  // 1 + 1 + 3 + 3 * 2 = 11, so adding a soldier kind with its two variants raises this count by
  // three.
  ASSERT_EQ(tracks.size(), 11u);  // capacity, base, three soldier kinds and two price variants of each
  for (const auto& t : tracks) {
    ASSERT_GE(t.levels.size(), 2u) << t.name;
    for (size_t i = 0; i < t.levels.size(); ++i) {
      const auto& p = t.levels[i].price;
      EXPECT_EQ(p.type, kMerge) << t.name;
      // A price is whole when rounding its double form gives the same amount back; 12.5 would
      // round to 13 and fail.
      EXPECT_EQ(p.count, BigDouble(std::round(p.count.ToDouble()))) << t.name << " level " << i;
      if (i > 0) {
        // Strictly greater, so two neighbouring levels at the same price fail too. Level 0 has no
        // predecessor and is skipped.
        EXPECT_GT(p.count, t.levels[i - 1].price.count) << t.name << " level " << i;
      }
    }
  }
}

TEST(MergeTracks, SoldierTracksYieldTheirLevelsItemAndBaseHitPointsRise) {
  auto tracks = Merge();
  for (const char* name : {"Merge_Melee", "Merge_Range", "Merge_Heavy"}) {
    auto* t = FindUpgradeTrack(tracks, name);
    ASSERT_NE(t, nullptr) << name;
    for (size_t i = 0; i < t->levels.size(); ++i) {
      // Asserted before the read below, which would run past the end of a shorter level. The third
      // column repeats the zero-based level: 0 at level 0, 5 at level 5.
      ASSERT_EQ(t->levels[i].values.size(), 3u) << name;
      EXPECT_EQ(t->levels[i].values[2].value, BigDouble(static_cast<int>(i))) << name;
    }
  }
  auto* base = FindUpgradeTrack(tracks, "Merge_BaseHp");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->levels[0].values[0].value, BigDouble(1000));
  // The value's name carries the short display form of its amount, here 1000 as 1K.
  EXPECT_EQ(base->levels[0].values[0].name, "1K");
  for (size_t i = 1; i < base->levels.size(); ++i) EXPECT_GT(base->levels[i].values[0].value, base->levels[i - 1].values[0].value);
}

// The remote price choice must not change what a level gives: _B is cheaper, _C dearer, at every level.
TEST(MergeTracks, PriceVariantsDifferFromTheirTrackOnlyInPrice) {
  auto tracks = Merge();
  for (const char* name : {"Merge_Melee", "Merge_Range", "Merge_Heavy"}) {
    auto* t = FindUpgradeTrack(tracks, name);
    auto* cheaper = FindUpgradeTrack(tracks, std::string(name) + "_B");
    auto* dearer = FindUpgradeTrack(tracks, std::string(name) + "_C");
    ASSERT_TRUE(t && cheaper && dearer) << name;
    // Equal level counts are asserted first because the loop below indexes all three tracks with
    // the same i.
    ASSERT_EQ(cheaper->levels.size(), t->levels.size()) << name;
    ASSERT_EQ(dearer->levels.size(), t->levels.size()) << name;
    for (size_t i = 0; i < t->levels.size(); ++i) {
      for (auto* v : {cheaper, dearer}) {
        ASSERT_EQ(v->levels[i].values.size(), t->levels[i].values.size()) << v->name;
        // Only the amounts are compared: a variant whose icon, sprite or value name differs would
        // still pass.
        for (size_t k = 0; k < t->levels[i].values.size(); ++k)
          EXPECT_EQ(v->levels[i].values[k].value, t->levels[i].values[k].value) << v->name << " level " << i;
      }
      EXPECT_LT(cheaper->levels[i].price.count, t->levels[i].price.count) << name << " level " << i;
      EXPECT_GT(dearer->levels[i].price.count, t->levels[i].price.count) << name << " level " << i;
    }
  }
}

TEST(UpgradeContent, ExplicitLevelsAreReadAsWritten) {
  // A value may be a bare number or an object with an icon, and an amount may be a number or text
  // in exponent form. The second level leaves out its sprite, which is allowed.
  auto tracks = ParseUpgradeTracks(nlohmann::json::parse(R"({"tracks": [{"name": "Food", "title": 17,
      "levels": [{"sprite": "a", "values": [1.5, {"value": "2E+40", "icon": "i"}], "price": {"currency": "Coin", "count": 10}},
                 {"values": [3, 4], "price": {"currency": "Gem", "count": "1E+20"}}]}]})"),
                                   "t.json");
  ASSERT_EQ(tracks.size(), 1u);
  const auto& t = tracks[0];
  EXPECT_TRUE(t.resetByMap);  // era-bound unless told otherwise
  EXPECT_EQ(t.Name, 17);
  EXPECT_EQ(t.levels[0].sprite, "a");
  // The text 2E+40 must arrive as mantissa 2 and exponent 40.
  EXPECT_EQ(t.levels[0].values[1].value, BigDouble(2, 40));
  EXPECT_EQ(t.levels[0].values[1].icon, "i");
  EXPECT_EQ(t.levels[1].price.type, 1);
  EXPECT_EQ(t.levels[1].price.count, BigDouble(1, 20));
  // Parsing does not read the player's stored level; the flag turns true when Init does that.
  EXPECT_FALSE(t.init);
}

// One malformed document with the place it must be blamed on; what is just the label printed when
// a check fails.
struct BadCase {
  const char* what;
  const char* json;
  const char* path;  // must appear in the error, after the file name
};

TEST(UpgradeContent, BadContentIsAnErrorNamingFileAndPath) {
  // Indexes in the paths are zero-based, and a missing member is reported at the path where it
  // should stand. A duplicate name is blamed on the later track. The formula row needs three
  // levels to go wrong: with a = 1, b = -1 and pivot 0 the prices are 1, 0 and -1, and only the
  // last is negative.
  const BadCase cases[] = {
      {"no tracks", R"({})", "/tracks"},
      {"unknown key", R"({"tracks": [{"name": "A", "levelCount": 2, "colour": 1,
          "set": {"typePrice": "Coin", "priceFormule": {}, "formules": [{}]}}]})", "/tracks/0/colour"},
      {"empty name", R"({"tracks": [{"name": "", "levelCount": 2,
          "set": {"typePrice": "Coin", "priceFormule": {}, "formules": [{}]}}]})", "/tracks/0/name"},
      {"duplicate name", R"({"tracks": [
          {"name": "A", "levelCount": 1, "set": {"typePrice": "Coin", "priceFormule": {}, "formules": [{}]}},
          {"name": "A", "levelCount": 1, "set": {"typePrice": "Coin", "priceFormule": {}, "formules": [{}]}}]})",
       "/tracks/1/name"},
      {"neither levels nor count", R"({"tracks": [{"name": "A"}]})", "/tracks/0/levels"},
      {"both levels and count", R"({"tracks": [{"name": "A", "levelCount": 1, "levels": []}]})", "/tracks/0/levelCount"},
      {"zero levels", R"({"tracks": [{"name": "A", "levelCount": 0,
          "set": {"typePrice": "Coin", "priceFormule": {}, "formules": [{}]}}]})", "/tracks/0/levelCount"},
      {"unknown currency", R"({"tracks": [{"name": "A", "levelCount": 2,
          "set": {"typePrice": "Gold", "priceFormule": {}, "formules": [{}]}}]})", "/tracks/0/set/typePrice"},
      {"formula typo", R"({"tracks": [{"name": "A", "levelCount": 2,
          "set": {"typePrice": "Coin", "priceFormule": {"geometric": true}, "formules": [{}]}}]})",
       "/tracks/0/set/priceFormule/geometric"},
      {"no value column", R"({"tracks": [{"name": "A", "levelCount": 2,
          "set": {"typePrice": "Coin", "priceFormule": {}, "formules": []}}]})", "/tracks/0/set/formules"},
      {"negative price from the formula", R"({"tracks": [{"name": "A", "levelCount": 3,
          "set": {"typePrice": "Coin", "priceFormule": {"a": 1, "b": -1, "pivotIndex": 0}, "formules": [{}]}}]})",
       "/tracks/0/set/priceFormule"},
      {"amount of the wrong type", R"({"tracks": [{"name": "A", "levelCount": 2,
          "set": {"typePrice": "Coin", "priceFormule": {"a": true}, "formules": [{}]}}]})",
       "/tracks/0/set/priceFormule/a"},
      {"unreadable amount text", R"({"tracks": [{"name": "A", "levels": [
          {"values": ["lots"], "price": {"currency": "Coin", "count": 1}}]}]})", "/tracks/0/levels/0/values/0"},
      {"level without values", R"({"tracks": [{"name": "A", "levels": [
          {"values": [], "price": {"currency": "Coin", "count": 1}}]}]})", "/tracks/0/levels/0/values"},
      {"level without price", R"({"tracks": [{"name": "A", "levels": [{"values": [1]}]}]})", "/tracks/0/levels/0/price"},
      {"negative explicit price", R"({"tracks": [{"name": "A", "levels": [
          {"values": [1], "price": {"currency": "Coin", "count": -5}}]}]})", "/tracks/0/levels/0/price/count"},
      {"columns differ between levels", R"({"tracks": [{"name": "A", "levels": [
          {"values": [1], "price": {"currency": "Coin", "count": 1}},
          {"values": [1, 2], "price": {"currency": "Coin", "count": 1}}]}]})", "/tracks/0/levels/1/values"},
      {"typo in a value object", R"({"tracks": [{"name": "A", "levels": [
          {"values": [{"value": 1, "icn": "x"}], "price": {"currency": "Coin", "count": 1}}]}]})",
       "/tracks/0/levels/0/values/0/icn"},
  };
  for (const auto& c : cases) {
    auto json = nlohmann::json::parse(c.json);
    try {
      ParseUpgradeTracks(json, "upgrades/bad.json");
      // Records a failure without leaving the loop, so the remaining rows still run.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ContentError& e) {
      const std::string msg = e.what();
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      EXPECT_EQ(msg.rfind("upgrades/bad.json: ", 0), 0u) << c.what << ": " << msg;
      // The colon marks the end of the path. Without it, /tracks/0/levels/0/values would also
      // match an error reported deeper, at /tracks/0/levels/0/values/0.
      EXPECT_NE(msg.find(std::string(c.path) + ":"), std::string::npos) << c.what << ": " << msg;
    }
  }
}

TEST(UpgradeContent, AMissingOrBrokenFileIsAnError) {
  // Relies on the content directory holding no upgrades/none.json; adding a valid one would make
  // this fail.
  EXPECT_THROW(LoadUpgradeTracks(LASHKAR_SOURCE_DIR "/content", "upgrades/none.json"), ContentError);
}

}  // namespace
