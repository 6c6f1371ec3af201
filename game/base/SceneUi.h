#pragma once
// The screen layers every screen builds into, made once at start-up, and the house style.
// Reference screen 1080 x 1920, origin top left. Bands of the portrait layout:
//   header   y 0..200      title and currency counters (menu bars)
//   content  y 200..1700   the arena shows through; panels of the current screen
//   footer   y 1720..1920  the tab bar (hidden during battles)
#include "engine/core/Scene.h"
#include "engine/ui/Builder.h"

struct SceneUi {
  engine::GameObject* screens = nullptr;  // canvas 10: menus, panels, HUDs
  engine::GameObject* popups = nullptr;   // canvas 20: result screens, dialogs, settings
  engine::GameObject* overlay = nullptr;  // canvas 30: flying rewards, floating guides, tutorial hands

  static constexpr float kHeaderHeight = 200;
  static constexpr float kFooterHeight = 200;

  // The style every screen uses (sprites from the atlas, our colours).
  static engine::ui::Style HouseStyle();
  engine::ui::Builder builder(engine::Scene& scene) const { return engine::ui::Builder(scene, HouseStyle()); }

  // A sprite of the shared atlas, or the fallback while the first one is not drawn yet.
  static engine::render::Sprite SpriteOr(const std::string& name, const std::string& fallback);

  // A UI object by name anywhere under the three canvases (inactive ones included), or null.
  engine::Transform* Find(const std::string& name) const;

  static SceneUi& Get();
  static void Build(engine::Scene& scene);
  static void Reset() { Get() = SceneUi{}; }
};
