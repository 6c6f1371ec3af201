#pragma once
// The lane's screens, built into the screen layers (used by LaneBuild): the battle HUD with its
// pause panel, the lane's part of the menus, the upgrade and evolution screen, and the strip.
#include <functional>
#include <string>

#include "engine/core/Scene.h"

class HudController;
class LaneMenuPanel;
class MainMenu;
class Upgrade;
class StageItemInfoManager;

namespace LaneScreens {

HudController* BuildHud(engine::Scene& scene);
// The lane panel goes into the menu's main panel; the way into it onto the arena's board view.
LaneMenuPanel* BuildMenu(engine::Scene& scene, MainMenu& menu);
Upgrade* BuildUpgrade(engine::Scene& scene);
StageItemInfoManager* BuildStrip(engine::Scene& scene);

// A text of the default list or of the lane's extra texts, from the language table.
std::string Text(int key);
std::string UiText(const std::string& key);

}  // namespace LaneScreens
