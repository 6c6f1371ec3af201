/*
 * Keeps a gas level in the player's saved data, or in a member when there is no player service,
 * and shows it and a chosen skin on two images. Every change of level goes through SetGas, so
 * store and picture are handled together.
 */
#include "game/battle/Vehicle.h"

#include <algorithm>

#include "game/online/PlayerData.h"
#include "game/base/Services.h"

int Vehicle::gas() const {
  auto* player = GameServices::Get().player;
  return player ? player->Get(save_keys::Gas) : memoryGas_;
}

void Vehicle::SetGas(int level) {
  if (auto* player = GameServices::Get().player)
    player->Set(save_keys::Gas, level);
  else
    memoryGas_ = level;
  // A level without a sprite, such as 5 with five sprites, is stored but leaves the picture as it
  // was.
  if (gasSlider && level >= 0 && level < static_cast<int>(gasSprites.size())) gasSlider->sprite = gasSprites[level];
}

void Vehicle::Increase() {
  const int level = gas();
  if (level == kLockedGas) return;
  SetGas(std::min(level + 1, kMaxShownGas));
}

void Vehicle::Drive() {
  const int level = gas();
  if (level == kLockedGas) return;
  SetGas(std::max(level - 1, 0));
}

void Vehicle::SetSkin(int index) {
  skin = index;
  if (skinImage && index >= 0 && index < static_cast<int>(skinSprites.size())) skinImage->sprite = skinSprites[index];
}

void Vehicle::Start() {
  // A damaged store may hold anything: show a level that has a sprite.
  SetGas(std::clamp(gas(), 0, kMaxShownGas));
  SetSkin(skin);
}

void Vehicle::RemapReferences(const engine::CloneMap& map) {
  gasSlider = map.Remap(gasSlider);
  skinImage = map.Remap(skinImage);
}
