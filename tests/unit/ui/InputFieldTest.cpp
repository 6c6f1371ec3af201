/*
 * Drives a text field through simulated taps, typing and keys, and checks its text, caret, focus
 * and events. Field builds one input field and records its change and end events in order, so
 * tests can check how many came as well as what they held. Typing counts only after a press has
 * given focus. The last test checks the UTF-8 helpers directly, where positions are bytes but
 * lengths count characters.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/InputField.h"

using namespace engine;
using namespace engine::ui;

namespace {

class Field : public uitest::UiTest {
protected:
  GameObject* canvas = b.Canvas("Canvas");
  InputField* field = b.InputField(canvas, Place::Center({800, 120}), "نام خود را وارد کنید");
  std::vector<std::string> changes, ends;

  void SetUp() override {
    field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
    field->onEndEdit.AddListener([this](const std::string& s) { ends.push_back(s); });
  }
  // The field is 800 by 120 around (540, 960), so this taps its middle.
  void Focus() { Tap({540, 960}); }
};

TEST_F(Field, TypingNeedsFocusFromAPress) {
  Type("سلام");
  EXPECT_EQ(field->text(), "");
  Focus();
  EXPECT_TRUE(field->isFocused());
  Type("سلام");
  EXPECT_EQ(field->text(), "سلام");
  EXPECT_EQ(field->textComponent->text, "سلام");
  EXPECT_EQ(changes.back(), "سلام");
}

TEST_F(Field, PersianTextIsTypedAndBackspaceRemovesOneCodePoint) {
  Focus();
  Type("علی");
  Type(" ۱۲");  // Persian digits, two bytes each
  EXPECT_EQ(field->text(), "علی ۱۲");
  Key("backspace");
  EXPECT_EQ(field->text(), "علی ۱");
  Key("backspace");
  Key("backspace");
  EXPECT_EQ(field->text(), "علی");
  Key("backspace");
  EXPECT_EQ(field->text(), "عل");
  EXPECT_EQ(field->caretPosition(), 2u);
  Key("backspace");
  Key("backspace");
  Key("backspace");  // nothing left: no change, no crash
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(changes.back(), "");
  // One event per Type call, whatever its length, and one per backspace that removed something: 2
  // + 6 = 8. The seventh backspace finds nothing and raises none.
  EXPECT_EQ(changes.size(), 8u);
}

TEST_F(Field, BackspaceRemovesFourByteCodePointsWhole) {
  Focus();
  Type("a😀");
  Key("backspace");
  EXPECT_EQ(field->text(), "a");
}

// Five of these letters take ten bytes, so a byte limit would cut after two and a half. SetText
// obeys the same limit as typing.
TEST_F(Field, CharacterLimitCountsCodePointsNotBytes) {
  field->characterLimit = 5;
  Focus();
  Type("محمدرضا");  // seven letters
  EXPECT_EQ(field->text(), "محمدر");
  Type("x");
  EXPECT_EQ(field->text(), "محمدر");
  field->SetText("abcdefgh");
  EXPECT_EQ(field->text(), "abcde");
}

TEST_F(Field, ControlCharactersAndBrokenBytesAreDropped) {
  Focus();
  // The lone 0xd8 opens a two-byte character that "c" cannot finish, so it goes and "c" stays. The
  // literals are split because "\xd8c" would read as one longer hex escape.
  Type(std::string("a\tb\x01") + "\xd8" + "c");
  EXPECT_EQ(field->text(), "abc");
}

TEST_F(Field, CaretMovesAndTypingInsertsAtTheCaret) {
  Focus();
  Type("ab");
  field->SetCaretPosition(1);
  Type("س");
  EXPECT_EQ(field->text(), "aسb");
  // Counted in characters: the byte offset here would be 3.
  EXPECT_EQ(field->caretPosition(), 2u);
  Key("backspace");
  EXPECT_EQ(field->text(), "ab");
}

TEST_F(Field, ReturnEndsTheEditOnce) {
  Focus();
  Type("رضا");
  Key("return");
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"رضا"}));
  Type("x");
  EXPECT_EQ(field->text(), "رضا");
}

TEST_F(Field, PressElsewhereEndsTheEditAndTellsThePlatform) {
  std::vector<bool> keyboard;
  ui.textInputActive.Add([&](bool on) { keyboard.push_back(on); });
  Focus();
  Type("x");
  // Well above the field, which spans y 900 to 1020.
  Tap({540, 200});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"x"}));
  EXPECT_EQ(keyboard, (std::vector<bool>{true, false}));
}

TEST_F(Field, PlaceholderShowsOnlyWhileEmpty) {
  EXPECT_TRUE(field->placeholder->enabled());
  Focus();
  Type("ع");
  EXPECT_FALSE(field->placeholder->enabled());
  Key("backspace");
  EXPECT_TRUE(field->placeholder->enabled());
}

TEST(Utf8, LengthOffsetAndErase) {
  const std::string s = "aب😀c";
  EXPECT_EQ(utf8::Length(s), 4u);
  EXPECT_EQ(utf8::Offset(s, 2), 3u);
  EXPECT_EQ(utf8::Offset(s, 3), 7u);
  std::string t = s;
  // Bytes 3 to 6 hold the four-byte character; the result, 3, is where it began.
  EXPECT_EQ(utf8::EraseBefore(t, 7), 3u);
  EXPECT_EQ(t, "aبc");
  EXPECT_EQ(utf8::Length("\xff\xfe"), 2u);  // stray bytes count one each
}

}  // namespace
