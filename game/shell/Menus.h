#pragma once
// Builds the menu bars, the settings page and the two result screens into the screen layers of
// SceneUi. Texts come from the
// language controller when one runs, otherwise from the Persian defaults kept here.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/render/DrawList.h"

class MainMenu;
class SettingPage;
class Win;
class GameOver;

namespace Menus {

struct Screens {
  MainMenu* mainMenu = nullptr;
  SettingPage* setting = nullptr;
  Win* win = nullptr;
  GameOver* gameOver = nullptr;
};

// After SceneUi::Build and before the game manager starts (it finds and initialises the menu).
Screens Build(engine::Scene& scene);


}  // namespace Menus
