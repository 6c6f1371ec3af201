#pragma once
// Duration texts of counters and timers.
#include <string>

namespace Korvel::Tool {

class TimeHelper {
public:
  // "mm:ss": minutes of the hour and seconds; hours and days are dropped.
  static std::string ConvertIntToTime(int seconds);
  static std::string ConvertIntToTime(float seconds);
  // Right-to-left order "ss:mm", or "ss:mm:hh" above ten hours.
  static std::string ConvertIntToTimeRTL(float seconds);
};

}  // namespace Korvel::Tool
