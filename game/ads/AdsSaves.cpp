/*
 * Keeps an offer's use count together with the day it belongs to, so a new day needs no reset: an
 * older date simply makes the count read as 0.
 */
#include "game/ads/AdsSaves.h"

#include <ctime>

#include "game/base/Services.h"
#include "game/base/tools/Clock.h"
#include "game/online/PlayerData.h"

namespace AdsSaves {

int Today() {
  const std::time_t t = std::chrono::system_clock::to_time_t(Korvel::Tool::Clock::Now());
  std::tm local{};
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0, so a tm_mon of 2 and day 5 add 305.
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

int StoredDay(const std::string& unit) {
  auto* p = GameServices::Get().player;
  return p ? p->Get(save_keys::AdDay, unit) : -1;
}

int CountToday(const std::string& unit) {
  auto* p = GameServices::Get().player;
  if (!p || StoredDay(unit) != Today()) return 0;
  const int n = p->Get(save_keys::AdUses, unit);
  // A negative stored count reads as 0 and cannot add uses.
  return n < 0 ? 0 : n;
}

void SetCountToday(const std::string& unit, int count) {
  auto* p = GameServices::Get().player;
  if (!p) return;
  p->Set(save_keys::AdUses, unit, count);
  p->Set(save_keys::AdDay, unit, Today());
  p->Commit();  // on the device now, both together
}

}  // namespace AdsSaves
