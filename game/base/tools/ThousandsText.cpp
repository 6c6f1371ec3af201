/*
 * Groups the decimal digits of a whole number in threes, counted from the right.
 */
#include "game/base/tools/ThousandsText.h"

std::string ThousandsText(long long value) {
  const bool negative = value < 0;
  std::string digits = std::to_string(negative ? -value : value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // For 12345 the comma falls at i = 2, where three digits remain.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}
