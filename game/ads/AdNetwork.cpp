/*
 * Names completion states for the log and checks a zone id by its length and characters alone.
 */
#include "game/ads/AdNetwork.h"

namespace Korvel::system::Ads {

const char* ToString(CompletionState s) {
  switch (s) {
    case CompletionState::Completed: return "Completed";
    case CompletionState::Skipped: return "Skipped";
    case CompletionState::Unknown: return "Unknown";
  }
  // Reached only by a value outside the enum, such as one cast from an integer.
  return "Unknown";
}

bool IsZoneId(std::string_view z) {
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  if (z.size() == 24) {
    for (char c : z)
      if (!hex(c)) return false;
    return true;
  }
  if (z.size() != 36) return false;
  for (size_t i = 0; i < z.size(); ++i) {
    // Dash places in 8-4-4-4-12: 8, then 8 + 1 + 4 = 13, 18 and 23.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? z[i] != '-' : !hex(z[i])) return false;
  }
  return true;
}

}  // namespace Korvel::system::Ads
