#include "engine/text/Digits.h"

namespace engine::text {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A byte that ends a word or number just before a sign: then the "-" is a hyphen or a range
// dash ("1-5", "a-b"), not a sign. Every byte of a multi-byte letter counts as a letter.
bool JoinsBefore(unsigned char c) {
  return IsDigit(static_cast<char>(c)) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80 || c == '_';
}

// A number with two or more points ("0.1.0", "1.2.3.4") is a version or a date, not a decimal:
// its points stay points.
bool OnePointNumber(std::string_view s, size_t at) {
  auto inNumber = [&](size_t k) { return IsDigit(s[k]) || s[k] == '.'; };
  size_t b = at, e = at;
  while (b > 0 && inNumber(b - 1)) --b;
  while (e + 1 < s.size() && inNumber(e + 1)) ++e;
  int points = 0;
  for (size_t k = b; k <= e; ++k) points += s[k] == '.';
  return points == 1;
}

constexpr std::string_view kLrm = "\u200E";  // left-to-right mark: a strong left-to-right point

}  // namespace

std::string ShapeDigits(std::string_view s, DigitShape shape) {
  if (shape == DigitShape::Latin) return std::string(s);
  std::string out;
  out.reserve(s.size() * 2);
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool digitBefore = i > 0 && IsDigit(s[i - 1]);
    const bool digitAfter = i + 1 < s.size() && IsDigit(s[i + 1]);
    if (IsDigit(c)) {
      // U+06F0 + d: bytes DB B0..DB B9.
      out += '\xDB';
      out += static_cast<char>('\xB0' + (c - '0'));
    } else if (c == '.' && digitBefore && digitAfter && OnePointNumber(s, i)) {
      out += "\u066B";
    } else if (c == ',' && digitBefore && digitAfter) {
      out += "\u066C";
    } else if ((c == '-' || c == '+') && digitAfter &&
               (i == 0 || !JoinsBefore(static_cast<unsigned char>(s[i - 1])))) {
      // Strong left-to-right on both sides of the sign: the bidi algorithm keeps the sign and the
      // digits in one left-to-right run, the sign first, in a line of either direction.
      out += kLrm;
      out += c;
      out += kLrm;
    } else {
      out += c;
    }
  }
  return out;
}

bool ParseDigitShape(std::string_view name, DigitShape& out) {
  if (name == "persian") {
    out = DigitShape::Persian;
    return true;
  }
  if (name == "latin") {
    out = DigitShape::Latin;
    return true;
  }
  return false;
}

}  // namespace engine::text
