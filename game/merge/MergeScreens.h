#pragma once
// Builds the merge arena's screens into the screen layers of SceneUi: the merge panel (board,
// opponent and battle views) and the upgrade list on the screens canvas, and the new-soldier
// banner on the overlay.
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Selectable.h"
#include "game/merge/UnlockMerge.h"

class Characater;
class MergeManager;
class MergePanel;

// After SceneUi::Build, Menus::Build, the currency manager and BuildMergeArena; the panel is
// initialised with the arena at once and the arena's calls reach it through MergeHooks.
MergePanel* BuildMergeScreens(engine::Scene& scene, MergeManager& arena);

// Puts a lock on a feature button: the lock picture with its caption and the new-feature mark
// as children of the button, and the UnlockMerge on it. The button's own "Icon" child is what
// the lock hides. Pressing the opened button marks the feature as seen, so attach after the
// button's owner has wired its reactions (the main menu does that at its Init).
UnlockMerge* AttachUnlockMerge(engine::Scene& scene, engine::ui::Button& feature,
                               std::vector<UnlockMerge::Level> allows = {});
// The rules a new lock gets: stage 3 of the first era, or the second era.
std::vector<UnlockMerge::Level> DefaultUnlockLevels();

namespace MergeScreens {

// A text of the default list, from the language table.
std::string DefaultText(int key);
// A "ui." text of the language's extra files (the key itself when missing).
std::string UiText(const std::string& key);
// The Persian name of a soldier ("Melee_3"); the name itself when the table has none.
std::string SoldierName(const std::string& name);
// The picture of a soldier: its icon, else the first sprite its unit draws.
engine::render::Sprite SoldierIcon(const Characater* unit);

}  // namespace MergeScreens
