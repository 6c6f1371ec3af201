#pragma once
// Authoring record that fills a track's level table from formulas: one for the prices and one
// per value column.
#include <cstdint>
#include <vector>

#include "game/economy/BigDouble.h"
#include "game/economy/CurrencyManager.h"

class UpgradeData;

class UpgradeSetData {
public:
  struct Formule {
    bool geometricFormule = false;  // a * b^n when set, a + b * n otherwise
    BigDouble a = BigDouble::One;
    BigDouble b = BigDouble::One;
    std::int32_t pivotIndex = -1;  // added to the level index: n = index + pivotIndex
    bool roundUp = false;

    BigDouble GetValue(std::int32_t _index) const;
    // The smallest whole number not below number (saturating at the int32 ends).
    static std::int32_t RoundUp(float number);
    // The round-up rule of the level tables: NaN stays, magnitudes below 0.1 become 0, huge
    // values (exponent above 16) stay, anything else goes up to the next whole number.
    static BigDouble RoundUpValue(const BigDouble& v);
  };

  UpgradeData* data = nullptr;
  CurrencyManager::CurrencyName typePrice;
  Formule priceFormule;
  std::vector<Formule> formules;  // one per value column

  // Rewrites every level's price and values of `data` from the formulas.
  void UpdateData();
};
