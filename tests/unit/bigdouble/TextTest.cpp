// The general text form, parsing, and the two-text save form of currencies.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/economy/BigDouble.h"
#include "support/CaseNames.h"

namespace {

// Covers the ways a BigDouble turns into text and back. ToString and Parse form one pair, with a
// single readable text that must survive the round trip. MantissaText, ExponentText and FromParts
// form the other, which stores the two parts separately and has to restore them bit for bit. Both
// readers return an empty optional for text they do not accept, so the tests check has_value
// before looking inside.
constexpr int64_t kMaxE = std::numeric_limits<int64_t>::max();

// The text serves twice: as the expected output of ToString and as the input for Parse.
struct TextCase {
  BigDouble value;
  const char* text;
};

// Prints the two parts, so the message does not depend on ToString, which is under test here.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.value.MantissaText() << "e" << c.value.ExponentText();
}

class GeneralText : public testing::TestWithParam<TextCase> {};

TEST_P(GeneralText, PrintsLikeTheGeneralNumericFormat) {
  EXPECT_EQ(GetParam().value.ToString(), GetParam().text);
}

TEST_P(GeneralText, ReadsBackToTheSameValue) {
  const TextCase& c = GetParam();
  auto parsed = BigDouble::Parse(c.text);
  ASSERT_TRUE(parsed.has_value()) << c.text;
  // NaN is not equal to itself, so the comparison in the other branch would fail even for a
  // correct result.
  if (BigDouble::IsNaN(c.value)) {
    EXPECT_TRUE(BigDouble::IsNaN(*parsed));
  } else {
    EXPECT_EQ(parsed->ToString(), c.text);
    EXPECT_EQ(*parsed, c.value);
  }
}

// Small exponents of size below 10 are padded to two digits, as in 1E-05, until 10^-7, where the
// padding stops. At exponent 15 the digits decide: 1e15 switches to exponent form, while
// 1234567890123456 is written in full. The last row has the largest finite exponent.
INSTANTIATE_TEST_SUITE_P(
    Table, GeneralText,
    testing::Values(TextCase{BigDouble::NaN, "NaN"},
                    TextCase{BigDouble::PositiveInfinity, "Infinity"},
                    TextCase{BigDouble::NegativeInfinity, "-Infinity"},
                    TextCase{0, "0"},
                    TextCase{1, "1"},
                    TextCase{12.34, "12.34"},
                    TextCase{-0.5, "-0.5"},
                    TextCase{1234567, "1234567"},
                    TextCase{0.0001, "0.0001"},
                    TextCase{0.00001, "1E-05"},
                    TextCase{1.5e-6, "1.5E-06"},
                    TextCase{1e14, "100000000000000"},
                    TextCase{1e15, "1E+15"},
                    TextCase{123456789012345.0, "123456789012345"},
                    TextCase{1234567890123456.0, "1234567890123456"},
                    TextCase{BigDouble(1.2345678901234567, 20), "1.2345678901234567E+20"},
                    TextCase{-2.5e19, "-2.5E+19"},
                    // From 10^21 and below 10^-6 the exponent is written out unpadded.
                    TextCase{1e21, "1E+21"},
                    TextCase{BigDouble(2.5, 300), "2.5E+300"},
                    TextCase{BigDouble(-1.5, 1000), "-1.5E+1000"},
                    TextCase{BigDouble(1.5, -7), "1.5E-7"},
                    TextCase{BigDouble(3.0, -12), "3E-12"},
                    TextCase{BigDouble(1.2345678901234567, 123456789012), "1.2345678901234567E+123456789012"},
                    TextCase{BigDouble(7.0, kMaxE - 1), "7E+9223372036854775806"}),
    CaseNames::By([](const TextCase& c) { return "text_" + CaseNames::Number(c.text); }));

TEST(GeneralText, ShowsDecimalValuesWithoutBinaryNoise) {
  // 0.1 + 0.2 sums mantissas 1 and 2 at the same exponent: exactly 0.3.
  EXPECT_EQ((BigDouble(0.1) + BigDouble(0.2)).ToString(), "0.3");
  // The product of 1.1 and 3 really carries this last digit in a double. ToString shows it, since
  // hiding it would break the exact reading back.
  EXPECT_EQ((BigDouble(1.1) * 3).ToString(), "3.3000000000000003");
  EXPECT_EQ(BigDouble(99.6).ToString(), "99.6");
  EXPECT_EQ(BigDouble(1.0, 20).ToString(), "1E+20");
}

TEST(Parse, AcceptsPlainDecimalTexts) {
  struct Case {
    const char* text;
    BigDouble value;
  };
  // Surrounding spaces, a leading plus, extra zeros and a missing digit on one side of the point
  // are all accepted. Results are normalised: 0.0012e-400 is 1.2 x 10^-3 x 10^-400, so its
  // exponent is -403.
  const std::vector<Case> cases{
      {"1234", 1234},
      {"+12", 12},
      {"-0.5", -0.5},
      {" 42 ", 42},
      {"00012.50", 12.5},
      {".5", 0.5},
      {"5.", 5},
      {"0.000", 0},
      {"-0", 0},
      {"1e5", 1e5},
      {"2.5e-3", 0.0025},
      {"12.5E+300", BigDouble(1.25, 301)},
      {"0.0012e-400", BigDouble(1.2, -403)},
      {"infinity", BigDouble::PositiveInfinity},
      {"+Infinity", BigDouble::PositiveInfinity},
  };
  for (const Case& c : cases) {
    auto parsed = BigDouble::Parse(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.value) << c.text;
  }
  // Far more digits than a double holds, far outside its range.
  auto huge = BigDouble::Parse("1" + std::string(400, '0'));
  ASSERT_TRUE(huge.has_value());
  EXPECT_EQ(*huge, BigDouble(1.0, 400));
  // The 2 stands at decimal place 400, after 399 zeros, which gives 2.5 x 10^-400. Going through a
  // double on the way would yield 0.
  auto tiny = BigDouble::Parse("0." + std::string(399, '0') + "25");
  ASSERT_TRUE(tiny.has_value());
  EXPECT_EQ(*tiny, BigDouble(2.5, -400));
}

TEST(Parse, RejectsGarbage) {
  // Spaces are refused inside a number although they are allowed around it. Digits must be ASCII,
  // so the Arabic-Indic three fails, and "inf" fails although "infinity" is accepted. The exponent
  // with twenty nines does not fit in an int64_t and is refused instead of becoming infinity.
  for (const char* text : {"", " ", "abc", "12abc", "1.2.3", "1e", "e5", "1e+", "1e5.5", "--1",
                           "+-1", "1 2", "1e 5", "0x10", "1,000", "٣", "inf", "1e99999999999999999999",
                           "-", ".", "Infinityx"}) {
    EXPECT_FALSE(BigDouble::Parse(text).has_value()) << '"' << text << '"';
  }
}

TEST(SaveForm, MantissaAndExponentTexts) {
  BigDouble amount(1234.5);
  // 1234.5 is stored as 1.2345 x 10^3. The exponent text has no plus sign, and zero is saved as
  // the pair "0" and "0".
  EXPECT_EQ(amount.MantissaText(), "1.2345");
  EXPECT_EQ(amount.ExponentText(), "3");
  EXPECT_EQ(BigDouble(-7.5, -12).MantissaText(), "-7.5");
  EXPECT_EQ(BigDouble(-7.5, -12).ExponentText(), "-12");
  EXPECT_EQ(BigDouble::Zero.MantissaText(), "0");
  EXPECT_EQ(BigDouble::Zero.ExponentText(), "0");
}

TEST(SaveForm, RoundTripsExactly) {
  // Values such as 1/3 need up to 17 significant digits to come back unchanged, so both parts are
  // compared exactly, without a tolerance. Infinity passes through as mantissa 1 with the top
  // exponent. NaN is not in the list, and the text "NaN" is refused as a mantissa further down.
  for (const BigDouble& v :
       {BigDouble::Zero, BigDouble::One, BigDouble(12.34), BigDouble(1.0 / 3.0), BigDouble(-7.5, -12),
        BigDouble(9.999999999999998, 35), BigDouble(1.2345678901234567, 123456789012),
        BigDouble::Pow(1.15, 300), BigDouble::PositiveInfinity, BigDouble::NegativeInfinity}) {
    auto back = BigDouble::FromParts(v.MantissaText(), v.ExponentText());
    ASSERT_TRUE(back.has_value()) << v.MantissaText() << " " << v.ExponentText();
    EXPECT_EQ(back->mantissa(), v.mantissa());
    EXPECT_EQ(back->exponent(), v.exponent());
  }
}

TEST(SaveForm, ReadsUnnormalisedParts) {
  EXPECT_EQ(BigDouble::FromParts("12.5", "3"), BigDouble(12500));
  // The mantissa may have an exponent of its own, which is added to the second text: -5 + 10 gives
  // 10^5. An empty optional never equals a value, so these lines also fail if the parts are
  // refused.
  EXPECT_EQ(BigDouble::FromParts("1E-05", "10"), BigDouble(1e5));
  EXPECT_EQ(BigDouble::FromParts("0", "77"), BigDouble::Zero);
  EXPECT_EQ(BigDouble::FromParts("5", "+2"), BigDouble(500));
}

TEST(SaveForm, RefusesTextsThatAreNotNumbers) {
  // The second text must be a whole number in plain digits, so "1.5" and "2e3" fail. In the last
  // pair each exponent fits in an int64_t, but their sum is one past its maximum.
  const std::vector<std::pair<const char*, const char*>> bad{
      {"abc", "1"}, {"1", "x"},   {"1", "1.5"}, {"", "0"},     {"1", ""},
      {"NaN", "0"}, {"inf", "0"}, {"1", "99999999999999999999"}, {"1.5", "2e3"},
      {"1e9223372036854775807", "1"},
  };
  for (const auto& [m, e] : bad) {
    EXPECT_FALSE(BigDouble::FromParts(m, e).has_value()) << '"' << m << "\" \"" << e << '"';
  }
}

}  // namespace
