// Numbers on screen: Persian digits, «٫» and «٬» between digits, and a sign that stays on the
// number's left in a right-to-left line.
#include "engine/text/Digits.h"

#include "unit/text/TextFixture.h"

using namespace engine::text;

namespace {

struct Case {
  const char* given;
  const char* shown;
};

TEST(Digits, PersianShapeOfAmountsSignsAndTimes) {
  const Case cases[] = {
      {"0", "۰"},
      {"1234567890", "۱۲۳۴۵۶۷۸۹۰"},
      {"1.5K", "۱٫۵K"},
      {"12.3", "۱۲٫۳"},
      {"1,234", "۱٬۲۳۴"},
      {"00:59", "۰۰:۵۹"},
      {"7/10", "۷/۱۰"},
      {"X2", "X۲"},
      // A sign opens its number...
      {"-10", "\u200E-\u200E۱۰"},
      {"+60", "\u200E+\u200E۶۰"},
      {"جام -10", "جام \u200E-\u200E۱۰"},
      {"(-2.5)", "(\u200E-\u200E۲٫۵)"},
      // ...a dash between words or numbers does not.
      {"1-5", "۱-۵"},
      {"a-1", "a-۱"},
      {"سرباز-2", "سرباز-۲"},
      // Points and commas that are not between digits stay.
      {"آماده.", "آماده."},
      {"1.", "۱."},
      {".5", ".۵"},
      {"1, 2", "۱, ۲"},
      // A version keeps its points; only a number with one point is a decimal.
      {"0.1.0", "۰.۱.۰"},
      {"نسخه 1.2.3 (1.5K)", "نسخه ۱.۲.۳ (۱٫۵K)"},
      {"", ""},
      {"نبرد", "نبرد"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShapeDigits(c.given, DigitShape::Persian), c.shown) << c.given;
  for (const auto& c : cases) EXPECT_EQ(ShapeDigits(c.given, DigitShape::Latin), c.given) << c.given;
}

TEST(Digits, ParsesTheNamesContentUses) {
  DigitShape s = DigitShape::Latin;
  EXPECT_TRUE(ParseDigitShape("persian", s));
  EXPECT_EQ(s, DigitShape::Persian);
  EXPECT_TRUE(ParseDigitShape("latin", s));
  EXPECT_EQ(s, DigitShape::Latin);
  EXPECT_FALSE(ParseDigitShape("Persian", s));
  EXPECT_FALSE(ParseDigitShape("", s));
}

// Laid out in a right-to-left line, the minus is drawn left of the digits (it reads "-10", not
// "10-"), and a plus likewise; without the shaping the bidi rules put the sign on the right.
class SignSide : public texttest::TextTest {
protected:
  // x of the glyph showing byte `offset` of the laid-out string.
  float XOf(const TextLayout& l, size_t offset) {
    auto g = texttest::AtCluster(l, offset);
    EXPECT_FALSE(g.empty()) << offset;
    return g.empty() ? 0.f : g.front().x;
  }
};

TEST_F(SignSide, SignStandsLeftOfItsNumberInBothDirections) {
  for (auto dir : {BaseDirection::RightToLeft, BaseDirection::LeftToRight}) {
    style.direction = dir;
    for (const char* given : {"-10", "+60", "جام -10", "-2.5 سکه"}) {
      const std::string shown = ShapeDigits(given, DigitShape::Persian);
      const auto layout = Lay(shown);
      ASSERT_TRUE(layout.ok());
      const size_t sign = shown.find_first_of("+-");
      const size_t firstDigit = shown.find("\xDB", sign);  // the first Persian digit after it
      ASSERT_NE(firstDigit, std::string::npos) << given;
      const size_t lastDigit = shown.rfind("\xDB");
      EXPECT_LT(XOf(layout, sign), XOf(layout, firstDigit)) << given;
      // The digits themselves run left to right.
      if (lastDigit != firstDigit) {
        EXPECT_LT(XOf(layout, firstDigit), XOf(layout, lastDigit)) << given;
      }
    }
  }
  // The fault it mends: the same text with Latin digits and no marks in a right-to-left line.
  style.direction = BaseDirection::RightToLeft;
  const auto plain = Lay("-10");
  EXPECT_GT(XOf(plain, 0), XOf(plain, 1));
}

}  // namespace
