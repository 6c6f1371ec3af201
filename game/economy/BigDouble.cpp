#include "game/economy/BigDouble.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <system_error>

namespace {

constexpr int64_t kMaxExponent = std::numeric_limits<int64_t>::max();
constexpr int64_t kMinExponent = std::numeric_limits<int64_t>::min();

// Powers of ten that a double holds exactly; multiplying or dividing by them rounds only once.
constexpr std::array<double, 23> kExactPow10{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Beyond 17 digits the smaller operand is below half an ulp of a mantissa in [1, 10).
constexpr int64_t kVanishingDigits = 17;

// Correctly rounded 10^n for the whole double range (and a little beyond, where it is 0 or inf).
constexpr int kPow10Min = -350;
constexpr int kPow10Max = 320;

double Pow10(int n) {
  static const auto table = [] {
    std::array<double, kPow10Max - kPow10Min + 1> t{};
    for (int i = kPow10Min; i <= kPow10Max; ++i) {
      char text[16] = "1e";
      auto [end, ec] = std::to_chars(text + 2, text + sizeof text, i);
      double v = 0.0;
      auto r = std::from_chars(text, end, v);
      // from_chars reports range errors without storing; those ends of the table are 0 and inf.
      if (r.ec == std::errc::result_out_of_range) v = i < 0 ? 0.0 : HUGE_VAL;
      t[static_cast<size_t>(i - kPow10Min)] = v;
    }
    return t;
  }();
  if (n < kPow10Min) return 0.0;
  if (n > kPow10Max) return HUGE_VAL;
  return table[static_cast<size_t>(n - kPow10Min)];
}

// x * 10^n with as few roundings as the range allows and no spurious overflow or underflow.
double ScaleByPow10(double x, int64_t n) {
  if (n >= 0 && n <= 22) return x * kExactPow10[static_cast<size_t>(n)];
  if (n < 0 && n >= -22) return x / kExactPow10[static_cast<size_t>(-n)];
  while (n > 300) {
    x *= 1e300;
    n -= 300;
    if (std::isinf(x)) return x;
  }
  while (n < -300) {
    x /= 1e300;
    n += 300;
    if (x == 0.0) return x;
  }
  if (n >= 0) return x * Pow10(static_cast<int>(n));
  return x / Pow10(static_cast<int>(-n));
}

// 10^e rounded to single precision, as the display and integer conversions compute it.
float Pow10f(int64_t e) {
  int64_t clamped = std::clamp<int64_t>(e, kPow10Min, kPow10Max);
  return static_cast<float>(Pow10(static_cast<int>(clamped)));
}

int32_t SaturateToInt32(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);  // truncates toward zero
}

// ---- Display helpers -------------------------------------------------------------------------

// Significant decimal digits of a magnitude: value = 0.d1 d2 ... dn x 10^scale.
struct Digits {
  char d[40];
  int count = 0;
  int scale = 0;
};

// Pads or cuts `digits` so that `keep` of them remain, rounding half away from zero on the digits.
void RoundDigits(Digits& g, int keep) {
  if (keep >= g.count) return;
  if (keep < 0) {
    g.count = 0;
    return;
  }
  bool up = g.d[keep] >= '5';
  g.count = keep;
  if (!up) return;
  int i = keep - 1;
  while (i >= 0 && g.d[i] == '9') {
    g.d[i] = '0';
    --i;
  }
  if (i >= 0) {
    ++g.d[i];
  } else {
    // 9.99 -> 10.0: one more digit in front.
    for (int k = g.count; k > 0; --k) g.d[k] = g.d[k - 1];
    g.d[0] = '1';
    ++g.count;
    ++g.scale;
  }
}

bool AllZero(const Digits& g) {
  for (int i = 0; i < g.count; ++i)
    if (g.d[i] != '0') return false;
  return true;
}

// Writes 0.d1..dn x 10^scale in fixed notation: at least one integer digit, exactly `decimals`
// digits after the point, trailing fractional zeros dropped when `trimZeros`.
void AppendFixed(std::string& out, const Digits& g, int decimals, bool trimZeros) {
  if (g.scale <= 0) {
    out += '0';
  } else {
    for (int i = 0; i < g.scale; ++i) out += i < g.count ? g.d[i] : '0';
  }
  std::string frac;
  for (int i = 0; i < decimals; ++i) {
    int pos = g.scale + i;
    frac += (pos >= 0 && pos < g.count) ? g.d[pos] : '0';
  }
  if (trimZeros) {
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
  }
  if (!frac.empty()) {
    out += '.';
    out += frac;
  }
}

// The custom patterns "0.##", "0.#" and "0." of the short display form, applied to a float.
// Like the .NET formatter the game's numbers were designed with, a single-precision value is
// first taken to 7 significant digits (correctly rounded from its exact binary value, so 12.34f
// is 1234000 and not 12.3399992...), then rounded half away from zero at the last shown decimal.
// A value that rounds to zero is shown as "0", without a sign.
std::string FormatFloatPattern(float v, int decimals) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0.0f) return "0";
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 6);
  // buf = "d.dddddde+XX"
  Digits g;
  const char* p = buf;
  for (; p < res.ptr && *p != 'e'; ++p)
    if (*p != '.') g.d[g.count++] = *p;
  int exp10 = 0;
  if (p < res.ptr) {
    const char* q = p + 1;
    if (*q == '+') ++q;
    std::from_chars(q, res.ptr, exp10);
  }
  g.scale = exp10 + 1;
  RoundDigits(g, g.scale + decimals);
  if (AllZero(g)) return "0";
  std::string out;
  if (v < 0) out += '-';
  AppendFixed(out, g, decimals, true);
  return out;
}

// Inserts ',' between groups of three integer digits.
std::string GroupThousands(std::string_view digits) {
  std::string out;
  size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Standard pattern "N0": the exact float value rounded half away from zero to a whole number,
// with group separators. Negative values that round to zero show "0".
std::string FormatFloatN0(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  double r = std::round(static_cast<double>(v));  // exact: a float fits a double
  if (r == 0.0) return "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(r), std::chars_format::fixed, 0);
  std::string out = r < 0 ? "-" : "";
  out += GroupThousands(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
  return out;
}

// Shortest round-trip digits of a positive finite double.
Digits ShortestDigits(double v) {
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  Digits g;
  const char* p = buf;
  for (; p < res.ptr && *p != 'e'; ++p)
    if (*p != '.') g.d[g.count++] = *p;
  int exp10 = 0;
  if (p < res.ptr) {
    const char* q = p + 1;
    if (*q == '+') ++q;
    std::from_chars(q, res.ptr, exp10);
  }
  g.scale = exp10 + 1;
  return g;
}

// The general numeric format "G" of a double in the invariant culture, in its modern form: the
// shortest digits that read back to the same double (as .NET Core 3.0 and later print it; the
// older 15-digit form loses round trips). Scientific notation is used when the decimal point
// would sit more than max(digit count, 15) places in, or more than 4 places out ("1E-05"); the
// exponent then has a sign and at least two digits: "1E+15", "1.2345678901234568E+20".
std::string FormatGeneral(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0.0) return "0";
  Digits g = ShortestDigits(std::fabs(v));
  std::string out = v < 0 ? "-" : "";
  int maxDigits = std::max(g.count, 15);
  if (g.scale > maxDigits || g.scale < -3) {
    out += g.d[0];
    if (g.count > 1) {
      out += '.';
      out.append(g.d + 1, static_cast<size_t>(g.count - 1));
    }
    int e = g.scale - 1;
    out += e < 0 ? "E-" : "E+";
    char buf[8];
    auto res = std::to_chars(buf, buf + sizeof buf, e < 0 ? -e : e);
    if (res.ptr - buf < 2) out += '0';
    out.append(buf, res.ptr);
    return out;
  }
  AppendFixed(out, g, std::max(0, g.count - g.scale), false);
  return out;
}

// ---- Parsing helpers -------------------------------------------------------------------------

std::string_view Trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

// A whole decimal integer with an optional sign; nullopt on anything else or on overflow.
std::optional<int64_t> ParseInt64(std::string_view s) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// A decimal number "[+-]digits[.digits][(e|E)[+-]digits]" read as mantissa x 10^exponent, so
// that texts far outside the double range still read. The significant digits go to from_chars
// as "d.ddd", which rounds them correctly.
struct DecimalParts {
  double mantissa;
  int64_t exponent;
};

std::optional<DecimalParts> ParseDecimal(std::string_view s) {
  s = Trim(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::string significant;
  int64_t intDigits = 0;
  int64_t leadingZeros = 0;  // zeros before the first non-zero digit, across the point
  bool seenDigit = false, seenPoint = false, seenNonZero = false;
  size_t i = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      seenDigit = true;
      if (!seenPoint) ++intDigits;
      if (c == '0' && !seenNonZero) {
        ++leadingZeros;
      } else {
        seenNonZero = true;
        significant += c;
      }
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (!seenDigit) return std::nullopt;
  int64_t exponent = 0;
  if (i < s.size()) {
    if (s[i] != 'e' && s[i] != 'E') return std::nullopt;
    std::string_view expText = s.substr(i + 1);
    if (expText.empty() || expText.front() == ' ') return std::nullopt;
    auto e = ParseInt64(expText);
    if (!e || Trim(expText).size() != expText.size()) return std::nullopt;
    exponent = *e;
  }
  if (!seenNonZero) return DecimalParts{0.0, 0};
  while (significant.size() > 1 && significant.back() == '0') significant.pop_back();
  // value = s1.s2s3... x 10^(intDigits - 1 - leadingZeros + exponent)
  int64_t shift = intDigits - 1 - leadingZeros;
  if (__builtin_add_overflow(exponent, shift, &exponent)) return std::nullopt;
  std::string text;
  text.reserve(significant.size() + 1);
  text += significant[0];
  if (significant.size() > 1) {
    text += '.';
    text.append(significant, 1);
  }
  double m = 0.0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), m,
                                   std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return DecimalParts{negative ? -m : m, exponent};
}

}  // namespace

// ---- Construction and normal form --------------------------------------------------------------

BigDouble::BigDouble(double value) : BigDouble(Normalised(value, 0)) {}

BigDouble::BigDouble(double mantissa, int64_t exponent) : BigDouble(Normalised(mantissa, exponent)) {}

BigDouble BigDouble::Infinity(bool negative) { return negative ? NegativeInfinity : PositiveInfinity; }

BigDouble BigDouble::Normalised(double m, int64_t e) {
  if (std::isnan(m)) return NaN;
  if (m == 0.0 || e == kMinExponent) return Zero;
  if (std::isinf(m) || e == kMaxExponent) return Infinity(m < 0);
  double a = std::fabs(m);
  if (a >= 1.0 && a < 10.0) return BigDouble(Raw{}, m, e);
  // Sums, products and quotients of normal mantissas land within one digit: no logarithm needed.
  int k = 0;
  if (a >= 10.0 && a < 100.0) {
    m /= 10.0;
    k = 1;
  } else if (a >= 0.1 && a < 1.0) {
    m *= 10.0;
    k = -1;
  } else {
    k = static_cast<int>(std::floor(std::log10(a)));
    m = ScaleByPow10(m, -k);
  }
  // log10 may be one off near powers of ten; the mantissa tells.
  for (int guard = 0; guard < 2; ++guard) {
    a = std::fabs(m);
    if (a >= 10.0) {
      m /= 10.0;
      ++k;
    } else if (a < 1.0) {
      m *= 10.0;
      --k;
    }
  }
  int64_t exponent = 0;
  if (__builtin_add_overflow(e, static_cast<int64_t>(k), &exponent)) {
    return k > 0 ? Infinity(m < 0) : Zero;
  }
  if (exponent == kMaxExponent) return Infinity(m < 0);
  if (exponent == kMinExponent) return Zero;
  return BigDouble(Raw{}, m, exponent);
}

// ---- Arithmetic --------------------------------------------------------------------------------

BigDouble operator+(const BigDouble& a, const BigDouble& b) {
  if (std::isnan(a.mantissa_) || std::isnan(b.mantissa_)) return BigDouble::NaN;
  bool infA = a.exponent_ == BigDouble::kInfinityExponent;
  bool infB = b.exponent_ == BigDouble::kInfinityExponent;
  if (infA || infB) {
    if (infA && infB && (a.mantissa_ > 0) != (b.mantissa_ > 0)) return BigDouble::NaN;
    return infA ? a : b;
  }
  if (a.mantissa_ == 0.0) return b;
  if (b.mantissa_ == 0.0) return a;
  // Whole amounts below 10^16 add exactly as doubles; adding
  // aligned mantissas would leave binary noise (300 + 20 as 3 + 0.2 gives 320.00000000000006).
  if (a.exponent_ >= 0 && a.exponent_ <= 15 && b.exponent_ >= 0 && b.exponent_ <= 15) {
    const double x = a.ToDouble(), y = b.ToDouble();
    if (std::trunc(x) == x && std::trunc(y) == y) return BigDouble(x + y);
  }
  const BigDouble& big = a.exponent_ >= b.exponent_ ? a : b;
  const BigDouble& small = a.exponent_ >= b.exponent_ ? b : a;
  int64_t diff = 0;
  if (__builtin_sub_overflow(big.exponent_, small.exponent_, &diff) || diff > kVanishingDigits) {
    return big;
  }
  double m = big.mantissa_ + small.mantissa_ / kExactPow10[static_cast<size_t>(diff)];
  return BigDouble::Normalised(m, big.exponent_);
}

BigDouble operator-(const BigDouble& a, const BigDouble& b) { return a + (-b); }

BigDouble BigDouble::operator-() const {
  if (mantissa_ == 0.0) return Zero;  // never a negative zero mantissa
  return BigDouble(Raw{}, -mantissa_, exponent_);
}

BigDouble operator*(const BigDouble& a, const BigDouble& b) {
  if (std::isnan(a.mantissa_) || std::isnan(b.mantissa_)) return BigDouble::NaN;
  bool negative = (a.mantissa_ < 0) != (b.mantissa_ < 0);
  if (a.exponent_ == BigDouble::kInfinityExponent || b.exponent_ == BigDouble::kInfinityExponent) {
    if (a.mantissa_ == 0.0 || b.mantissa_ == 0.0) return BigDouble::NaN;
    return BigDouble::Infinity(negative);
  }
  if (a.mantissa_ == 0.0 || b.mantissa_ == 0.0) return BigDouble::Zero;
  int64_t e = 0;
  if (__builtin_add_overflow(a.exponent_, b.exponent_, &e)) {
    return a.exponent_ > 0 ? BigDouble::Infinity(negative) : BigDouble::Zero;
  }
  return BigDouble::Normalised(a.mantissa_ * b.mantissa_, e);
}

BigDouble operator/(const BigDouble& a, const BigDouble& b) {
  if (std::isnan(a.mantissa_) || std::isnan(b.mantissa_)) return BigDouble::NaN;
  bool infA = a.exponent_ == BigDouble::kInfinityExponent;
  bool infB = b.exponent_ == BigDouble::kInfinityExponent;
  bool negative = (a.mantissa_ < 0) != (b.mantissa_ < 0);
  if (infA && infB) return BigDouble::NaN;
  if (infB) return BigDouble::Zero;
  if (b.mantissa_ == 0.0) {
    if (a.mantissa_ == 0.0) return BigDouble::NaN;
    return BigDouble::Infinity(a.mantissa_ < 0);
  }
  if (infA) return BigDouble::Infinity(negative);
  if (a.mantissa_ == 0.0) return BigDouble::Zero;
  int64_t e = 0;
  if (__builtin_sub_overflow(a.exponent_, b.exponent_, &e)) {
    return a.exponent_ > 0 ? BigDouble::Infinity(negative) : BigDouble::Zero;
  }
  return BigDouble::Normalised(a.mantissa_ / b.mantissa_, e);
}

std::partial_ordering operator<=>(const BigDouble& a, const BigDouble& b) {
  if (std::isnan(a.mantissa_) || std::isnan(b.mantissa_)) return std::partial_ordering::unordered;
  int signA = (a.mantissa_ > 0) - (a.mantissa_ < 0);
  int signB = (b.mantissa_ > 0) - (b.mantissa_ < 0);
  if (signA != signB) return signA <=> signB;
  if (signA == 0) return std::partial_ordering::equivalent;
  if (a.exponent_ != b.exponent_) {
    // Normalised: a larger exponent means a larger magnitude.
    return signA > 0 ? a.exponent_ <=> b.exponent_ : b.exponent_ <=> a.exponent_;
  }
  return a.mantissa_ <=> b.mantissa_;
}

// ---- Functions ---------------------------------------------------------------------------------

bool BigDouble::IsNaN(const BigDouble& x) { return std::isnan(x.mantissa_); }
bool BigDouble::IsInfinity(const BigDouble& x) { return x.exponent_ == kInfinityExponent; }
bool BigDouble::IsPositiveInfinity(const BigDouble& x) { return IsInfinity(x) && x.mantissa_ > 0; }
bool BigDouble::IsNegativeInfinity(const BigDouble& x) { return IsInfinity(x) && x.mantissa_ < 0; }

BigDouble BigDouble::Abs(const BigDouble& x) {
  return BigDouble(Raw{}, std::fabs(x.mantissa_), x.exponent_);
}

BigDouble BigDouble::Max(const BigDouble& a, const BigDouble& b) {
  if (IsNaN(a) || IsNaN(b)) return NaN;
  return a < b ? b : a;
}

BigDouble BigDouble::Min(const BigDouble& a, const BigDouble& b) {
  if (IsNaN(a) || IsNaN(b)) return NaN;
  return b < a ? b : a;
}

BigDouble BigDouble::Pow(const BigDouble& base, double power) {
  if (power == 0.0) return One;  // as std::pow: x^0 is 1 even for NaN
  if (IsNaN(base) || std::isnan(power)) return NaN;
  bool integral = std::trunc(power) == power;
  if (base.mantissa_ < 0 && !integral) return NaN;
  // Only an odd integral power keeps a negative sign (2^53 and above are all even).
  bool negative = base.mantissa_ < 0 && integral && std::fabs(power) < 9007199254740992.0 &&
                  std::fmod(power, 2.0) != 0.0;
  if (base.mantissa_ == 0.0) return power > 0 ? Zero : Infinity(negative);
  if (IsInfinity(base)) return power > 0 ? Infinity(negative) : Zero;
  double m = std::fabs(base.mantissa_);
  int64_t e = base.exponent_;
  if (std::isinf(power)) {
    bool grows = e > 0 || (e == 0 && m > 1.0);
    bool isOne = e == 0 && m == 1.0;
    if (isOne) return One;
    return grows == (power > 0) ? PositiveInfinity : Zero;
  }
  // Integral powers (upgrade levels): mantissa^p in double and an exact exponent product.
  if (integral && std::fabs(power) < 4611686018427387904.0) {
    double r = std::pow(m, power);
    int64_t ep = 0;
    if (std::isnormal(r) &&
        !__builtin_mul_overflow(e, static_cast<int64_t>(power), &ep)) {
      return Normalised(negative ? -r : r, ep);
    }
  }
  // Otherwise through the decimal logarithm in extended precision.
  long double log = static_cast<long double>(power) *
                    (static_cast<long double>(e) + std::log10(static_cast<long double>(m)));
  if (log >= 9.2e18L) return Infinity(negative);
  if (log <= -9.2e18L) return Zero;
  long double whole = std::floor(log);
  double mantissa = static_cast<double>(std::pow(10.0L, log - whole));
  return Normalised(negative ? -mantissa : mantissa, static_cast<int64_t>(whole));
}

namespace {
// Amounts from 10^16 up carry no fraction a double mantissa could hold.
constexpr int64_t kWholeFromExponent = 16;
}  // namespace

BigDouble BigDouble::Floor(const BigDouble& x) {
  if (IsNaN(x) || IsInfinity(x) || x.mantissa_ == 0.0 || x.exponent_ >= kWholeFromExponent) return x;
  if (x.exponent_ < 0) return x.mantissa_ > 0 ? Zero : BigDouble(-1.0);
  return BigDouble(std::floor(x.mantissa_ * kExactPow10[static_cast<size_t>(x.exponent_)]));
}

BigDouble BigDouble::Ceiling(const BigDouble& x) {
  if (IsNaN(x) || IsInfinity(x) || x.mantissa_ == 0.0 || x.exponent_ >= kWholeFromExponent) return x;
  if (x.exponent_ < 0) return x.mantissa_ > 0 ? One : Zero;
  return BigDouble(std::ceil(x.mantissa_ * kExactPow10[static_cast<size_t>(x.exponent_)]));
}

BigDouble BigDouble::Round(const BigDouble& x) {
  if (IsNaN(x) || IsInfinity(x) || x.mantissa_ == 0.0 || x.exponent_ >= kWholeFromExponent) return x;
  if (x.exponent_ < -1) return Zero;
  return BigDouble(std::round(ScaleByPow10(x.mantissa_, x.exponent_)));
}

double BigDouble::Log10(const BigDouble& x) {
  if (IsNaN(x) || x.mantissa_ < 0) return std::numeric_limits<double>::quiet_NaN();
  if (x.mantissa_ == 0.0) return -HUGE_VAL;
  if (IsInfinity(x)) return HUGE_VAL;
  return std::log10(x.mantissa_) + static_cast<double>(x.exponent_);
}

// ---- Conversions -------------------------------------------------------------------------------

double BigDouble::ToDouble() const {
  if (IsNaN(*this)) return mantissa_;
  if (mantissa_ == 0.0) return 0.0;
  if (exponent_ > 308) return mantissa_ > 0 ? HUGE_VAL : -HUGE_VAL;
  if (exponent_ < -340) return mantissa_ > 0 ? 0.0 : -0.0;
  return ScaleByPow10(mantissa_, exponent_);
}

double BigDouble::ToDecimalDouble() const {
  if (IsNaN(*this) || IsInfinity(*this) || exponent_ > 308 || exponent_ < -340) return ToDouble();
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf - 24, mantissa_);
  *res.ptr++ = 'e';
  res = std::to_chars(res.ptr, buf + sizeof buf, exponent_);
  double v = 0.0;
  auto parsed = std::from_chars(buf, res.ptr, v);
  if (parsed.ec != std::errc()) return ToDouble();  // beyond the double range: inf or 0 as ToDouble
  return v;
}

int32_t BigDouble::ToInt() const {
  float m = static_cast<float>(mantissa_);
  return SaturateToInt32(Pow10f(exponent_) * m);
}

float BigDouble::ToFloat() const {
  float m = static_cast<float>(mantissa_);
  int64_t e1 = exponent_ == kMaxExponent ? exponent_ : exponent_ + 1;
  return static_cast<float>(SaturateToInt32(Pow10f(e1) * m)) / 10.0f;
}

// ---- Text forms --------------------------------------------------------------------------------

namespace {
// Amounts from 10^36 have no suffix letter: "3.14e36".
std::string FormatBeyondSuffixes(double mantissa, int64_t exponent) {
  std::string m = FormatFloatPattern(static_cast<float>(mantissa), 2);
  if (m == "10" || m == "-10") {  // 9.999 shows as 1e(n+1), not 10e(n)
    m.resize(m.size() - 1);
    ++exponent;
  }
  return m + "e" + std::to_string(exponent);
}
}  // namespace

std::string BigDouble::FormatCash() const {
  if (IsNaN(*this)) return "NaN";
  if (IsInfinity(*this)) return mantissa_ > 0 ? "Infinity" : "-Infinity";
  const float m = static_cast<float>(mantissa_);
  const int64_t e = exponent_;
  if (e < 0) return FormatFloatPattern(Pow10f(e) * m, 2);
  if (e >= static_cast<int64_t>(kMagnitudeSuffixes.size()) * 3) return FormatBeyondSuffixes(mantissa_, e);
  const char* suffix = kMagnitudeSuffixes[static_cast<size_t>(e / 3)];
  switch (e % 3) {
    case 0: return FormatFloatPattern(m, 2) + suffix;
    case 1: return FormatFloatPattern(m * 10.0f, 1) + suffix;
    default: return FormatFloatPattern(m * 100.0f, 0) + suffix;
  }
}

std::string BigDouble::FormatCashInt() const {
  if (!IsNaN(*this) && exponent_ <= 1) {
    return FormatFloatN0(Pow10f(exponent_) * static_cast<float>(mantissa_));
  }
  return FormatCash();
}

std::string BigDouble::ToString() const {
  if (IsNaN(*this)) return "NaN";
  if (IsInfinity(*this)) return mantissa_ > 0 ? "Infinity" : "-Infinity";
  if (mantissa_ == 0.0 || exponent_ == kMinExponent) return "0";
  if (exponent_ > -7 && exponent_ < 21) return FormatGeneral(ToDecimalDouble());
  std::string out = FormatGeneral(mantissa_);
  out += exponent_ >= 0 ? "E+" : "E";
  out += std::to_string(exponent_);
  return out;
}

std::optional<BigDouble> BigDouble::Parse(std::string_view text) {
  std::string_view s = Trim(text);
  if (EqualsNoCase(s, "NaN")) return NaN;
  if (EqualsNoCase(s, "Infinity") || EqualsNoCase(s, "+Infinity")) return PositiveInfinity;
  if (EqualsNoCase(s, "-Infinity")) return NegativeInfinity;
  auto parts = ParseDecimal(s);
  if (!parts) return std::nullopt;
  return BigDouble(parts->mantissa, parts->exponent);
}

std::string BigDouble::MantissaText() const {
  if (IsNaN(*this)) return "NaN";
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, mantissa_);
  return std::string(buf, res.ptr);
}

std::string BigDouble::ExponentText() const { return std::to_string(exponent_); }

std::optional<BigDouble> BigDouble::FromParts(std::string_view mantissa, std::string_view exponent) {
  auto m = ParseDecimal(mantissa);
  auto e = ParseInt64(exponent);
  if (!m || !e) return std::nullopt;
  int64_t total = 0;
  if (__builtin_add_overflow(m->exponent, *e, &total)) return std::nullopt;
  return BigDouble(m->mantissa, total);
}

std::ostream& operator<<(std::ostream& out, const BigDouble& value) { return out << value.ToString(); }
