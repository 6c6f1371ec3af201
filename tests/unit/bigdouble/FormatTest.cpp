// The short display forms every screen shows: FormatCash (price tags with decimals) and
// FormatCashInt (counters), plus the single-precision conversions ToInt and ToFloat.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "game/economy/BigDouble.h"
#include "support/CaseNames.h"

namespace {

// Pins down the text that players see for an amount and the narrowing conversions to int and
// float. One table runs each amount through FormatCash and FormatCashInt side by side, and the
// tests after it take the rules one at a time: suffix choice, rounding, signs, scientific form and
// special values. A second table covers ToInt and ToFloat, which truncate and saturate where the
// display forms round.
struct CashCase {
  BigDouble amount;
  const char* cash;
  const char* cashInt;
  const char* name = nullptr;  // when the amount alone does not tell two cases apart
};

// Uses ToString, so a failure shows the amount independently of the two forms being checked.
void PrintTo(const CashCase& c, std::ostream* os) { *os << c.amount.ToString(); }

class WorkedValues : public testing::TestWithParam<CashCase> {};

TEST_P(WorkedValues, ShowsBothDisplayForms) {
  const CashCase& c = GetParam();
  EXPECT_EQ(c.amount.FormatCash(), c.cash);
  EXPECT_EQ(c.amount.FormatCashInt(), c.cashInt);
}

// Three significant digits are shown, so 12.34 gives 12.3. The two forms differ only in the rows
// below 100, where FormatCashInt rounds to a whole number: 99.6 shows as 100. For 3.14159e35 the
// exponent is 3 x 11 + 2, so it takes suffix 11 and has three digits before the point.
INSTANTIATE_TEST_SUITE_P(Table, WorkedValues,
                         testing::Values(CashCase{0, "0", "0"},
                                         CashCase{0.25, "0.25", "0"},
                                         CashCase{7, "7", "7"},
                                         CashCase{12.34, "12.3", "12"},
                                         CashCase{99.6, "99.6", "100"},
                                         CashCase{999, "999", "999"},
                                         CashCase{1234, "1.23K", "1.23K"},
                                         CashCase{12345, "12.3K", "12.3K"},
                                         CashCase{123456, "123K", "123K"},
                                         CashCase{1.5e6, "1.5M", "1.5M"},
                                         CashCase{2.5e15, "2.5A", "2.5A"},
                                         CashCase{2.5e18, "2.5B", "2.5B"},
                                         CashCase{3.14159e35, "314G", "314G"},
                                         CashCase{BigDouble(3.14159, 35), "314G", "314G", "3p14159E35_from_its_parts"}),
                         CaseNames::By([](const CashCase& c) {
                           // The last two rows hold the same amount and would get the same
                           // generated name, which GoogleTest does not accept, so one of them
                           // names itself.
                           return c.name ? std::string(c.name) : "amount_" + CaseNames::Number(c.amount.ToString());
                         }));

// Suffix i serves the exponents 3i to 3i + 2. Because a suffix can occur twice in the table, the
// display text cannot be turned back into an amount.
TEST(FormatCash, EveryThirdPowerOfTenTakesTheNextSuffix) {
  for (size_t i = 0; i < kMagnitudeSuffixes.size(); ++i) {
    BigDouble amount(1.0, static_cast<int64_t>(3 * i));
    EXPECT_EQ(amount.FormatCash(), std::string("1") + kMagnitudeSuffixes[i]) << "10^" << 3 * i;
  }
  // "B" stands for 10^9 and again for 10^18.
  EXPECT_EQ(BigDouble(1e9).FormatCash(), "1B");
  EXPECT_EQ(BigDouble(1e18).FormatCash(), "1B");
}

TEST(FormatCash, RoundsTheDecimalValueNotTheBinaryNoise) {
  // 9.995f is 9.99499988...; the 7 significant digits the display works with are 9.995000,
  // which round half away from zero to "10".
  EXPECT_EQ(BigDouble(9.995).FormatCash(), "10");
  // The stored double lies slightly below 1.005, so rounding it directly would give 1. Reduced to
  // 7 digits first, it is an exact tie and goes up.
  EXPECT_EQ(BigDouble(1.005).FormatCash(), "1.01");
  EXPECT_EQ(BigDouble(12.25).FormatCash(), "12.3");
  EXPECT_EQ(BigDouble(1.1).FormatCash(), "1.1");
  EXPECT_EQ(BigDouble(123.5).FormatCash(), "124");
  // 199.9 thousand has four significant digits and rounds up to 200, still within the same suffix.
  EXPECT_EQ(BigDouble(1.999e5).FormatCash(), "200K");
  // A carry over the last shown digit keeps the suffix of the exponent.
  EXPECT_EQ(BigDouble(999.996).FormatCash(), "1000");
}

TEST(FormatCash, AmountsBelowOneShowAtMostTwoDecimals) {
  EXPECT_EQ(BigDouble(0.5).FormatCash(), "0.5");
  // A tie at the third decimal goes away from zero, while 0.004 disappears entirely.
  EXPECT_EQ(BigDouble(0.125).FormatCash(), "0.13");
  EXPECT_EQ(BigDouble(0.004).FormatCash(), "0");
  EXPECT_EQ(BigDouble(1.0, -60).FormatCash(), "0");
}

TEST(FormatCash, NegativeAmountsKeepTheirSignUnlessTheyShowAsZero) {
  EXPECT_EQ(BigDouble(-1234).FormatCash(), "-1.23K");
  EXPECT_EQ(BigDouble(-12.34).FormatCash(), "-12.3");
  // The sign depends on the rounded text, not on the amount, so "-0" is never shown here.
  EXPECT_EQ(BigDouble(-0.001).FormatCash(), "0");
  EXPECT_EQ(BigDouble(-12.34).FormatCashInt(), "-12");
  EXPECT_EQ(BigDouble(-0.3).FormatCashInt(), "0");
}

TEST(FormatCash, AmountsPastTheLastSuffixUseScientificForm) {
  // The last suffix ends at exponent 35, so 36 is the first to switch. There is no plus sign or
  // padding in the exponent.
  EXPECT_EQ(BigDouble(3.14159, 36).FormatCash(), "3.14e36");
  EXPECT_EQ(BigDouble(1.0, 1000).FormatCashInt(), "1e1000");
  // 9.999 rounds to 10, and here the carry does move into the exponent, unlike 999.996 above,
  // which shows as 1000.
  EXPECT_EQ(BigDouble(9.999, 40).FormatCash(), "1e41");
  EXPECT_EQ(BigDouble(-2.5, 50).FormatCash(), "-2.5e50");
}

TEST(FormatCash, SpecialValuesHaveNames) {
  EXPECT_EQ(BigDouble::NaN.FormatCash(), "NaN");
  EXPECT_EQ(BigDouble::NaN.FormatCashInt(), "NaN");
  EXPECT_EQ(BigDouble::PositiveInfinity.FormatCash(), "Infinity");
  EXPECT_EQ(BigDouble::NegativeInfinity.FormatCashInt(), "-Infinity");
}

TEST(FormatCashInt, WholeNumbersBelowAHundredRoundHalfAwayFromZero) {
  EXPECT_EQ(BigDouble(0.5).FormatCashInt(), "1");
  EXPECT_EQ(BigDouble(0.49).FormatCashInt(), "0");
  EXPECT_EQ(BigDouble(2.5).FormatCashInt(), "3");
  EXPECT_EQ(BigDouble(-2.5).FormatCashInt(), "-3");
  EXPECT_EQ(BigDouble(99.4).FormatCashInt(), "99");
  // From 100 on both forms agree.
  EXPECT_EQ(BigDouble(100.4).FormatCashInt(), "100");
  // Both forms give 151 here; this compares them with each other instead of with a fixed text.
  EXPECT_EQ(BigDouble(150.6).FormatCashInt(), BigDouble(150.6).FormatCash());
}

// The float keeps one decimal, cut off and not rounded: 0.25 becomes 0.2. Its limits are a tenth
// of the int32_t limits, as if the amount were multiplied by ten, truncated to int32_t and divided
// again.
struct ConversionCase {
  BigDouble amount;
  int32_t asInt;
  float asFloat;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.amount.ToString(); }

class Conversions : public testing::TestWithParam<ConversionCase> {};

// Floats are compared exactly, so ToFloat has to return the very float nearest to the written
// decimal.
TEST_P(Conversions, TruncateTowardZeroInSinglePrecision) {
  const ConversionCase& c = GetParam();
  EXPECT_EQ(c.amount.ToInt(), c.asInt);
  EXPECT_EQ(c.amount.ToFloat(), c.asFloat);
}

// As a float this becomes 2147483648, because 24 bits cannot hold 2147483647. The expected limits
// in the table are computed from that rounded value.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

// 1e9 fits in an int32_t but ten times as much does not, so ToInt is exact while ToFloat is
// already capped. 99.6 gives 99 here although FormatCashInt shows 100. NaN becomes 0 in both, and
// infinity takes the upper limits.
INSTANTIATE_TEST_SUITE_P(
    Table, Conversions,
    testing::Values(ConversionCase{0, 0, 0.0f},
                    ConversionCase{12.34, 12, 12.3f},
                    ConversionCase{99.6, 99, 99.6f},
                    ConversionCase{0.25, 0, 0.2f},
                    ConversionCase{-7.9, -7, -7.9f},
                    ConversionCase{1e9, 1000000000, static_cast<float>(kIntMax) / 10.0f},
                    // A float holds 24 bits: 123456789 becomes 123456792.
                    ConversionCase{123456789, 123456792, 123456792.0f},
                    ConversionCase{3e9, kIntMax, static_cast<float>(kIntMax) / 10.0f},
                    ConversionCase{-3e9, kIntMin, static_cast<float>(kIntMin) / 10.0f},
                    ConversionCase{BigDouble(1.0, 100), kIntMax, static_cast<float>(kIntMax) / 10.0f},
                    ConversionCase{BigDouble(1.0, -50), 0, 0.0f},
                    ConversionCase{BigDouble::PositiveInfinity, kIntMax,
                                   static_cast<float>(kIntMax) / 10.0f},
                    ConversionCase{BigDouble::NaN, 0, 0.0f}),
    CaseNames::By([](const ConversionCase& c) { return "amount_" + CaseNames::Number(c.amount.ToString()); }));

}  // namespace
