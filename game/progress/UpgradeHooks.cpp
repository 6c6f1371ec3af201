#include "game/progress/UpgradeHooks.h"

#include "engine/core/Log.h"
#include "engine/render/SpriteAtlas.h"
#include "game/progress/UpgradeData.h"

void UpgradeHooks::ShowMessage(const std::string& text, engine::Vec3 position) {
  if (showMessage) {
    showMessage(text, position);
    return;
  }
  engine::log::Info("Guide: " + text);
}

std::string UpgradeHooks::Localize(int key) { return localize ? localize(key) : std::to_string(key); }

void UpgradeHooks::OpenSoldierStrip(UpgradeData& track) {
  if (openSoldierStrip) openSoldierStrip(track);
}

engine::render::Sprite UpgradeHooks::SpriteOf(const std::string& name) {
  if (auto found = engine::render::SpriteAtlas::Shared().Find(name)) return *found;
  engine::render::Sprite none;
  none.name = name;
  return none;
}
