// Normal form, arithmetic, comparison and the math functions of the amount type.
#include <gtest/gtest.h>

#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>

#include "game/economy/BigDouble.h"
#include "support/CaseNames.h"

namespace {

// Checks that BigDouble, a mantissa with a separate 64-bit exponent, keeps one normal form through
// construction, arithmetic, comparison and the math functions. A finite nonzero value has a
// mantissa of magnitude from 1 up to but not including 10, zero has exponent 0, and the top
// exponent is reserved for infinity. ExpectParts and ExpectZero look at the stored parts directly,
// since comparing values alone could hide a result that was left unnormalised. Many cases sit at
// the ends of the exponent range, where plain 64-bit sums would wrap around.
constexpr int64_t kMaxE = std::numeric_limits<int64_t>::max();
// A value built with this exponent collapses to zero, so the tests use kMinE + 1 for the smallest
// magnitudes, just as kMaxE - 1 serves for the largest finite ones.
constexpr int64_t kMinE = std::numeric_limits<int64_t>::min();

// The mantissa may differ by a few units in the last place, because scaling by powers of ten
// rounds. The exponent has to match exactly.
void ExpectParts(const BigDouble& x, double mantissa, int64_t exponent) {
  EXPECT_DOUBLE_EQ(x.mantissa(), mantissa) << x;
  EXPECT_EQ(x.exponent(), exponent) << x;
}

// Negative zero compares equal to zero, so the sign bit needs its own check. The exponent must be
// 0 as well, or two zeros could differ in their parts.
void ExpectZero(const BigDouble& x) {
  EXPECT_EQ(x.mantissa(), 0.0) << x;
  EXPECT_FALSE(std::signbit(x.mantissa())) << "negative zero mantissa";
  EXPECT_EQ(x.exponent(), 0) << x;
}

TEST(Normalise, ConstructionBringsTheMantissaIntoOneToTen) {
  ExpectParts(BigDouble(12345), 1.2345, 4);
  ExpectParts(BigDouble(-999), -9.99, 2);
  ExpectParts(BigDouble(0.00123), 1.23, -3);
  // The given exponent is added to the one found while normalising: 250 is 2.5 x 10^2, and 2 + 2
  // gives 4. In the next case 0.5 is 5 x 10^-1, and -3 - 1 gives -4.
  ExpectParts(BigDouble(250.0, 2), 2.5, 4);
  ExpectParts(BigDouble(0.5, -3), 5.0, -4);
  ExpectParts(BigDouble(1e300, 10), 1.0, 310);
  // 10^-324 is itself too small for a double and becomes 0, so this value cannot be normalised by
  // a single division by its power of ten.
  ExpectParts(BigDouble(5e-324), 4.9406564584124654, -324);  // the smallest subnormal
  ExpectParts(BigDouble(int64_t{1} << 62), 4.611686018427388, 18);
  ExpectZero(BigDouble(0.0, 99));
  ExpectZero(BigDouble(-0.0));
  ExpectZero(BigDouble(3.0, kMinE));
}

TEST(Normalise, InfinityAndNaNHaveOneForm) {
  EXPECT_EQ(BigDouble(HUGE_VAL), BigDouble::PositiveInfinity);
  EXPECT_EQ(BigDouble(-HUGE_VAL), BigDouble::NegativeInfinity);
  // With the top exponent the mantissa no longer matters: 7.5 becomes the same infinity as any
  // other positive one, stored as 1.0. One exponent lower is still finite, as the last line of
  // this test checks.
  EXPECT_EQ(BigDouble(7.5, kMaxE), BigDouble::PositiveInfinity);
  ExpectParts(BigDouble::PositiveInfinity, 1.0, kMaxE);
  EXPECT_TRUE(BigDouble::IsNaN(BigDouble(std::nan(""))));
  EXPECT_TRUE(BigDouble::IsInfinity(BigDouble(-2.0, kMaxE)));
  EXPECT_TRUE(BigDouble::IsNegativeInfinity(BigDouble(-2.0, kMaxE)));
  EXPECT_FALSE(BigDouble::IsInfinity(BigDouble(1.0, kMaxE - 1)));
}

TEST(Arithmetic, ResultsAreNormalised) {
  // The mantissas add up to 10, which has to carry into the exponent. Subtraction needs the
  // opposite step: 1000 - 1 is 0.999 x 10^3 and becomes 9.99 x 10^2.
  ExpectParts(BigDouble(9) + BigDouble(1), 1.0, 1);
  ExpectParts(BigDouble(5) * BigDouble(2), 1.0, 1);
  ExpectParts(BigDouble(0.5) * BigDouble(0.5), 2.5, -1);
  ExpectParts(BigDouble(100) / BigDouble(4), 2.5, 1);
  ExpectParts(BigDouble(1) / BigDouble(8), 1.25, -1);
  ExpectParts(BigDouble(1000) - BigDouble(1), 9.99, 2);
  ExpectParts(BigDouble(-5) - BigDouble(5), -1.0, 1);
  ExpectParts(-BigDouble(42), -4.2, 1);
  ExpectZero(BigDouble(1e20) - BigDouble(1e20));
  ExpectZero(BigDouble(-5) + BigDouble(5));
  ExpectZero(-BigDouble::Zero);
  ExpectZero(BigDouble(0) * BigDouble(-3));
}

// The steps give 15, 60, 50 and finally 10.
TEST(Arithmetic, CompoundAssignmentMatchesTheOperators) {
  BigDouble x = 10;
  x += 5;
  x *= 4;
  x -= 10;
  x /= 5;
  EXPECT_EQ(x, BigDouble(10));
}

TEST(Arithmetic, ASmallerOperandFarBelowVanishes) {
  BigDouble big(1e30);
  EXPECT_EQ(big + 1, big);
  ExpectZero((big + 1) - big);
  EXPECT_EQ(BigDouble(1.0, 1000) - BigDouble(1.0, 900), BigDouble(1.0, 1000));
  // The gap between these exponents is about 2^64 and does not fit in an int64_t. A wrapped
  // difference could make the tiny operand look close enough to count.
  EXPECT_EQ(BigDouble(1.0, kMaxE - 1) + BigDouble(1.0, kMinE + 1), BigDouble(1.0, kMaxE - 1));
  // Within the mantissa's digits the smaller operand still counts.
  ExpectParts(BigDouble(1e15) + 1, 1.000000000000001, 15);
  ExpectParts(BigDouble(1.0, 500) + BigDouble(5.0, 499), 1.5, 500);
}

TEST(Arithmetic, ExponentsGoFarPastTheDoubleRange) {
  ExpectParts(BigDouble(2.0, 1000) * BigDouble(3.0, 2000), 6.0, 3000);
  // 8 x 5 is 40, so one more power of ten moves into the exponent: 1000 + 2000 + 1. In the
  // division below, 1 / 4 is 0.25, which takes one away: -2000 - 1.
  ExpectParts(BigDouble(8.0, 1000) * BigDouble(5.0, 2000), 4.0, 3001);
  ExpectParts(BigDouble(1.0, -1000) / BigDouble(4.0, 1000), 2.5, -2001);
  // Here the carry alone lifts the exponent to kMaxE. In the next line the sum of the exponents
  // would overflow int64_t, yet the result must still be infinity with the right sign.
  EXPECT_EQ(BigDouble(5.0, kMaxE - 1) * 10, BigDouble::PositiveInfinity);
  EXPECT_EQ(BigDouble(-5.0, kMaxE - 1) * BigDouble(1.0, kMaxE - 1), BigDouble::NegativeInfinity);
  // The mirror case at the low end: the exponent reaches kMinE, or would wrap below it, and the
  // result is a clean zero.
  ExpectZero(BigDouble(1.0, kMinE + 1) / 10);
  ExpectZero(BigDouble(1.0, kMinE + 1) * BigDouble(1.0, kMinE + 1));
}

TEST(Arithmetic, InfinityAndNaNFollowFloatingPointRules) {
  const BigDouble inf = BigDouble::PositiveInfinity;
  EXPECT_TRUE(BigDouble::IsNaN(inf - inf));
  EXPECT_TRUE(BigDouble::IsNaN(inf * 0));
  EXPECT_TRUE(BigDouble::IsNaN(BigDouble(0) / 0));
  EXPECT_TRUE(BigDouble::IsNaN(inf / inf));
  EXPECT_TRUE(BigDouble::IsNaN(BigDouble::NaN + 1));
  EXPECT_EQ(inf + inf, inf);
  EXPECT_EQ(inf + BigDouble(-1.0, 5000), inf);
  EXPECT_EQ(inf * -2, BigDouble::NegativeInfinity);
  EXPECT_EQ(BigDouble(1) / 0, inf);
  EXPECT_EQ(BigDouble(-1) / 0, BigDouble::NegativeInfinity);
  ExpectZero(BigDouble(5) / inf);
}

struct OrderCase {
  BigDouble a;
  BigDouble b;
  std::partial_ordering expected;
  const char* name = nullptr;  // when the values alone do not tell two cases apart
};

// GoogleTest finds this overload by argument lookup and uses it when it prints a parameter;
// without a way to print the struct it would show raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.a << " vs " << c.b; }

class Ordering : public testing::TestWithParam<OrderCase> {};

// Every operator is derived from the one expected ordering. For an unordered pair none of the
// conditions on the right holds, so ==, <, <=, > and >= must all be false when NaN is involved.
TEST_P(Ordering, ComparesValuesNotFields) {
  const OrderCase& c = GetParam();
  EXPECT_EQ(c.a <=> c.b, c.expected);
  EXPECT_EQ(c.a == c.b, c.expected == std::partial_ordering::equivalent);
  EXPECT_EQ(c.a < c.b, c.expected == std::partial_ordering::less);
  EXPECT_EQ(c.a <= c.b, c.expected == std::partial_ordering::less ||
                            c.expected == std::partial_ordering::equivalent);
  EXPECT_EQ(c.a > c.b, c.expected == std::partial_ordering::greater);
  EXPECT_EQ(c.a >= c.b, c.expected == std::partial_ordering::greater ||
                            c.expected == std::partial_ordering::equivalent);
  // Swapping the operands mirrors the answer.
  EXPECT_EQ(c.b < c.a, c.expected == std::partial_ordering::greater);
}

const auto kLess = std::partial_ordering::less;
const auto kGreater = std::partial_ordering::greater;
const auto kEqual = std::partial_ordering::equivalent;
const auto kUnordered = std::partial_ordering::unordered;

INSTANTIATE_TEST_SUITE_P(
    Table, Ordering,
    testing::Values(OrderCase{1e5, 9e4, kGreater},
                    OrderCase{-1e5, -9e4, kLess},
                    OrderCase{9.9, 10, kLess},
                    OrderCase{-1, 1, kLess},
                    OrderCase{BigDouble(1.0, -300), 0, kGreater},
                    OrderCase{BigDouble(-1.0, -300), 0, kLess},
                    OrderCase{BigDouble(-1.0, 400), BigDouble(1.0, -400), kLess},
                    OrderCase{1500, BigDouble(1.5, 3), kEqual, "1500_vs_1p5E3_from_its_parts"},
                    OrderCase{BigDouble(15.0, 2), BigDouble(0.15, 4), kEqual, "15E2_vs_0p15E4"},
                    OrderCase{0, -0.0, kEqual},
                    OrderCase{BigDouble::PositiveInfinity, BigDouble(9.99, 1000000), kGreater},
                    OrderCase{BigDouble::NegativeInfinity, BigDouble(-9.99, 1000000), kLess},
                    OrderCase{BigDouble::NaN, 1, kUnordered},
                    OrderCase{BigDouble::NaN, BigDouble::NaN, kUnordered}),
    CaseNames::By([](const OrderCase& c) {
      // Test names in a suite must be unique. The two rows that compare 1500 with itself print the
      // same text on both sides, so they carry names of their own.
      return c.name ? std::string(c.name) : CaseNames::Number(c.a.ToString()) + "_vs_" + CaseNames::Number(c.b.ToString());
    }));

TEST(Comparison, MixesWithPlainNumbers) {
  BigDouble x = 3;
  EXPECT_TRUE(x > 2);
  EXPECT_TRUE(2.5 < x);
  EXPECT_TRUE(x == 3);
  EXPECT_TRUE(x != 3.0001);
}

TEST(Functions, AbsMaxMin) {
  EXPECT_EQ(BigDouble::Abs(BigDouble(-3.0, 50)), BigDouble(3.0, 50));
  EXPECT_EQ(BigDouble::Abs(BigDouble::NegativeInfinity), BigDouble::PositiveInfinity);
  // 2 x 10^10 beats 9 x 10^9 although its mantissa is smaller. NaN wins in either argument
  // position, as the last two lines check.
  EXPECT_EQ(BigDouble::Max(BigDouble(2.0, 10), BigDouble(9.0, 9)), BigDouble(2.0, 10));
  EXPECT_EQ(BigDouble::Min(BigDouble(-2.0, 10), BigDouble(-9.0, 9)), BigDouble(-2.0, 10));
  EXPECT_TRUE(BigDouble::IsNaN(BigDouble::Max(BigDouble::NaN, 1)));
  EXPECT_TRUE(BigDouble::IsNaN(BigDouble::Min(1, BigDouble::NaN)));
}

TEST(Functions, PowOfUpgradeLevelsTracksDoublePow) {
  // Prices grow as base^level; compare with the double result wherever a double holds it.
  for (int level = 0; level <= 140; ++level) {
    double expected = std::pow(150.0, level);
    double got = BigDouble::Pow(150, level).ToDouble();
    EXPECT_NEAR(got / expected, 1.0, 1e-13) << "level " << level;
  }
  for (int level = 0; level <= 300; level += 7) {
    EXPECT_NEAR(BigDouble::Pow(1.15, level).ToDouble() / std::pow(1.15, level), 1.0, 1e-14);
  }
}

TEST(Functions, PowBeyondTheDoubleRange) {
  ExpectParts(BigDouble::Pow(10, 400), 1.0, 400);
  // 2^10 is 1024, which adds 3 to the exponent 100 x 10.
  ExpectParts(BigDouble::Pow(BigDouble(2.0, 100), 10), 1024 / 1000.0, 1003);
  ExpectParts(BigDouble::Pow(BigDouble(1.0, 1000), 0.5), 1.0, 500);
  ExpectParts(BigDouble::Pow(10, 0.5), std::sqrt(10.0), 0);
  BigDouble huge = BigDouble::Pow(1.15, 5000);  // 10^303.4891...
  EXPECT_EQ(huge.exponent(), 303);
  // Taking 303 off the large logarithm leaves fewer correct digits in the fraction, hence a wider
  // tolerance than for the smaller powers.
  EXPECT_NEAR(huge.mantissa(), std::pow(10.0, 5000 * std::log10(1.15) - 303), 1e-11);
  ExpectParts(BigDouble::Pow(2, -1), 5.0, -1);
  // The square root of 4 x 10^-500 is 2 x 10^-250, and its reciprocal is 5 x 10^249.
  ExpectParts(BigDouble::Pow(BigDouble(4.0, -500), -0.5), 5.0, 249);
  ExpectParts(BigDouble::Pow(-2, 3), -8.0, 0);
  ExpectParts(BigDouble::Pow(-2, 4), 1.6, 1);
  EXPECT_TRUE(BigDouble::IsNaN(BigDouble::Pow(-2, 0.5)));
  EXPECT_EQ(BigDouble::Pow(BigDouble::NaN, 0), BigDouble::One);
  EXPECT_EQ(BigDouble::Pow(0, 3), BigDouble::Zero);
  EXPECT_EQ(BigDouble::Pow(0, -1), BigDouble::PositiveInfinity);
  // The exponent would be 10^19, past the int64_t limit of about 9.22 x 10^18, so the result has
  // to saturate.
  EXPECT_EQ(BigDouble::Pow(BigDouble(9.0, 1000000000000000000), 10), BigDouble::PositiveInfinity);
}

TEST(Functions, FloorCeilingRound) {
  EXPECT_EQ(BigDouble::Floor(12.99), 12);
  EXPECT_EQ(BigDouble::Floor(-0.5), -1);
  EXPECT_EQ(BigDouble::Floor(0.5), 0);
  EXPECT_EQ(BigDouble::Floor(-12.5), -13);
  EXPECT_EQ(BigDouble::Ceiling(12.01), 13);
  EXPECT_EQ(BigDouble::Ceiling(2), 2);
  EXPECT_EQ(BigDouble::Ceiling(0.1), 1);
  EXPECT_EQ(BigDouble::Ceiling(-0.5), 0);
  EXPECT_EQ(BigDouble::Ceiling(115.0000001), 116);
  // An upgrade price: 100 x 1.15^10 = 404.55577...
  EXPECT_EQ(BigDouble::Ceiling(BigDouble(100) * BigDouble::Pow(1.15, 10)), 405);
  // Halves go away from zero on both sides, unlike Floor and Ceiling, which move in one direction:
  // Floor(-12.5) is -13.
  EXPECT_EQ(BigDouble::Round(2.5), 3);
  EXPECT_EQ(BigDouble::Round(-2.5), -3);
  EXPECT_EQ(BigDouble::Round(0.5), 1);
  EXPECT_EQ(BigDouble::Round(0.04), 0);
  EXPECT_EQ(BigDouble::Round(1234.4), 1234);
  // Far above the mantissa's fraction digits the value is already whole.
  EXPECT_EQ(BigDouble::Floor(BigDouble(1.23456789, 40)), BigDouble(1.23456789, 40));
  EXPECT_EQ(BigDouble::Ceiling(BigDouble(1.5, 16)), BigDouble(1.5, 16));
  // Doubles of this size are a quarter apart, so the half is really stored and Floor has to remove
  // it.
  EXPECT_EQ(BigDouble::Floor(1.5e15 + 0.5), 1.5e15);
  EXPECT_EQ(BigDouble::Floor(BigDouble::PositiveInfinity), BigDouble::PositiveInfinity);
}

TEST(Functions, Log10AndToDouble) {
  EXPECT_DOUBLE_EQ(BigDouble::Log10(BigDouble(1.0, 500)), 500.0);
  EXPECT_DOUBLE_EQ(BigDouble::Log10(BigDouble(1000)), 3.0);
  EXPECT_EQ(BigDouble::Log10(0), -HUGE_VAL);
  EXPECT_TRUE(std::isnan(BigDouble::Log10(-1)));
  EXPECT_EQ(BigDouble(12.34).ToDouble(), 12.34);
  // The largest double is about 1.8 x 10^308, so 1.5 at this exponent fits and 2.0 overflows to
  // infinity.
  EXPECT_EQ(BigDouble(1.5, 308).ToDouble(), 1.5e308);
  EXPECT_EQ(BigDouble(2.0, 308).ToDouble(), HUGE_VAL);
  EXPECT_EQ(BigDouble(-1.0, 400).ToDouble(), -HUGE_VAL);
  EXPECT_EQ(BigDouble(1.0, -400).ToDouble(), 0.0);
  // The value is representable although 10^-324 alone is not, so multiplying the mantissa by that
  // power in one step would lose it.
  EXPECT_EQ(BigDouble(5.0, -324).ToDouble(), 5e-324);
  EXPECT_EQ(BigDouble::NegativeInfinity.ToDouble(), -HUGE_VAL);
  EXPECT_TRUE(std::isnan(BigDouble::NaN.ToDouble()));
}

}  // namespace
