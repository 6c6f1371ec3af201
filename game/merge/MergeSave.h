#pragma once
// The arena's save format: the army (one record per soldier of the player's side) and the merge
// profile, as stored on the device under "Merge_01" and in the cloud documents "Merge_01" and
// "Profile". Other players read the same documents as opponents, so everything read from
// another player is outside input and goes through the Sanitize functions.
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/online/PlayerProfile.h"

// MergeManager.SoldierSaveData
struct SoldierSaveData {
  std::string name;
  float x = 0;
  float y = 0;
};

namespace merge_save {

constexpr const char* kArmyKey = "Merge_01";
constexpr const char* kProfileKey = "Profile";
// Longest opponent name shown, in code points.
constexpr size_t kMaxNameLength = 24;

nlohmann::ordered_json ArmyToJson(const std::vector<SoldierSaveData>& army);
nlohmann::ordered_json ProfileToJson(const MergeProfileData& p);

// Our own army as saved. A record without a text name is skipped; a position that is not a
// finite number is left as NaN for the caller to replace. Not an array: empty and `ok` false.
std::vector<SoldierSaveData> ArmyFromJson(const nlohmann::ordered_json& j, bool* ok = nullptr);
// Our own profile: missing or mistyped members keep their defaults.
MergeProfileData ProfileFromJson(const nlohmann::ordered_json& j);

struct EnemyArea {
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// Another player's army, ready to place on the enemy half: records with an unknown name
// (`known` says false) or a non-finite position are dropped, the rest are mirrored across
// x = 0 and clamped into `area`, and at most `maxCount` are kept (in saved order).
std::vector<SoldierSaveData> SanitizeEnemyArmy(const nlohmann::ordered_json& j,
                                               const std::function<bool(const std::string&)>& known,
                                               const EnemyArea& area, size_t maxCount);
// Another player's profile: the name as plain text cut to kMaxNameLength code points,
// multipliers finite and within [0, 1000], cups within [0, 10^9].
MergeProfileData SanitizeProfile(const nlohmann::ordered_json& j);
// Plain text only: control characters and direction overrides removed (the zero-width
// non-joiner that Persian names use stays), cut to `maxCodePoints`.
std::string PlainName(const std::string& text, size_t maxCodePoints = kMaxNameLength);

// Two decimals with digit grouping ("N2"): 1234.5 -> "1,234.50".
std::string FormatN2(double value);

}  // namespace merge_save
