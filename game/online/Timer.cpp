/*
 * Counts fixed periods of clock time and hands the number completed to a_EndTimer. Init replaces
 * the callback, stores a start if there is none, settles the time since the stored start through
 * CatchUp and then lets FixedUpdate count timeRemind down. Both paths report through RunFunction,
 * which stores a new start after the callbacks have run.
 */
#include "game/online/Timer.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine/core/Log.h"
#include "game/online/PlayerData.h"
#include "game/base/Services.h"
#include "game/base/tools/Clock.h"
#include "game/base/tools/TimeHelper.h"

namespace Korvel::Tool {

void Timer::Init(const engine::Delegate<void(int)>& _a_EndTime) {
  a_EndTimer.Clear();
  a_EndTimer.Add(_a_EndTime);
  // Without a player nothing gets stored, so CatchUp then starts from now and counts no periods.
  if (Stored().empty()) Save();
  CatchUp(true);
  active = true;
}

void Timer::Difference() { CatchUp(false); }

void Timer::CatchUp(bool /*storedOrNow*/) {
  const auto now = Clock::Now();
  Clock::TimePoint start = now;
  const std::string stored = Stored();
  if (!stored.empty() && !FromJsonDate(stored, start)) {
    engine::log::Error("Timer " + name() + ": the stored start time is not a date: " + stored);
    start = now;
  }
  double elapsed = std::chrono::duration<double>(now - start).count();
  if (elapsed < 0) elapsed = 0;  // a clock set back counts as no time
  // However old the stored start, the count of periods stays a count the callback can take.
  elapsed = std::min(elapsed, static_cast<double>(std::numeric_limits<int>::max()) * (period > 0 ? period : 1));
  // A period of zero or less counts as 1, which keeps the division and the remainder below
  // defined.
  const int p = period > 0 ? period : 1;
  const long long n = static_cast<long long>(elapsed / p);
  if (n > 0) RunFunction(static_cast<int>(n));
  // With p = 60 and 150 seconds elapsed, n is 2 and 30 seconds remain; an exact multiple leaves
  // the full 60.
  timeRemind = static_cast<float>(p - (static_cast<long long>(elapsed) % p));
}

void Timer::FixedUpdate() {
  if (!active) return;
  timeRemind -= scene().time.fixedDeltaTime;
  if (timeRemind < 0) {
    timeRemind = static_cast<float>(period);
    RunFunction(1);
  }
}

void Timer::RunFunction(int _int) {
  a_EndTimer.Invoke(_int);
  Save();
}

std::string Timer::Key() const { return save_keys::TimerStart.For(name()); }

std::string Timer::Stored() const {
  auto* player = GameServices::Get().player;
  return player ? player->Get(save_keys::TimerStart, name()) : std::string();
}

void Timer::Save() {
  if (auto* player = GameServices::Get().player) player->Set(save_keys::TimerStart, name(), ToJsonDate(Clock::Now()));
}

void Timer::ResetTime() {
  engine::log::Info("Reset");
  timeRemind = static_cast<float>(period);
  Save();
}

std::string Timer::TimeRemindStr() const {
  return ForceRtl ? TimeHelper::ConvertIntToTimeRTL(timeRemind) : TimeHelper::ConvertIntToTime(timeRemind);
}

}  // namespace Korvel::Tool
