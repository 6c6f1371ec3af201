#include "game/progress/UpgradeSetData.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "game/progress/UpgradeData.h"

std::int32_t UpgradeSetData::Formule::RoundUp(float number) {
  if (std::isnan(number)) return 0;
  const double up = std::ceil(static_cast<double>(number));
  if (up >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (up <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(up);
}

BigDouble UpgradeSetData::Formule::RoundUpValue(const BigDouble& v) {
  if (BigDouble::IsNaN(v)) return v;
  if (v.exponent() <= -2) return BigDouble::Zero;
  if (v.exponent() > 16) return v;
  // Through a float, as the level tables were authored: the float drops the last-digit noise of
  // products like 100 * 1.1^2 (121.00000000000003), which would otherwise round up to 122.
  const double d = v.ToDouble();
  if (std::fabs(d) < 16777216.0) return BigDouble(RoundUp(static_cast<float>(d)));
  // From 2^24 on a float no longer holds every whole number: a value that is whole but for the
  // double's last digits stays, anything else goes up.
  const double nearest = std::round(d);
  if (std::fabs(d - nearest) <= 1e-12 * std::fabs(d)) return BigDouble(nearest);
  return BigDouble(std::ceil(d));
}

BigDouble UpgradeSetData::Formule::GetValue(std::int32_t _index) const {
  const double n = static_cast<double>(_index) + static_cast<double>(pivotIndex);
  BigDouble v = geometricFormule ? a * BigDouble::Pow(b, n) : a + b * BigDouble(n);
  return roundUp ? RoundUpValue(v) : v;
}

void UpgradeSetData::UpdateData() {
  if (!data) return;
  for (size_t L = 0; L < data->levels.size(); ++L) {
    auto& level = data->levels[L];
    const auto i = static_cast<std::int32_t>(L);
    level.price.type = typePrice.type;
    level.price.count = priceFormule.GetValue(i);
    for (size_t c = 0; c < level.values.size(); ++c) {
      if (c >= formules.size()) {
        engine::log::Error("UpgradeSetData " + data->name + ": no formula for value column " + std::to_string(c));
        break;
      }
      level.values[c].value = formules[c].GetValue(i);
      level.values[c].name = level.values[c].value.FormatCash();
    }
  }
}
