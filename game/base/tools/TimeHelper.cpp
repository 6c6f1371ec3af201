/*
 * Turns second counts into clock texts by cutting them to whole seconds and joining two-digit
 * fields taken with remainders. Negative durations read as zero.
 */
#include "game/base/tools/TimeHelper.h"

#include <cmath>
#include <cstdio>

namespace Korvel::Tool {
namespace {
// A float duration is first rounded to whole milliseconds, then cut to whole seconds.
long long WholeSeconds(float seconds) {
  // 59.9996 rounds to 60000 ms and gives 60 seconds, while 59.9 gives 59900 ms and is cut to 59.
  long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
  if (ms < 0) ms = 0;
  return ms / 1000;
}
std::string Two(long long v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02lld", v % 100);
  return buf;
}
}  // namespace

std::string TimeHelper::ConvertIntToTime(int seconds) {
  long long s = seconds < 0 ? 0 : seconds;
  return Two((s / 60) % 60) + ":" + Two(s % 60);
}

std::string TimeHelper::ConvertIntToTime(float seconds) {
  long long s = WholeSeconds(seconds);
  return Two((s / 60) % 60) + ":" + Two(s % 60);
}

std::string TimeHelper::ConvertIntToTimeRTL(float seconds) {
  long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
  long long s = WholeSeconds(seconds);
  std::string text = Two(s % 60) + ":" + Two((s / 60) % 60);
  // Exactly 36000 seconds still has no hours field; 36001 gives "01:00:10".
  if (ms > 36000LL * 1000) text += ":" + Two((s / 3600) % 24);
  return text;
}

}  // namespace Korvel::Tool
