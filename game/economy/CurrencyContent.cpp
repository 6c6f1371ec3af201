#include "game/economy/CurrencyContent.h"

#include <optional>

#include "game/economy/NameCurrency.h"

int ReadCurrencyName(const ContentNode& n, const std::string& key) {
  const auto text = n.Required<std::string>(key);
  for (int i = 0; i < SpecialData::kCurrencyCount; ++i)
    if (text == SpecialData::NameOf(i)) return i;
  n.Fail(key, "\"" + text + "\" is not a currency");
}

CurrencyManager::CurrencyNeeded ReadCurrencyNeeded(const ContentNode& n, bool allowNegative) {
  CurrencyManager::CurrencyNeeded c;
  c.type = ReadCurrencyName(n, "currency");
  const auto& v = n.Raw("count");
  std::optional<BigDouble> amount;
  if (v.is_number())
    amount = BigDouble(v.get<double>());
  else if (v.is_string())
    amount = BigDouble::Parse(v.get<std::string>());
  else
    n.Fail("count", "expected a number or a big-number text");
  if (!amount || BigDouble::IsNaN(*amount) || BigDouble::IsInfinity(*amount)) n.Fail("count", "is not a readable amount");
  if (!allowNegative && *amount < BigDouble::Zero) n.Fail("count", "must not be negative");
  c.count = *amount;
  n.Finish();
  return c;
}
