// LanguageShower fills its texts when it starts.
#include <gtest/gtest.h>

#include <string>

#include "LanguageTestSupport.h"
#include "engine/core/Log.h"
#include "game/presentation/LanguageShower.h"

namespace L = SpecialData::Language;
using namespace Korvel::system::Language;
using namespace language_test;

namespace {

// A text component with the fields the UI module's texts have.
struct FakeText : engine::Cloneable<FakeText> {
  // The starting values differ from what the materials in these tests apply (grey against white,
  // width 1 against 3), so a field the shower failed to write shows up.
  std::string text = "placeholder";
  std::string font;
  engine::Color color = engine::Color(0.5f, 0.5f, 0.5f);
  bool outline = false;
  float outlineWidth = 1.f;
  engine::Color outlineColor = engine::Color::White();
  bool bold = false;
};
using FakeLanguageText = LanguageTextOf<FakeText>;

// Puts a controller into the scene before any label exists, so a shower finds it when its Start
// runs in the first frame.
struct ShowerTest : ::testing::Test {
  World world;
  LanguageController* language = nullptr;
  void SetUp() override { language = CreateLanguageController(world.scene(), ContentDir()); }

  struct Label {
    engine::GameObject* object;
    FakeText* text;
    FakeLanguageText* target;
    LanguageShower* shower;
  };
  // The shower's fields are set after AddComponent, which is early enough because Start waits for
  // the next frame. Tests may go on changing the label until they call NextFrame.
  Label MakeLabel(const std::string& name, L::Default key, SpecialData::MaterialLanguage material) {
    auto* obj = world.scene().CreateObject(name);
    auto* text = obj->AddComponent<FakeText>();
    auto* target = obj->AddComponent<FakeLanguageText>(text);
    auto* shower = obj->AddComponent<LanguageShower>();
    shower->type = key;
    shower->material = material;
    shower->text = target;
    return {obj, text, target, shower};
  }
  void NextFrame() { world.run.Advance(1.0 / 60.0); }
};

TEST_F(ShowerTest, FillsTextFontAndMaterialAtStart) {
  auto label = MakeLabel("shop_txt", L::Default::Shop, SpecialData::MaterialLanguage::OutLineBlack_Shadow);
  EXPECT_EQ(label.text->text, "placeholder");  // nothing before Start
  NextFrame();
  EXPECT_EQ(label.text->text, "فروشگاه");
  EXPECT_EQ(label.text->font, "Vazirmatn");
  // The adapter keeps a font of its own beside the component's, and both must follow.
  EXPECT_EQ(label.target->font, "Vazirmatn");
  EXPECT_TRUE(label.text->outline);
  EXPECT_EQ(label.text->outlineWidth, 3.f);
  EXPECT_TRUE(label.text->bold);
  EXPECT_EQ(label.text->color, engine::Color::White());
}

TEST_F(ShowerTest, FillsTheWorldSpaceTextToo) {
  auto label = MakeLabel("both", L::Default::Cup, SpecialData::MaterialLanguage::Normal_black);
  // A second text on the same object, reached through text2 and filled from the same key and
  // material.
  auto* worldText = label.object->AddComponent<FakeText>();
  label.shower->text2 = label.object->AddComponent<FakeLanguageText>(worldText);
  NextFrame();
  EXPECT_EQ(label.text->text, "جام");
  EXPECT_EQ(worldText->text, "جام");
  EXPECT_FALSE(worldText->outline);
  EXPECT_EQ(worldText->color, language->GetMaterial(SpecialData::MaterialLanguage::Normal_black).color);
}

TEST_F(ShowerTest, WithoutChangeTextOnlyFontAndMaterialApply) {
  auto label = MakeLabel("keep", L::Default::Play, SpecialData::MaterialLanguage::Normal);
  label.shower->changeText = false;
  // Switched on beforehand so that the Normal material has something to undo; with the default
  // false, the check below would pass even if no material were applied.
  label.text->outline = true;
  NextFrame();
  EXPECT_EQ(label.text->text, "placeholder");
  EXPECT_FALSE(label.text->outline);
  EXPECT_EQ(label.text->font, "Vazirmatn");
}

TEST_F(ShowerTest, ShowsATextReplacedBeforeItStarts) {
  auto label = MakeLabel("slot", L::Default::Spawn_First_Soldier, SpecialData::MaterialLanguage::Normal);
  // The replacement is written with an underscore and must be shown with a space in its place.
  language->SetString(L::Default::Spawn_First_Soldier, "ارسال_سرباز");
  NextFrame();
  EXPECT_EQ(label.text->text, "ارسال سرباز");
}

TEST_F(ShowerTest, ACopyFillsItsOwnTextNotTheOriginals) {
  auto label = MakeLabel("template", L::Default::Buy, SpecialData::MaterialLanguage::Normal);
  // Deactivated before the first frame, so the template's own Start never runs and its placeholder
  // stays.
  label.object->SetActive(false);
  auto* copy = world.scene().Instantiate(*label.object);
  copy->SetActive(true);
  NextFrame();
  auto* copyText = copy->GetComponent<FakeText>();
  ASSERT_NE(copyText, nullptr);
  EXPECT_EQ(copyText->text, "خرید");
  // Had the copy's shower kept pointing at the template's text, the Persian word would have landed
  // here.
  EXPECT_EQ(label.text->text, "placeholder");
}

// Uses a plain World because the fixture's SetUp would create the very controller that has to be
// absent.
TEST(ShowerWithoutController, LogsAndLeavesTheTextAlone) {
  World world;
  auto* obj = world.scene().CreateObject("orphan_txt");
  auto* text = obj->AddComponent<FakeText>();
  auto* shower = obj->AddComponent<LanguageShower>();
  shower->text = obj->AddComponent<FakeLanguageText>(text);
  // Must exist before the frame runs, since Start writes the message during it.
  engine::log::Capture cap;
  world.run.Advance(1.0 / 60.0);
  EXPECT_EQ(text->text, "placeholder");
  EXPECT_TRUE(cap.Contains("LanguageShower: no LanguageController in the scene; orphan_txt keeps its text"));
}

}  // namespace
