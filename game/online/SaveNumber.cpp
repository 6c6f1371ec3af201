/*
 * Keeps one named float in memory and writes each change through to the player data. Init() must
 * come before setValue(), which saves under the name set there.
 */
#include "game/online/SaveNumber.h"

#include "game/online/PlayerData.h"
#include "game/base/Services.h"

namespace Korvel::Tool::Number {

void SaveNumber::Init(const std::string& _name) {
  name = _name;
  auto* player = GameServices::Get().player;
  _value = player ? player->Find(save_keys::SavedNumber, name).value_or(defaultValue) : defaultValue;
}

void SaveNumber::setValue(float v) {
  _value = v;
  if (auto* player = GameServices::Get().player) player->Set(save_keys::SavedNumber, name, v);
}

}  // namespace Korvel::Tool::Number
