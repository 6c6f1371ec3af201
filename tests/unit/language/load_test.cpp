// A broken language table stops loading with an error that names the file and the key.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LanguageTestSupport.h"
#include "game/base/Content.h"

using Korvel::system::Language::LanguageData;
using Korvel::system::Language::LanguageMainData;
using nlohmann::json;
using namespace language_test;

namespace {

// Returns a reference into the table, so a damage function that erases or swaps here changes the
// very table later handed to FromJson.
json& Words(json& table, int category) { return table["categories"][category]["words"]; }

// Index of a key's entry in its category's word list.
size_t IndexOf(const json& words, const std::string& name) {
  // A linear scan keeps the damage functions free of fixed positions: they name the key, and the
  // index follows the shipped table.
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i]["name"] == name) return i;
  // Throwing instead of returning words.size() keeps a damage function from erasing or indexing
  // past the end when a key has left the table.
  throw std::runtime_error("no entry " + name);
}

// One way to spoil the real Persian table, and what the error must then say about it.
struct BrokenTable {
  const char* what;
  // Works on a table read afresh from disk for each test, so the cases cannot influence one
  // another.
  std::function<void(json&)> damage;
  std::vector<std::string> mentioned;  // besides the file name
};

// GoogleTest finds this by argument lookup and prints the case's description in failures; without
// it a struct like this is shown as raw bytes.
void PrintTo(const BrokenTable& c, std::ostream* os) { *os << c.what; }

class TableErrors : public ::testing::TestWithParam<BrokenTable> {};

// Spoils one spot of a table that otherwise loads, so the error can come from that spot alone.
TEST_P(TableErrors, NameTheFileAndTheKey) {
  auto table = ReadJson(ContentDir() / "lang/fa.json");
  // Stays outside the try block: an exception from IndexOf then fails the test as a mistake in the
  // case, and cannot pass for the expected load error.
  GetParam().damage(table);
  try {
    LanguageData::FromJson(table, "lang/fa.json");
    // FAIL records a fatal failure and returns from the test body, so an accepted table never
    // reaches the message checks.
    FAIL() << "the broken table was accepted";
  } catch (const ContentError& e) {
    const std::string message = e.what();
    // rfind with position 0 can match at the very start only, so this asks for the prefix, not for
    // the file name somewhere in the message.
    EXPECT_EQ(message.rfind("lang/fa.json: ", 0), 0u) << message;
    for (const auto& m : GetParam().mentioned) EXPECT_NE(message.find(m), std::string::npos) << message << " lacks " << m;
  }
}

// Paths count from zero, and a category's index is its keys' value divided by 1000. Rare is key
// 3013, so it belongs at /categories/3/words/13; once it is erased, the next entry slides into
// slot 13 and the error must point there. With entries 2 and 3 of category 5 swapped, slot 2
// expects T01_S03 and finds T01_S04, so the message must carry both. Spe is the last of 68 Default
// keys, hence 67. Each case must leave the rest of the table valid, or another error could be
// reported first.
const std::vector<BrokenTable> kBroken = {
    {"a key missing in the middle", [](json& t) { Words(t, 3).erase(IndexOf(Words(t, 3), "Rare")); },
     {"/categories/3/words/13", "Rare", "missing"}},
    {"the last key missing", [](json& t) { Words(t, 0).erase(Words(t, 0).size() - 1); }, {"Spe", "67", "missing"}},
    {"a soldier slot missing", [](json& t) { Words(t, 2).erase(IndexOf(Words(t, 2), "S2")); }, {"S2"}},
    {"two keys swapped",
     [](json& t) { std::swap(Words(t, 5)[2], Words(t, 5)[3]); },
     {"/categories/5/words/2", "T01_S03", "T01_S04"}},
    {"a key that is not in the enumeration",
     [](json& t) { Words(t, 1).push_back({{"name", "T03_S01"}, {"value", "x"}}); },
     {"T03_S01", "not a key of StageName"}},
    {"an unknown field in an entry",
     [](json& t) { Words(t, 2)[IndexOf(Words(t, 2), "S1")]["note"] = "x"; },
     {"note", "is not a known key", "S1"}},
    {"an unknown field at the top", [](json& t) { t["fonts"] = "x"; }, {"/fonts", "is not a known key"}},
    {"an empty text", [](json& t) { Words(t, 3)[21]["value"] = ""; }, {"Castle", "empty"}},
    {"a text that is not a text", [](json& t) { Words(t, 0)[1]["value"] = 5; }, {"/categories/0/words/1/value", "text"}},
    {"an entry without a text", [](json& t) { Words(t, 4)[0].erase("value"); }, {"/categories/4/words/0/value", "required"}},
    {"a missing category", [](json& t) { t["categories"].erase(5); }, {"Info", "missing"}},
    {"categories out of order", [](json& t) { std::swap(t["categories"][4], t["categories"][5]); }, {"Age", "Info"}},
    {"a material out of order", [](json& t) { std::swap(t["materials"][0], t["materials"][2]); }, {"Normal", "Normal_black"}},
    {"a colour that is no colour", [](json& t) { t["materials"][1]["material"]["outlineColor"] = "black"; },
     {"/materials/1/material/outlineColor", "black"}},
    {"no font", [](json& t) { t["font"] = ""; }, {"/font"}},
};

// The description becomes the test's name, where GoogleTest takes letters, digits and underscores,
// so "no font" turns into "no_font". Names must be unique within the suite: two descriptions that
// differ in punctuation alone would collide.
INSTANTIATE_TEST_SUITE_P(Persian, TableErrors, ::testing::ValuesIn(kBroken), [](const auto& info) {
  std::string n;
  // The cast matters because isalnum is undefined for negative values, which a plain char can
  // hold.
  for (char c : std::string(info.param.what)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
});

// The extra texts: merge soldier names and UI texts.
struct ExtraCase {
  // Used unchanged as the test's name, so it may hold letters, digits and underscores only, unlike
  // the free text in BrokenTable.
  const char* what;
  std::function<void(json&)> damage;
  std::string mentioned;
};

void PrintTo(const ExtraCase& c, std::ostream* os) { *os << c.what; }

class ExtraErrors : public ::testing::TestWithParam<ExtraCase> {};

// Both steps sit in the try block because they catch different faults. ReadExtras takes a file
// that holds just some of the keys, so a missing key can surface only in CheckExtras, once reading
// is done.
TEST_P(ExtraErrors, NameTheFileAndTheKey) {
  auto extra = ReadJson(ContentDir() / "lang/fa_merge.json");
  GetParam().damage(extra);
  LanguageData d;
  try {
    d.ReadExtras(extra, "lang/fa_merge.json");
    d.CheckExtras("lang/fa_merge.json");
    FAIL() << "the broken file was accepted";
  } catch (const ContentError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("lang/fa_merge.json: ", 0), 0u) << message;
    EXPECT_NE(message.find(GetParam().mentioned), std::string::npos) << message;
  }
}

// Heavy_10 is a required key and Melee_11 is refused, so together these two cases pin the highest
// merge level from both sides.
INSTANTIATE_TEST_SUITE_P(
    Persian, ExtraErrors,
    ::testing::Values(ExtraCase{"missing_merge_level", [](json& j) { j.erase("Heavy_10"); }, "Heavy_10"},
                      ExtraCase{"missing_ui_text", [](json& j) { j.erase("ui.Not_enough_coins"); }, "ui.Not_enough_coins"},
                      ExtraCase{"unknown_key", [](json& j) { j["Archer_1"] = "x"; }, "Archer_1"},
                      ExtraCase{"level_beyond_ten", [](json& j) { j["Melee_11"] = "x"; }, "Melee_11"},
                      ExtraCase{"empty_text", [](json& j) { j["Range_4"] = ""; }, "Range_4"},
                      ExtraCase{"not_a_text", [](json& j) { j["ui.Sell"] = 3; }, "ui.Sell"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ExtraTexts, FurtherUiTextsAreAllowed) {
  auto extra = ReadJson(ContentDir() / "lang/fa_merge.json");
  extra["ui.Season_ends"] = "پایان فصل";
  LanguageData d;
  d.ReadExtras(extra, "lang/fa_merge.json");
  EXPECT_EQ(d.extras.at("ui.Season_ends"), "پایان فصل");
  // Three sets of merge levels, the required UI keys, and one for the text added above. The sum
  // also demands that fa_merge.json itself holds no optional text; adding one there means changing
  // this count.
  EXPECT_EQ(d.extras.size(), 3u * LanguageData::kMergeLevels + LanguageData::RequiredUiKeys().size() + 1);
}

// Texts from several files gather in one LanguageData, so the order is: read all files, then check
// once that nothing is missing.
TEST(ExtraTexts, ASecondFileAddsTextsButMayNotRepeatAKey) {
  const auto extra = ReadJson(ContentDir() / "lang/fa_merge.json");
  LanguageData d;
  d.ReadExtras(extra, "lang/fa_merge.json");
  // Holds a single key and must still be accepted, which is why completeness is not judged while
  // reading.
  d.ReadExtras(json{{"ui.Season_ends", "پایان فصل"}}, "lang/fa_more.json");
  d.CheckExtras("lang/fa_merge.json");
  EXPECT_EQ(d.extras.at("ui.Season_ends"), "پایان فصل");
  try {
    // ui.Sell already came from fa_merge.json. The error must name the file that repeats the key,
    // not the one that had it first.
    d.ReadExtras(json{{"ui.Sell", "فروش"}}, "lang/fa_other.json");
    FAIL() << "a repeated key was accepted";
  } catch (const ContentError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("lang/fa_other.json: ", 0), 0u) << message;
    EXPECT_NE(message.find("ui.Sell"), std::string::npos) << message;
  }
}

// The whole localization, as the game loads it.
struct MainFile : ::testing::Test {
  // A content folder of the test's own; each test writes just the files it wants found, and a file
  // left out is a missing file.
  TempDir content;
  void Copy(const std::string& name) {
    WriteJson(content.path() / "lang" / name, ReadJson(ContentDir() / "lang" / name));
  }
  // Gives an empty string when loading succeeds. The tests search the result for a fragment, so a
  // load that wrongly succeeds fails them as well.
  std::string LoadError() {
    try {
      LanguageMainData::Load(content.path());
    } catch (const ContentError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(MainFile, TheRealContentLoadsWithItsAuthoringLists) {
  const auto m = LanguageMainData::Load(ContentDir());
  ASSERT_EQ(m.datas.size(), 1u);
  EXPECT_EQ(m.index.name, "Language");
  EXPECT_EQ(m.index.defaultValue, 0.f);
  ASSERT_EQ(m.categories.size(), 6u);
  EXPECT_EQ(m.categories[3].name, "Cards");
  // Position 13 of category 3, in agreement with Rare's key value 3013.
  EXPECT_EQ(m.categories[3].words[13], "Rare");
  EXPECT_EQ(m.materials, (std::vector<std::string>{"Normal", "OutLineBlack_Shadow", "Normal_black"}));
}

TEST_F(MainFile, ABrokenTableNamesItsFile) {
  Copy("main.json");
  Copy("fa_merge.json");
  auto fa = ReadJson(ContentDir() / "lang/fa.json");
  // Mace has slot 17 in Cards, right after Justice_Swords (3016), so the gap must be reported at
  // words/17.
  Words(fa, 3).erase(IndexOf(Words(fa, 3), "Mace"));
  WriteJson(content.path() / "lang/fa.json", fa);
  const auto error = LoadError();
  EXPECT_NE(error.find("lang/fa.json: /categories/3/words/17"), std::string::npos) << error;
  EXPECT_NE(error.find("Mace"), std::string::npos) << error;
}

TEST_F(MainFile, AMissingTableNamesItsPath) {
  // fa.json is deliberately not copied, although main.json refers to it.
  Copy("main.json");
  Copy("fa_merge.json");
  const auto error = LoadError();
  EXPECT_NE(error.find("lang/fa.json: cannot be read"), std::string::npos) << error;
}

TEST_F(MainFile, ADefaultIndexBeyondTheLanguagesIsAnError) {
  Copy("fa.json");
  Copy("fa_merge.json");
  // The index counts from zero: with one language 0 is the only valid default, and 1 is the first
  // value past the end.
  WriteJson(content.path() / "lang/main.json",
            {{"datas", {{{"table", "fa.json"}, {"extras", {"fa_merge.json"}}}}}, {"index", {{"defaultValue", 1}}}});
  EXPECT_NE(LoadError().find("lang/main.json: /index/defaultValue"), std::string::npos);
  // With no languages a default of 0 is out of range too, yet the empty list is what must be
  // reported.
  WriteJson(content.path() / "lang/main.json", {{"datas", json::array()}, {"index", {{"defaultValue", 0}}}});
  EXPECT_NE(LoadError().find("lang/main.json: /datas: must list at least one language"), std::string::npos);
}

}  // namespace
