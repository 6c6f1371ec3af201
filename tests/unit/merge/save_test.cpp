// The army and profile format, and what is done to another player's copy before it is shown.
#include <gtest/gtest.h>

#include <cmath>

#include "game/merge/MergeSave.h"

using namespace merge_save;
using json = nlohmann::ordered_json;

namespace {

// The player's own data passes through the ToJson and FromJson pairs, which keep what was stored
// and put up with damaged members. Another player's data passes through SanitizeEnemyArmy and
// SanitizeProfile, which also mirror, clamp, cut or drop it. For those tests kArea spans x from
// 0.6 to 4 and y from -3 to 3, and Known plays the part of the soldier list. PlainName and
// FormatN2 are checked directly as text functions.
const EnemyArea kArea{0.6f, 4.f, -3.f, 3.f};
bool Known(const std::string& n) { return n == "Melee_1" || n == "Range_2"; }

TEST(MergeSaveFormat, ArmyRoundTripKeepsOrderNamesAndPositions) {
  std::vector<SoldierSaveData> army{{"Melee_1", -3.5f, 2.f}, {"Range_2", -1.25f, -0.5f}};
  const json j = ArmyToJson(army);
  ASSERT_TRUE(j.is_array());
  EXPECT_EQ(j[0]["name"], "Melee_1");
  EXPECT_EQ(j[1].begin().key(), "name");  // members in the stored order name, x, y
  // Going through dump and parse tests the stored text as well as the JSON object in memory.
  const auto back = ArmyFromJson(json::parse(j.dump()));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].name, "Range_2");
  EXPECT_FLOAT_EQ(back[1].x, -1.25f);
  EXPECT_FLOAT_EQ(back[1].y, -0.5f);
}

TEST(MergeSaveFormat, ProfileHasTheSixMembersAndDefaultsForMissingOrMistypedOnes) {
  MergeProfileData p;
  p.username = "نوید";
  p.cup = 42;
  const json j = ProfileToJson(p);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // ordered_json keeps insertion order, so this fixes the order in which the members are written;
  // a sorting JSON type would put avatarId first.
  EXPECT_EQ(keys, (std::vector<std::string>{"username", "avatarId", "leage", "hp", "damage", "cup"}));
  // Members are read independently: the numeric name and the text hp fall back to defaults, the
  // absent damage does too, and the valid cup survives.
  const auto read = ProfileFromJson(json::parse(R"({"username": 7, "hp": "x", "cup": 12})"));
  EXPECT_EQ(read.username, "");
  EXPECT_EQ(read.hp, 1.f);
  EXPECT_EQ(read.damage, 1.f);
  EXPECT_EQ(read.cup, 12);
  EXPECT_EQ(ProfileFromJson(json("not an object")).hp, 1.f);
}

TEST(MergeSaveFormat, OwnArmyWithoutAListIsReportedAndBadRecordsAreLeftForTheCaller) {
  bool ok = true;
  // An empty result alone could also mean an empty army; the flag is what tells a missing list
  // apart.
  EXPECT_TRUE(ArmyFromJson(json::object(), &ok).empty());
  EXPECT_FALSE(ok);
  // The flag is still false from the call above, so this also shows that a readable list sets it
  // back to true. The bare 5 and the nameless record are dropped, while a named one with a bad x
  // is kept.
  const auto army = ArmyFromJson(json::parse(R"([{"name":"Melee_1","x":"a","y":1}, 5, {"x":1}])"), &ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(army.size(), 1u);
  // NaN marks the unreadable coordinate for the caller. It compares unequal even to itself, hence
  // isnan.
  EXPECT_TRUE(std::isnan(army[0].x));
  EXPECT_EQ(army[0].y, 1.f);
}

TEST(MergeSaveEnemy, AnotherPlayersBoardIsMirroredOntoTheEnemyHalf) {
  const auto a = SanitizeEnemyArmy(json::parse(R"([{"name":"Melee_1","x":-3.5,"y":2}])"), Known, kArea, 20);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_FLOAT_EQ(a[0].x, 3.5f);
  EXPECT_FLOAT_EQ(a[0].y, 2.f);
}

TEST(MergeSaveEnemy, HostileRecordsAreDroppedClampedOrCut) {
  struct Case {
    const char* what;
    const char* army;
    size_t max;
    std::vector<std::tuple<std::string, float, float>> want;
  };
  // Mirroring comes before clamping: x -1000 turns into 1000 and is held to 4, while x 5 turns
  // into -5 and is held to 0.6. The value 1e300 is a valid double but does not fit a float, so its
  // record is dropped, not clamped. The cut keeps the first records in list order.
  const std::vector<Case> cases = {
      {"unknown soldier skipped", R"([{"name":"Dragon_9","x":-1,"y":0},{"name":"Range_2","x":-1,"y":0}])", 20,
       {{"Range_2", 1.f, 0.f}}},
      {"text position dropped", R"([{"name":"Melee_1","x":"-1","y":0},{"name":"Melee_1","x":-2,"y":1}])", 20,
       {{"Melee_1", 2.f, 1.f}}},
      {"missing position dropped", R"([{"name":"Melee_1","y":0}])", 20, {}},
      {"overflowing number dropped", R"([{"name":"Melee_1","x":1e300,"y":0}])", 20, {}},
      {"far away clamped into the area", R"([{"name":"Melee_1","x":-1000,"y":-50},{"name":"Melee_1","x":5,"y":9}])",
       20, {{"Melee_1", 4.f, -3.f}, {"Melee_1", 0.6f, 3.f}}},
      {"no name, not an object", R"([{"x":1,"y":1}, "Melee_1", null, {"name":null,"x":1,"y":1}])", 20, {}},
      {"too big an army is cut", R"([{"name":"Melee_1","x":-1,"y":0},{"name":"Melee_1","x":-2,"y":0},
                                     {"name":"Melee_1","x":-3,"y":0}])", 2, {{"Melee_1", 1.f, 0.f}, {"Melee_1", 2.f, 0.f}}},
      {"not a list", R"({"name":"Melee_1","x":-1,"y":0})", 20, {}},
  };
  for (const auto& c : cases) {
    const auto got = SanitizeEnemyArmy(json::parse(c.army), Known, kArea, c.max);
    // The sizes must match before the loop, which indexes want by the positions of got.
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, std::get<0>(c.want[i])) << c.what;
      EXPECT_FLOAT_EQ(got[i].x, std::get<1>(c.want[i])) << c.what;
      EXPECT_FLOAT_EQ(got[i].y, std::get<2>(c.want[i])) << c.what;
    }
  }
}

TEST(MergeSaveEnemy, ProfileNamesArePlainTextOfASaneLength) {
  struct Case {
    std::string in, want;
  };
  // U+200C is invisible, as the direction overrides are, yet Persian spelling needs it, so a
  // filter that removes all invisible characters would damage real names.
  const std::string zwnj = "\u200c";
  const std::vector<Case> cases = {
      {"Sara", "Sara"},
      {"فرزاد+بی" + zwnj + "باک", "فرزاد+بی" + zwnj + "باک"},  // the non-joiner belongs to the name
      {"a\nb\tc\x7f", "abc"},
      {"\u202eevil\u202c", "evil"},  // direction overrides would reorder the panel
      {"  spaced  ", "spaced"},
      {std::string(100, 'x'), std::string(kMaxNameLength, 'x')},
      {std::string("\xff\xfe") + "ok", "ok"},  // broken bytes
  };
  for (const auto& c : cases) EXPECT_EQ(PlainName(c.in), c.want) << c.in;
  // Cut counts code points, never splitting a Persian letter.
  std::string longFa;
  for (int i = 0; i < 40; ++i) longFa += "ش";
  // This letter takes two bytes in UTF-8, so a cut after kMaxNameLength letters leaves twice that
  // many bytes.
  EXPECT_EQ(PlainName(longFa), longFa.substr(0, kMaxNameLength * 2));
}

TEST(MergeSaveEnemy, ProfileFiguresAreBounded) {
  // 1e30 still fits a float, so it is the upper bound that brings hp down to 1000; the negative
  // figures are raised to 0.
  const auto p = SanitizeProfile(json::parse(R"({"username":"<b>x</b>","hp":1e30,"damage":-4,"cup":-7,"avatarId":-1})"));
  EXPECT_EQ(p.username, "<b>x</b>");  // shown as text, markup and all
  EXPECT_EQ(p.hp, 1000.f);
  EXPECT_EQ(p.damage, 0.f);
  EXPECT_EQ(p.cup, 0);
  EXPECT_EQ(p.avatarId, 0);
}

TEST(MergeSaveFormat, N2HasTwoDecimalsAndDigitGrouping) {
  // Rounding comes before grouping: 999.999 becomes 1000.00 and only then gains its comma. NaN is
  // shown as zero.
  const std::vector<std::pair<double, std::string>> cases = {
      {1, "1.00"}, {1.289, "1.29"}, {1234.5, "1,234.50"}, {1234567.891, "1,234,567.89"}, {-2.5, "-2.50"},
      {0, "0.00"}, {999.999, "1,000.00"}, {NAN, "0.00"}};
  for (auto& [v, want] : cases) EXPECT_EQ(FormatN2(v), want) << v;
}

}  // namespace
