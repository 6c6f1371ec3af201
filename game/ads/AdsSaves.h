#pragma once
// An offer's daily allowance in the player's data (keys save_keys::AdUses and AdDay, "CountAd" +
// name and "Day" + name in the parameter list): the uses and the whole local date they were
// counted on. Both are written together and committed to the device at once, so a kill right
// after a watched video cannot hand the player a fresh allowance.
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
