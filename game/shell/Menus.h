#pragma once
// Builds the menu bars, the page of tabs still to come, the settings page and the two result
// screens into the screen layers of SceneUi. Every text comes from the language table (the
// language controller exists before these are built) through the labels' LanguageShowers.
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
