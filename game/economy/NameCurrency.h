/*
 * Numbers the currencies from 0 to 6 and turns such a number back into its name.
 */
#pragma once
// Currency names; the value is also the index in the currency list.
#include <cstdint>
#include <string>

namespace SpecialData {

enum class NameCurrency : std::int32_t {
  Coin = 0,
  Gem = 1,
  Merge_Currency = 2,
  Merge_Gem = 3,
  Ads = 4,
  Cup = 5,
  Energy = 6,
};

// Must stay one above the last enumerator: the int overload of NameOf uses it as its bound.
inline constexpr int kCurrencyCount = 7;

inline const char* NameOf(NameCurrency n) {
  switch (n) {
    case NameCurrency::Coin: return "Coin";
    case NameCurrency::Gem: return "Gem";
    case NameCurrency::Merge_Currency: return "Merge_Currency";
    case NameCurrency::Merge_Gem: return "Merge_Gem";
    case NameCurrency::Ads: return "Ads";
    case NameCurrency::Cup: return "Cup";
    case NameCurrency::Energy: return "Energy";
  }
  return "";
}
// An index outside 0..6 comes back as its digits, so 9 gives "9".
inline std::string NameOf(int n) {
  return n >= 0 && n < kCurrencyCount ? NameOf(static_cast<NameCurrency>(n)) : std::to_string(n);
}

}  // namespace SpecialData
