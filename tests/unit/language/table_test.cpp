// The real Persian table: every key of every enumeration has a text, and the enumerations
// address the entries the table lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LanguageTestSupport.h"
#include "engine/core/Log.h"
#include "game/presentation/LanguageKeys.h"

namespace L = SpecialData::Language;
using Korvel::system::Language::LanguageController;
using Korvel::system::Language::LanguageData;
using namespace language_test;

namespace {

// What one category must look like: its number of keys and the full values of its first and last
// key. As keys are consecutive, last - first + 1 equals count; for Cards 3021 - 3000 + 1 = 22.
struct CategoryCase {
  L::Category category;
  size_t count;
  std::int32_t first;
  std::int32_t last;
};

void PrintTo(const CategoryCase& c, std::ostream* os) { *os << L::CategoryName(c.category); }

class EveryKey : public ::testing::TestWithParam<CategoryCase> {
protected:
  World world;
};

// Walks a category by computed key values instead of enumerators, so a key without a table entry,
// or an entry without a key, cannot slip through.
TEST_P(EveryKey, ResolvesToANonEmptyPersianText) {
  const auto c = GetParam();
  auto* language = CreateLanguageController(world.scene(), ContentDir());
  ASSERT_NE(language, nullptr);
  const auto names = L::KeyNames(c.category);
  // Fatal, because the loop and the front and back checks below rely on the list having the
  // expected length.
  ASSERT_EQ(names.size(), c.count);
  // Starts after the controller is created, so just the lookups are listened to: none of them may
  // log anything.
  engine::log::Capture cap;
  for (size_t i = 0; i < names.size(); ++i) {
    // Category times 1000 plus position: Cards is 3 and Rare stands at 13, giving 3013.
    const std::int32_t key = static_cast<std::int32_t>(c.category) * 1000 + static_cast<std::int32_t>(i);
    const std::string text = language->GetString(key);
    EXPECT_FALSE(text.empty()) << names[i];
    // Persian letters are two bytes in UTF-8 and start with 0xD8..0xDB.
    EXPECT_NE(text.find_first_of("\xD8\xD9\xDA\xDB"), std::string::npos) << names[i] << ": " << text;
    // A lookup leaves the position it resolved in indexItem. It has to be read before the next
    // GetString overwrites it.
    EXPECT_EQ(language->languageMainData.indexItem, static_cast<std::int32_t>(i));
  }
  EXPECT_TRUE(cap.lines().empty());
  EXPECT_EQ(L::KeyName(c.first), names.front());
  EXPECT_EQ(L::KeyName(c.last), names.back());
  // One past the end, such as 68 in Default, must have no name rather than run on into other keys.
  EXPECT_TRUE(L::KeyName(c.last + 1).empty());
}

// Adding a key to an enumeration means raising its count here, and changing the last key too if
// the new one goes at the end.
INSTANTIATE_TEST_SUITE_P(
    AllSix, EveryKey,
    ::testing::Values(CategoryCase{L::Category::Default, 68, L::ToInt(L::Default::Play), L::ToInt(L::Default::Spe)},
                      CategoryCase{L::Category::StageName, 12, L::ToInt(L::StageName::T01_S01), L::ToInt(L::StageName::T02_S06)},
                      CategoryCase{L::Category::Soldiers, 57, L::ToInt(L::Soldiers::T01_S01_S1), L::ToInt(L::Soldiers::T03_S06_S3)},
                      CategoryCase{L::Category::Cards, 22, L::ToInt(L::Cards::Wooden_Shield), L::ToInt(L::Cards::Castle)},
                      CategoryCase{L::Category::Age, 12, L::ToInt(L::Age::T01_S01), L::ToInt(L::Age::T02_S06)},
                      CategoryCase{L::Category::Info, 12, L::ToInt(L::Info::T01_S01), L::ToInt(L::Info::T02_S06)}),
    [](const auto& info) { return std::string(L::CategoryName(info.param.category)); });

struct KeyCase {
  std::int32_t value;
  std::int32_t expected;
  const char* name;
};

// The values other systems store and compare (cards, missions, stages) must not drift.
TEST(KeyValues, FollowTheCategoryTimesThousandLayout) {
  // Soldiers show why the layout needs pinning: two ages of six stages with three soldiers fill
  // 2000 to 2035, the placeholders S1 to S3 take 2036 to 2038, and the third age starts at 2039.
  // T03_S04_S2 is therefore 2039 + 3 * 3 + 1 = 2049. Inserting an enumerator in the middle would
  // shift all those after it.
  const std::vector<KeyCase> cases = {
      {L::ToInt(L::Default::Spawn_First_Soldier), 3, "Spawn_First_Soldier"},
      {L::ToInt(L::Default::Capecity), 43, "Capecity"},
      {L::ToInt(L::Default::Batlle), 57, "Batlle"},
      {L::ToInt(L::Default::Spe), 67, "Spe"},
      {L::ToInt(L::StageName::T02_S01), 1006, "T02_S01"},
      {L::ToInt(L::Soldiers::T01_S02_S3), 2005, "T01_S02_S3"},
      {L::ToInt(L::Soldiers::T02_S06_S3), 2035, "T02_S06_S3"},
      {L::ToInt(L::Soldiers::S1), 2036, "S1"},
      {L::ToInt(L::Soldiers::S3), 2038, "S3"},
      {L::ToInt(L::Soldiers::T03_S01_S1), 2039, "T03_S01_S1"},
      {L::ToInt(L::Soldiers::T03_S04_S2), 2049, "T03_S04_S2"},
      {L::ToInt(L::Cards::Rapid_Bow), 3011, "Rapid_Bow"},
      {L::ToInt(L::Cards::Rare), 3013, "Rare"},
      {L::ToInt(L::Cards::Legendry), 3015, "Legendry"},
      {L::ToInt(L::Cards::Justice_Swords), 3016, "Justice_Swords"},
      {L::ToInt(L::Age::T01_S04), 4003, "T01_S04"},
      {L::ToInt(L::Info::T02_S03), 5008, "T02_S03"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value, c.expected) << c.name;
    // Stage names, ages and infos share names such as T01_S04, so the value, not the name, tells
    // them apart.
    EXPECT_EQ(L::KeyName(c.value), c.name);
  }
  // These numbers are also the positions in the authoring list of materials, where a different
  // order is a load error.
  EXPECT_EQ(static_cast<int>(SpecialData::MaterialLanguage::OutLineBlack_Shadow), 1);
  EXPECT_EQ(static_cast<int>(SpecialData::MaterialLanguage::Normal_black), 2);
  // The nearest values outside the six categories, 0 to 5999, on either side.
  EXPECT_TRUE(L::KeyName(-1).empty());
  EXPECT_TRUE(L::KeyName(6000).empty());
}

TEST(PersianTable, UsesTheZeroWidthNonJoinerWhereOrthographyNeedsIt) {
  auto table = ReadJson(ContentDir() / "lang/fa.json");
  const auto data = LanguageData::FromJson(table, "lang/fa.json");
  // Kept as a named escape because the character is invisible and would be lost unnoticed in a
  // literal.
  const std::string zwnj = "\u200c";
  EXPECT_EQ(data.Find(L::ToInt(L::Cards::Viking_Helmet))->value, "کلاه" + zwnj + "خود وایکینگ");
  EXPECT_EQ(data.Find(L::ToInt(L::Cards::Wooden_Shield))->value, "سپر چوبی");
  EXPECT_EQ(data.Find(L::ToInt(L::Default::Play))->value, "بازی");
  // Searches for the joined word alone, so the rest of the sentence can be reworded freely.
  EXPECT_NE(data.Find(L::ToInt(L::Default::Evolving_will_reset_your_progress))->value.find("می" + zwnj + "شود"),
            std::string::npos);
  // Mission texts name the stage's soldiers through the S1..S3 placeholders.
  EXPECT_NE(data.Find(L::ToInt(L::Default::Spawn_Second_Soldier))->value.find("S2"), std::string::npos);
  EXPECT_EQ(data.font, "Vazirmatn");
}

TEST(PersianTable, HasNoDoubleSpacesOrUnjoinedWordBreaks) {
  auto table = ReadJson(ContentDir() / "lang/fa.json");
  const auto data = LanguageData::FromJson(table, "lang/fa.json");
  // Checks the whole table, so new texts are covered without touching the test. Searching bytes is
  // enough: in UTF-8 a space byte never occurs inside a multi-byte letter.
  for (const auto& c : data.categories)
    for (const auto& w : c.words) {
      EXPECT_EQ(w.value.find("  "), std::string::npos) << w.name;
      // front and back need a non-empty string, which holds here because FromJson refuses an empty
      // text.
      EXPECT_NE(w.value.front(), ' ') << w.name;
      EXPECT_NE(w.value.back(), ' ') << w.name;
      // A non-joiner next to a space is a typing slip.
      EXPECT_EQ(w.value.find(" \u200c"), std::string::npos) << w.name;
      EXPECT_EQ(w.value.find("\u200c "), std::string::npos) << w.name;
    }
}

}  // namespace
