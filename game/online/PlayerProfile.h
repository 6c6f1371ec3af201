#pragma once
// The player's merge profile: the document "Profile" that other players read beside "Merge_01"
// when they meet this army as an opponent. The name prompt sets the name, the league display the
// cups on every change, the card screen the army's hit-point and damage multipliers. One per
// game; every Set writes the whole profile at once, with the frame's other writes.
#include <string>

#include <nlohmann/json.hpp>

// MergeManager.Profile (the stored part).
struct MergeProfileData {
  std::string username;
  int avatarId = 0;
  std::string leage;
  float hp = 1;
  float damage = 1;
  int cup = 0;
};

namespace profile_json {
// {"username","avatarId","leage","hp","damage","cup"}, in this order.
nlohmann::ordered_json ToJson(const MergeProfileData& p);
// Our own profile: missing or mistyped members keep their defaults.
MergeProfileData FromJson(const nlohmann::ordered_json& j);
}  // namespace profile_json

class PlayerProfile : public MergeProfileData {
public:
  // The running game's profile, read from the player data at its first use in a game.
  static PlayerProfile& Current();
  // "Profile" as saved, or a new profile (hit points and damage 1).
  void Load();
  void SetUsername(const std::string& text);
  void SetCup(int _cup);
  void SetLeage(const std::string& _leage);
  void SetHp(float _hp);
  void SetDamage(float _damage);
  void SetDamageHp(float _damage, float _hp);
  // Writes the whole profile to "Profile".
  void Save() const;

  static void ResetStatics();

private:
  bool loaded_ = false;
};
