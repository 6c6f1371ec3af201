#pragma once
// Builds the menu bars, the settings page and the two result screens into the screen layers of
// SceneUi, and the world-space health bar that units and bases carry. Texts come from the
// language controller when one runs, otherwise from the Persian defaults kept here.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/render/DrawList.h"

class MainMenu;
class SettingPage;
class Win;
class GameOver;
class ProgressBarController;

namespace Menus {

struct Screens {
  MainMenu* mainMenu = nullptr;
  SettingPage* setting = nullptr;
  Win* win = nullptr;
  GameOver* gameOver = nullptr;
};

// After SceneUi::Build and before the game manager starts (it finds and initialises the menu).
Screens Build(engine::Scene& scene);

// The text of an entry of the default text list (SpecialData::Language::Default).
std::string Text(int key);
// A sprite of the shared atlas, or the fallback while the first one is not drawn yet.
engine::render::Sprite SpriteOr(const std::string& name, const std::string& fallback);

}  // namespace Menus

// How a health bar looks; world units (a soldier is about one unit tall).
struct HealthBarLook {
  engine::Vec2 position{0, 0.9f};  // above the unit's pivot
  engine::Vec2 size{0.75f, 0.125f};  // the drawn bar's size (96 x 16 px at 128 px a unit)
  bool showText = false;           // the hit points as a number above the bar
  int sortingOrder = 1000;         // over the unit's own sprites
};

// A health bar on a new child "ProgesBar" of parent: a Vertical ProgressBarController whose fill
// (green for the player, red for the enemy) shrinks to the left over a trailing back bar.
// Returns the bar's object; its controller is the object's ProgressBarController.
engine::GameObject* BuildHealthBar(engine::Scene& scene, engine::Transform* parent, bool isEnemy,
                                   const HealthBarLook& look = {});
// The fill colour of a side. A unit template serves both sides, so its copies repaint at birth.
void PaintHealthBar(ProgressBarController& bar, bool isEnemy);
