/*
 * Keeps one merge profile per process in memory and mirrors it to the player data as a single JSON
 * object. Current() loads it on first use, and each setter changes its fields and then saves the
 * whole object. Setters must therefore be reached through Current(): on an unloaded profile, a
 * save would overwrite the stored fields with defaults. A reset between games makes the next
 * Current() load again.
 */
#include "game/online/PlayerProfile.h"

#include <cmath>
#include <limits>

#include "game/base/PerGame.h"
#include "game/base/Services.h"
#include "game/online/PlayerData.h"

namespace profile_json {

namespace {
template <class T>
T Member(const nlohmann::ordered_json& j, const char* key, T fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if constexpr (std::is_same_v<T, std::string>) {
    return it->is_string() ? it->get<std::string>() : fallback;
  } else if constexpr (std::is_integral_v<T>) {
    if (it->is_number_integer()) {
      const auto v = it->get<long long>();
      if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return fallback;
      return static_cast<T>(v);
    }
    if (it->is_number_float()) {
      const double v = it->get<double>();
      // The range is checked before the cast because converting an out-of-range double to an
      // integer is undefined. The cast drops the fraction, so a cup stored as 12.7 reads as 12.
      if (!std::isfinite(v) || v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return fallback;
      return static_cast<T>(v);
    }
    return fallback;
  } else {
    if (!it->is_number()) return fallback;
    const double v = it->get<double>();
    return std::isfinite(v) ? static_cast<T>(v) : fallback;
  }
}
}  // namespace

nlohmann::ordered_json ToJson(const MergeProfileData& p) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["username"] = p.username;
  j["avatarId"] = p.avatarId;
  j["leage"] = p.leage;
  j["hp"] = p.hp;
  j["damage"] = p.damage;
  j["cup"] = p.cup;
  return j;
}

MergeProfileData FromJson(const nlohmann::ordered_json& j) {
  MergeProfileData p;
  if (!j.is_object()) return p;
  p.username = Member<std::string>(j, "username", p.username);
  p.avatarId = Member<int>(j, "avatarId", p.avatarId);
  p.leage = Member<std::string>(j, "leage", p.leage);
  p.hp = Member<float>(j, "hp", p.hp);
  p.damage = Member<float>(j, "damage", p.damage);
  p.cup = Member<int>(j, "cup", p.cup);
  return p;
}

}  // namespace profile_json

namespace {
PlayerProfile& Instance() {
  static PlayerProfile profile;
  return profile;
}
}  // namespace

PlayerProfile& PlayerProfile::Current() {
  PlayerProfile& p = Instance();
  if (!p.loaded_) p.Load();
  return p;
}

// Assigning a fresh object also clears loaded_, and references from Current() stay valid because
// the object itself remains.
void PlayerProfile::ResetStatics() { Instance() = PlayerProfile(); }

namespace {
// A game reads its own player's profile, never the last game's in the process.
const bool registered = PerGame::OnReset(&PlayerProfile::ResetStatics);
}  // namespace

void PlayerProfile::Load() {
  // Set even when there is no player, so Current() then keeps the defaults until a reset or a
  // direct Load().
  loaded_ = true;
  auto* player = GameServices::Get().player;
  const auto saved = player ? player->Find(save_keys::Profile) : std::nullopt;
  // The cast assigns only the stored fields, leaving loaded_ true.
  static_cast<MergeProfileData&>(*this) = saved ? profile_json::FromJson(*saved) : MergeProfileData();
}

void PlayerProfile::SetUsername(const std::string& text) {
  username = text;
  Save();
}
void PlayerProfile::SetCup(int _cup) {
  cup = _cup;
  Save();
}
void PlayerProfile::SetLeage(const std::string& _leage) {
  leage = _leage;
  Save();
}
void PlayerProfile::SetHp(float _hp) {
  hp = _hp;
  Save();
}
void PlayerProfile::SetDamage(float _damage) {
  damage = _damage;
  Save();
}
// Changes both values before one Save(), so no half-updated pair is written.
void PlayerProfile::SetDamageHp(float _damage, float _hp) {
  damage = _damage;
  hp = _hp;
  Save();
}

void PlayerProfile::Save() const {
  // Without a player, the change stays in memory only.
  if (auto* player = GameServices::Get().player) player->Set(save_keys::Profile, profile_json::ToJson(*this));
}
