#pragma once
// The device rows of a player data by their stored names, in the words of the preferences store:
// what a restart would read now (this frame's writes included). Writes join the frame's. For
// setting a stored value up, or checking one, without the game's own types.
#include <string>
#include <string_view>

#include "game/online/PlayerData.h"
#include "game/base/Services.h"

class DeviceRows {
public:
  explicit DeviceRows(PlayerData& player) : p_(player) {}
  std::string GetString(std::string_view key, std::string_view fallback = "") const {
    return p_.RawString(key).value_or(std::string(fallback));
  }
  int GetInt(std::string_view key, int fallback = 0) const { return p_.RawInt(key).value_or(fallback); }
  float GetFloat(std::string_view key, float fallback = 0) const { return p_.RawFloat(key).value_or(fallback); }
  bool HasKey(std::string_view key) const { return p_.RawHas(key); }
  void SetString(std::string_view key, const std::string& v) { p_.RawSet(key, v); }
  void SetInt(std::string_view key, int v) { p_.RawSet(key, static_cast<std::int32_t>(v)); }
  void SetFloat(std::string_view key, float v) { p_.RawSet(key, v); }
  void DeleteKey(std::string_view key) { p_.RawRemove(key); }

private:
  PlayerData& p_;
};

// The rows of the running game's player data.
inline DeviceRows RunningRows() { return DeviceRows(*GameServices::Get().player); }
