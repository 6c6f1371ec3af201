/*
 * Converts between clock moments and quoted JSON date text. ToJsonDate writes local time with its
 * offset from UTC and seven fraction digits; FromJsonDate reads that back, subtracts the offset
 * and returns the same moment to within 100 ns. The parser works through the text with one index
 * and accepts it only if that index ends exactly at the end.
 */
#include "game/base/tools/Clock.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace Korvel::Tool {

std::string ToJsonDate(Clock::TimePoint t) {
  using namespace std::chrono;
  const auto secs = time_point_cast<seconds>(t);
  // The part below a second: 123,456,700 ns becomes 1234567, which fills the seven digits printed.
  long long ticks = duration_cast<nanoseconds>(t - secs).count() / 100;  // 100 ns ticks
  // The cast to seconds rounds toward zero, so a moment before 1970 can leave a negative
  // remainder; its fraction is written as zero.
  if (ticks < 0) ticks = 0;
  std::time_t tt = system_clock::to_time_t(secs);
  std::tm local{};
  localtime_r(&tt, &local);
  long off = local.tm_gmtoff;
  char sign = off < 0 ? '-' : '+';
  if (off < 0) off = -off;
  char buf[96];
  std::snprintf(buf, sizeof buf, "\"%04d-%02d-%02dT%02d:%02d:%02d.%07lld%c%02ld:%02ld\"", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ticks, sign, off / 3600,
                (off % 3600) / 60);
  return buf;
}

// On failure out keeps its old value, as it is assigned only after every check has passed.
bool FromJsonDate(const std::string& raw, Clock::TimePoint& out) {
  std::string text = raw;
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  int Y, M, D, h, m, s;
  int consumed = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &Y, &M, &D, &h, &m, &s, &consumed) != 6) return false;
  if (M < 1 || M > 12 || D < 1 || D > 31 || h > 23 || m > 59 || s > 60) return false;
  if (Y < 1900 || Y > 2200) return false;
  size_t i = static_cast<size_t>(consumed);
  long long frac100ns = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    int digits = 0;
    // Digits after the seventh are skipped, and fewer are padded with zeros: ".5" becomes 5000000
    // units of 100 ns, half a second.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (digits < 7) {
        frac100ns = frac100ns * 10 + (text[i] - '0');
        ++digits;
      }
      ++i;
    }
    while (digits++ < 7) frac100ns *= 10;
  }
  // Stays zero for Z and for text without an offset, so both are read as UTC.
  long offset = 0;
  if (i < text.size()) {
    if (text[i] == 'Z') {
      ++i;
    } else if (text[i] == '+' || text[i] == '-') {
      int oh = 0, om = 0;
      if (std::sscanf(text.c_str() + i + 1, "%2d:%2d", &oh, &om) != 2) return false;
      offset = (oh * 3600L + om * 60L) * (text[i] == '-' ? -1 : 1);
      // Steps over a sign and "hh:mm". A shorter form such as "+3:30" moves the index past the
      // end, and the final length check rejects it.
      i += 6;
    } else {
      return false;
    }
  }
  if (i != text.size()) return false;
  std::tm tm{};
  tm.tm_year = Y - 1900;
  tm.tm_mon = M - 1;
  tm.tm_mday = D;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  // timegm reads the fields as if they were UTC, so the offset comes off afterwards: 14:07:33 with
  // +03:30 is 10:37:33 UTC.
  std::time_t utc = timegm(&tm) - offset;
  out = std::chrono::system_clock::from_time_t(utc) + std::chrono::nanoseconds(frac100ns * 100);
  return true;
}

}  // namespace Korvel::Tool
