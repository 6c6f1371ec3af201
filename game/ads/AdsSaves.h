#pragma once
// Every value the ads keep between runs, declared here together. An offer named N that restarts
// each day keeps, in the player-data parameter list:
//   "CountAd" + N   its uses on the day below
//   "Day" + N       the whole local date of its last use, as yyyymmdd (an older build stored the
//                   day of the month alone, 1..31; no date reads as that, so its count restarts)
// Both are written together and committed to the device at once: a kill right after a watched
// video cannot hand the player a fresh allowance.
#include <string>

namespace AdsSaves {

inline constexpr const char* kCountPrefix = "CountAd";
inline constexpr const char* kDayPrefix = "Day";

// Today as yyyymmdd on the device clock (local time; moved by tests through Korvel::Tool::Clock).
int Today();

// Uses counted today (0 when the stored date is not today).
int CountToday(const std::string& unit);
int StoredDay(const std::string& unit);  // -1 when absent
// Writes the count with today's date and commits the player data now.
void SetCountToday(const std::string& unit, int count);

}  // namespace AdsSaves
