/*
 * Fills and pops one modal banner from a unit; shown_ lets UpdateAction skip Hide while nothing is
 * open.
 */
#include "game/merge/MergeNewShower.h"

#include "game/battle/Characater.h"
#include "game/merge/MergeScreens.h"

void MergeNewShower::Init() {
  Hide();
  for (auto* b : {Click_btn, modal_btn}) {
    if (!b) continue;
    // Cleared first, so calling Init again does not leave a button with two Hide listeners.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(this, &MergeNewShower::Hide);
  }
}

void MergeNewShower::Show(const Characater& unit) {
  shown_ = true;
  if (modal) modal->SetActive(true);
  if (root) root->SetBool("Show", true);
  if (title_txt) title_txt->text = MergeScreens::SoldierName(unit.Name);
  if (icon_img) icon_img->sprite = MergeScreens::SoldierIcon(&unit);
}

void MergeNewShower::Hide() {
  shown_ = false;
  if (modal) modal->SetActive(false);
  if (root) root->SetBool("Show", false);
}

void MergeNewShower::UpdateAction(GameManagerState state) {
  if (shown_ && state != GameManagerState::Game_Merge) Hide();
}
