#pragma once
// BigDouble: the amount type of every currency, price, hit point and upgrade value.
// value = mantissa x 10^exponent with a double mantissa and a 64-bit exponent of ten, so amounts
// grow far past the double range. Values are always normalised: 1 <= |mantissa| < 10, or the
// mantissa is zero and the exponent 0. Infinity is exponent INT64_MAX with mantissa +-1; NaN keeps
// a NaN mantissa. Nothing here throws: bad texts give nullopt, overflow gives infinity.
#include <array>
#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// The magnitude suffixes of the short display form, one per three decimal digits.
// "B" is there twice (10^9 and 10^18) on purpose; the game manager publishes the same array.
inline constexpr std::array<const char*, 12> kMagnitudeSuffixes{
    "", "K", "M", "B", "T", "A", "B", "C", "D", "E", "F", "G"};

class BigDouble {
public:
  static constexpr int64_t kInfinityExponent = std::numeric_limits<int64_t>::max();

  // Zero.
  constexpr BigDouble() = default;
  BigDouble(double value);  // NOLINT: amounts mix freely with plain numbers
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  BigDouble(T value) : BigDouble(static_cast<double>(value)) {}  // NOLINT
  // mantissa x 10^exponent, normalised.
  BigDouble(double mantissa, int64_t exponent);

  static const BigDouble Zero;
  static const BigDouble One;
  static const BigDouble NaN;
  static const BigDouble PositiveInfinity;
  static const BigDouble NegativeInfinity;

  double mantissa() const { return mantissa_; }
  int64_t exponent() const { return exponent_; }

  // Arithmetic. An operand more than 17 decimal digits below the other vanishes in + and -.
  friend BigDouble operator+(const BigDouble& a, const BigDouble& b);
  friend BigDouble operator-(const BigDouble& a, const BigDouble& b);
  friend BigDouble operator*(const BigDouble& a, const BigDouble& b);
  friend BigDouble operator/(const BigDouble& a, const BigDouble& b);
  BigDouble operator-() const;
  BigDouble& operator+=(const BigDouble& b) { return *this = *this + b; }
  BigDouble& operator-=(const BigDouble& b) { return *this = *this - b; }
  BigDouble& operator*=(const BigDouble& b) { return *this = *this * b; }
  BigDouble& operator/=(const BigDouble& b) { return *this = *this / b; }

  // Exact comparison of the normalised forms; NaN is unordered and unequal to everything.
  friend bool operator==(const BigDouble& a, const BigDouble& b) {
    return a.mantissa_ == b.mantissa_ && a.exponent_ == b.exponent_;
  }
  friend std::partial_ordering operator<=>(const BigDouble& a, const BigDouble& b);

  static BigDouble Abs(const BigDouble& x);
  static BigDouble Max(const BigDouble& a, const BigDouble& b);  // NaN if either is NaN
  static BigDouble Min(const BigDouble& a, const BigDouble& b);
  // base^power; integral powers of a negative base keep their sign, other powers of it are NaN.
  static BigDouble Pow(const BigDouble& base, double power);
  static BigDouble Floor(const BigDouble& x);
  static BigDouble Ceiling(const BigDouble& x);
  static BigDouble Round(const BigDouble& x);  // half away from zero
  static double Log10(const BigDouble& x);     // NaN below zero, -inf at zero
  static bool IsNaN(const BigDouble& x);
  static bool IsInfinity(const BigDouble& x);
  static bool IsPositiveInfinity(const BigDouble& x);
  static bool IsNegativeInfinity(const BigDouble& x);

  // The nearest double; +-inf beyond the double range.
  double ToDouble() const;
  // 10^e (single precision) x mantissa, truncated toward zero to int32; saturates instead of wrapping.
  int32_t ToInt() const;
  // The amount cut toward zero to one decimal, through the same single-precision path as ToInt.
  float ToFloat() const;

  // Short display form with the magnitude suffixes: 1234 -> "1.23K", 12345 -> "12.3K", 0.25 -> "0.25".
  std::string FormatCash() const;
  // As FormatCash, but amounts below 100 are whole numbers: 12.34 -> "12", 99.6 -> "100".
  std::string FormatCashInt() const;
  // General text form: "NaN", "Infinity", "0", "1234.5", "1E+15", "2.5E+300", "3E-12".
  std::string ToString() const;
  // Reads ToString output and plain decimal texts ("12.5", "-3", "1e5"); nullopt for anything else.
  static std::optional<BigDouble> Parse(std::string_view text);

  // The save form: the mantissa as the shortest text that reads back to the same double, and the
  // exponent as a decimal integer. NaN has no save form (its mantissa text "NaN" is refused on load).
  std::string MantissaText() const;
  std::string ExponentText() const;
  static std::optional<BigDouble> FromParts(std::string_view mantissa, std::string_view exponent);

private:
  struct Raw {};
  constexpr BigDouble(Raw, double mantissa, int64_t exponent)
      : mantissa_(mantissa), exponent_(exponent) {}
  static BigDouble Normalised(double mantissa, int64_t exponent);
  static BigDouble Infinity(bool negative);
  // The double nearest to the decimal text of the mantissa times 10^exponent (no binary scaling
  // noise), used where a value is shown as a plain number.
  double ToDecimalDouble() const;

  double mantissa_ = 0.0;
  int64_t exponent_ = 0;
};

inline constexpr BigDouble BigDouble::Zero{Raw{}, 0.0, 0};
inline constexpr BigDouble BigDouble::One{Raw{}, 1.0, 0};
inline constexpr BigDouble BigDouble::NaN{Raw{}, std::numeric_limits<double>::quiet_NaN(), 0};
inline constexpr BigDouble BigDouble::PositiveInfinity{Raw{}, 1.0, kInfinityExponent};
inline constexpr BigDouble BigDouble::NegativeInfinity{Raw{}, -1.0, kInfinityExponent};

// ToString, so that test failures and log lines show the amount.
std::ostream& operator<<(std::ostream& out, const BigDouble& value);
