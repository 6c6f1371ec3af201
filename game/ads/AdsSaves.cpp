#include "game/ads/AdsSaves.h"

#include <ctime>

#include "game/base/GameState.h"
#include "game/base/tools/Clock.h"
#include "game/online/Data.h"

namespace AdsSaves {

int Today() {
  const std::time_t t = std::chrono::system_clock::to_time_t(Korvel::Tool::Clock::Now());
  std::tm local{};
  localtime_r(&t, &local);
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

int StoredDay(const std::string& unit) {
  auto* d = Data::instance();
  return d ? d->GetInt(kDayPrefix + unit, -1) : -1;
}

int CountToday(const std::string& unit) {
  auto* d = Data::instance();
  if (!d || StoredDay(unit) != Today()) return 0;
  const int n = d->GetInt(kCountPrefix + unit, 0);
  return n < 0 ? 0 : n;
}

void SetCountToday(const std::string& unit, int count) {
  auto* d = Data::instance();
  if (!d) return;
  d->SetInt(kCountPrefix + unit, count);
  d->SetInt(kDayPrefix + unit, Today());
  // The parameter list reaches the device as one value: both keys land together.
  GameState::SaveData();
}

}  // namespace AdsSaves
