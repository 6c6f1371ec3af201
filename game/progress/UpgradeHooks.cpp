/*
 * Routes the upgrade displays' requests through replaceable functions, each with a fallback while
 * its hook is empty. UseGameServices fills the message and text hooks, openSoldierStrip is left
 * for others to set, and a per-game reset clears them all, so wiring has to be repeated
 * afterwards.
 */
#include "game/progress/UpgradeHooks.h"

#include "engine/core/Log.h"
#include "engine/render/SpriteAtlas.h"
#include "game/base/PerGame.h"
#include "game/presentation/GuideShow.h"
#include "game/presentation/LanguageController.h"
#include "game/progress/UpgradeData.h"

namespace {
const bool registered = PerGame::OnReset(&UpgradeHooks::Reset);
}  // namespace

void UpgradeHooks::UseGameServices() {
  showMessage = [](const std::string& text, engine::Vec3 position) { ShowGuideMessage(text, position); };
  localize = [](int key) {
    using Korvel::system::Language::LanguageController;
    // The controller is looked up on each call, so wiring may happen before it exists; until then
    // the key's number is shown.
    auto* lang = LanguageController::Instance();
    return lang ? lang->GetString(key) : std::to_string(key);
  };
  soldierName = [](const std::string& record) {
    using Korvel::system::Language::LanguageController;
    auto* lang = LanguageController::Instance();
    return lang ? lang->GetMergeName(record) : record;
  };
}

void UpgradeHooks::ShowMessage(const std::string& text, engine::Vec3 position) {
  if (showMessage) {
    showMessage(text, position);
    return;
  }
  engine::log::Info("Guide: " + text);
}

std::string UpgradeHooks::Localize(int key) { return localize ? localize(key) : std::to_string(key); }

std::string UpgradeHooks::SoldierName(const std::string& record) { return soldierName ? soldierName(record) : record; }

void UpgradeHooks::OpenSoldierStrip(UpgradeData& track) {
  if (openSoldierStrip) openSoldierStrip(track);
}

engine::render::Sprite UpgradeHooks::SpriteOf(const std::string& name) {
  if (auto found = engine::render::SpriteAtlas::Shared().Find(name)) return *found;
  // Keeping the name lets a caller still tell which sprite was asked for.
  engine::render::Sprite none;
  none.name = name;
  return none;
}
