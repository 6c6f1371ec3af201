#pragma once
// What the upgrade displays need from subsystems that join later: the floating message
// (Guide.Show), localized texts, and the arena's new-soldier strip. Until the game wires them,
// messages go to the log and a text key shows as its number. Sprites come from the shared atlas.
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

class UpgradeData;

struct UpgradeHooks {
  static inline std::function<void(const std::string& text, engine::Vec3 position)> showMessage;
  static inline std::function<std::string(int key)> localize;
  static inline std::function<void(UpgradeData& track)> openSoldierStrip;
  static inline std::function<std::string(const std::string& record)> soldierName;

  // Points the message and the titles at the running game's guide and language controller.
  static void UseGameServices();

  static void ShowMessage(const std::string& text, engine::Vec3 position);
  static std::string Localize(int key);
  // A merge soldier's name as the player reads it (the record name without the texts).
  static std::string SoldierName(const std::string& record);
  static void OpenSoldierStrip(UpgradeData& track);
  // The atlas sprite of that name; when the atlas has none, an empty sprite that keeps the name.
  static engine::render::Sprite SpriteOf(const std::string& name);
  static void Reset() {
    showMessage = nullptr;
    localize = nullptr;
    openSoldierStrip = nullptr;
    soldierName = nullptr;
  }
};
