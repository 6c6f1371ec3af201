/*
 * Turns currency names and amounts in content nodes into checked economy values, reporting each
 * rejected value through the node's Fail with its key.
 */
#include "game/economy/CurrencyContent.h"

#include <optional>

#include "game/economy/NameCurrency.h"

int ReadCurrencyName(const ContentNode& n, const std::string& key) {
  const auto text = n.Required<std::string>(key);
  for (int i = 0; i < SpecialData::kCurrencyCount; ++i)
    if (text == SpecialData::NameOf(i)) return i;
  n.Fail(key, "\"" + text + "\" is not a currency");
}

BigDouble ReadAmount(const ContentNode& n, const std::string& key) {
  const auto& v = n.Raw(key);
  std::optional<BigDouble> amount;
  if (v.is_number())
    amount = BigDouble(v.get<double>());
  else if (v.is_string())
    amount = BigDouble::Parse(v.get<std::string>());
  else
    n.Fail(key, "expected a number or a big-number text");
  // Fail must not return here: the next line dereferences the optional, which is empty after a
  // failed Parse.
  if (!amount || BigDouble::IsNaN(*amount) || BigDouble::IsInfinity(*amount)) n.Fail(key, "is not a readable amount");
  return *amount;
}

CurrencyManager::CurrencyNeeded ReadCurrencyNeeded(const ContentNode& n, bool allowNegative) {
  CurrencyManager::CurrencyNeeded c;
  c.type = ReadCurrencyName(n, "currency");
  c.count = ReadAmount(n, "count");
  // Zero passes either way; -5 passes only with allowNegative, which lets a caller apply its own
  // lower bound.
  if (!allowNegative && c.count < BigDouble::Zero) n.Fail("count", "must not be negative");
  n.Finish();
  return c;
}
