// Lookups, replacements and the choice of language of LanguageController.
#include <gtest/gtest.h>

#include <string>

#include "LanguageTestSupport.h"
#include "engine/core/Log.h"
#include "game/online/Data.h"

namespace L = SpecialData::Language;
using Korvel::system::Language::LanguageController;
using namespace language_test;

namespace {

struct ControllerTest : ::testing::Test {
  World world;
  LanguageController* language = nullptr;
  // A fatal assertion in SetUp makes GoogleTest skip the test body, so the tests can use language
  // without checking it for null.
  void SetUp() override {
    language = CreateLanguageController(world.scene(), ContentDir());
    ASSERT_NE(language, nullptr);
    ASSERT_EQ(LanguageController::Instance(), language);
  }
};

TEST_F(ControllerTest, RareReadsCategoryThreeEntryThirteen) {
  // A key is the category times 1000 plus the entry: 3013 is category 3, entry 13, and 2040 is
  // category 2, entry 40. GetString leaves the last key it looked up in languageMainData, so these
  // fields are read before the next lookup.
  EXPECT_EQ(language->GetString(L::Cards::Rare), "کمیاب");
  EXPECT_EQ(language->languageMainData.value, 3013);
  EXPECT_EQ(language->languageMainData.indexCategory, 3);
  EXPECT_EQ(language->languageMainData.indexItem, 13);
  // A plain integer addresses the same entry.
  EXPECT_EQ(language->GetString(3013), "کمیاب");
  // The escape is the zero-width non-joiner. It is invisible in an editor, so it is spelled out,
  // and a text without it would not compare equal.
  EXPECT_EQ(language->GetString(L::Soldiers::T03_S01_S2), "تک\u200cتیرانداز");
  EXPECT_EQ(language->languageMainData.indexCategory, 2);
  EXPECT_EQ(language->languageMainData.indexItem, 40);
}

TEST_F(ControllerTest, UnderscoresComeBackAsSpaces) {
  // Each underscore turns into one space, including the leading, trailing and doubled ones;
  // nothing is trimmed or merged.
  language->SetString(L::Default::Play, "_بازی_کن__حالا_");
  EXPECT_EQ(language->GetString(L::Default::Play), " بازی کن  حالا ");
  // The stored text keeps its underscores; only what is shown changes.
  EXPECT_EQ(language->languageMainData.nowData()->Find(0)->value, "_بازی_کن__حالا_");
}

TEST_F(ControllerTest, SetStringOfASoldierSlotIsReadBackExactly) {
  const std::string name = "کمان\u200cدار زبده";
  language->SetString(L::Soldiers::S1, name);
  EXPECT_EQ(language->GetString(L::Soldiers::S1), name);
  // The plain number reaches the slot that was set through the enum, category 2, entry 36.
  EXPECT_EQ(language->GetString(2036), name);
  // Only that slot changed.
  EXPECT_EQ(language->GetString(L::Soldiers::S2), "سرباز دوم");
  EXPECT_EQ(language->GetString(L::Soldiers::T01_S01_S1), "چماق\u200cدار");
}

TEST_F(ControllerTest, AKeyTheTableLacksGivesAnEmptyTextAndOneLogLine) {
  // The capture has to exist before the first lookup, because a missing key is logged once and
  // later lookups of it are silent. Negative keys and whole categories that are missing give an
  // empty text as well.
  engine::log::Capture cap;
  EXPECT_EQ(language->GetString(1012), "");  // one past the last stage
  EXPECT_EQ(language->GetString(1012), "");
  EXPECT_EQ(language->GetString(6000), "");
  EXPECT_EQ(language->GetString(-3), "");
  EXPECT_EQ(cap.Count("Language: no text for key 1012"), 1u);
  EXPECT_TRUE(cap.Contains("Language: no text for key 6000 (category 6, entry 0)"));
  language->SetString(9999, "x");
  EXPECT_TRUE(cap.Contains("Language: cannot set the text of key 9999"));
}

TEST_F(ControllerTest, FontAndMaterialsComeFromTheCurrentLanguage) {
  EXPECT_EQ(language->GetFont(), "Vazirmatn");
  EXPECT_EQ(language->GetFont(L::Cards::Castle), "Vazirmatn");
  const auto& plain = language->GetMaterial(SpecialData::MaterialLanguage::Normal);
  EXPECT_EQ(plain.outlineWidth, 0.f);
  EXPECT_EQ(plain.color, engine::Color::White());
  const auto& outlined = language->GetMaterial(SpecialData::MaterialLanguage::OutLineBlack_Shadow);
  EXPECT_EQ(outlined.outlineWidth, 3.f);
  EXPECT_TRUE(outlined.bold);
  const auto& dark = language->GetMaterial(SpecialData::MaterialLanguage::Normal_black);
  EXPECT_LT(dark.color.r, 0.2f);
  engine::log::Capture cap;
  // Comparing addresses shows that an unknown number yields the Normal material itself, not an
  // equal copy.
  EXPECT_EQ(&language->GetMaterial(7), &plain);
  EXPECT_TRUE(cap.Contains("Language: no material 7; using Normal"));
}

TEST_F(ControllerTest, MergeNamesAndUiTexts) {
  EXPECT_EQ(language->GetMergeName("Melee_1"), "چماق\u200cدار");
  // The two-argument form joins the name and the level with an underscore, so this looks up
  // Range_10.
  EXPECT_EQ(language->GetMergeName("Range", 10), "آرش کمانگیر");
  EXPECT_EQ(language->GetMergeName("Heavy", 7), "تانک");
  EXPECT_EQ(language->GetUiText("Sell"), "فروش");
  EXPECT_EQ(language->GetUiText("Not_enough_energy"), "نفت کافی نداری");
  engine::log::Capture cap;
  // A name without a text comes back as it was asked for, so a label shows the key instead of
  // staying blank. Both forms of Melee_11 lead to the same key and share one log line.
  EXPECT_EQ(language->GetMergeName("Melee_11"), "Melee_11");
  EXPECT_EQ(language->GetMergeName("Melee", 11), "Melee_11");
  EXPECT_EQ(language->GetUiText("Nothing_here"), "Nothing_here");
  EXPECT_EQ(cap.Count("Language: no text for Melee_11"), 1u);
  EXPECT_EQ(cap.Count("Language: no text for ui.Nothing_here"), 1u);
}

TEST_F(ControllerTest, ASecondControllerDestroysItselfAndTheFirstStaysTheInstance) {
  engine::log::Capture cap;
  auto* second = world.scene().CreateObject("another")->AddComponent<LanguageController>();
  EXPECT_TRUE(cap.Contains("[Singleton] trying to instantiate a second instance of singleton class."));
  // A frame passes before the check, so that work put off to the end of a frame is done. After it,
  // second is only compared as an address and not followed.
  world.run.Advance(1.0 / 60.0);
  EXPECT_EQ(LanguageController::Instance(), language);
  EXPECT_NE(second, language);
}

TEST(ControllerRestart, ANewWorldGetsAWorkingController) {
  World world;
  auto* first = CreateLanguageController(world.scene(), ContentDir());
  ASSERT_NE(first, nullptr);
  world.run.Restart();  // the old scene and its controller are gone
  world.RemoveController();
  // The capture starts after the restart and the removal, so it covers only the new controller's
  // creation. Had the instance still pointed at the old controller, the new one would have been
  // reported as a second.
  engine::log::Capture cap;
  auto* second = CreateLanguageController(world.scene(), ContentDir());
  EXPECT_FALSE(cap.Contains("[Singleton]"));
  EXPECT_EQ(LanguageController::Instance(), second);
  EXPECT_EQ(second->GetString(L::Default::Battle), "نبرد");
}

// Two languages: the real Persian table and a copy whose texts are marked, with its own font.
struct TwoLanguages : ::testing::Test {
  // The world keeps the player data and content the language files, each in its own temporary
  // directory.
  World world;
  TempDir content;
  void SetUp() override {
    auto fa = ReadJson(ContentDir() / "lang/fa.json");
    // Copied before the edits, so the two tables differ only in the font and in the first word of
    // category 0, which is Play. Either of those is enough to tell which language is in use.
    auto other = fa;
    other["font"] = "NotoSansArabic";
    other["categories"][0]["words"][0]["value"] = "Play";
    WriteJson(content.path() / "lang/fa.json", fa);
    WriteJson(content.path() / "lang/xx.json", other);
    auto extra = ReadJson(ContentDir() / "lang/fa_merge.json");
    WriteJson(content.path() / "lang/fa_merge.json", extra);
    WriteMain(0);
  }
  // Replaces main.json, so it must run before a controller is created to have an effect. The order
  // of datas gives the language indexes: fa.json is 0 and xx.json is 1.
  void WriteMain(int defaultIndex) {
    // nlohmann::json turns a braced list into an object when every element is a pair that begins
    // with a string, and into an array otherwise. So datas is an array of two objects, and extras
    // an array with one name.
    WriteJson(content.path() / "lang/main.json",
              {{"datas", {{{"table", "fa.json"}, {"extras", {"fa_merge.json"}}}, {{"table", "xx.json"}, {"extras", {"fa_merge.json"}}}}},
               {"index", {{"defaultValue", defaultIndex}}}});
  }
};

TEST_F(TwoLanguages, TheSavedLanguageIndexPicksTheLanguage) {
  // Saved before the controller exists, because the index is read when the controller is enabled
  // and not at each lookup.
  Data::instance()->SetFloat("Language_Value", 1);
  auto* language = CreateLanguageController(world.scene(), content.path());
  EXPECT_EQ(language->GetString(L::Default::Play), "Play");
  EXPECT_EQ(language->GetFont(), "NotoSansArabic");
  // nowData points into datas, so a change made through it changes the loaded table.
  EXPECT_EQ(language->languageMainData.nowData(), &language->languageMainData.datas[1]);
}

TEST_F(TwoLanguages, WithoutASavedIndexTheConfiguredDefaultIsUsed) {
  WriteMain(1);
  auto* language = CreateLanguageController(world.scene(), content.path());
  EXPECT_EQ(language->GetString(L::Default::Play), "Play");
  EXPECT_EQ(language->languageMainData.index.defaultValue, 1.f);
}

TEST_F(TwoLanguages, TheIndexIsTruncatedAndReadAgainWhenEnabled) {
  // 0.9 is cut to 0, where rounding would give 1. Likewise 1.6 below becomes 1, where rounding
  // would give 2, which names no language here.
  Data::instance()->SetFloat("Language_Value", 0.9f);
  auto* language = CreateLanguageController(world.scene(), content.path());
  EXPECT_EQ(language->GetString(L::Default::Play), "بازی");
  Data::instance()->SetFloat("Language_Value", 1.6f);
  EXPECT_EQ(language->GetString(L::Default::Play), "بازی");  // read at enable only
  // Switching the controller off and on makes it read the saved index again, without a new
  // controller or a restart.
  language->SetEnabled(false);
  language->SetEnabled(true);
  EXPECT_EQ(language->GetString(L::Default::Play), "Play");
}

TEST_F(TwoLanguages, AnIndexThatNamesNoLanguageFallsBackToTheFirst) {
  // With two tables only 0 and 1 name a language. The controller is still created and usable, and
  // the log keeps the number that was saved.
  Data::instance()->SetFloat("Language_Value", 5);
  engine::log::Capture cap;
  auto* language = CreateLanguageController(world.scene(), content.path());
  EXPECT_EQ(language->GetString(L::Default::Play), "بازی");
  EXPECT_TRUE(cap.Contains("Language: the saved language index 5 names no language; using 0"));
}

}  // namespace
