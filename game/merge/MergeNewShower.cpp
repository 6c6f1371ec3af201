#include "game/merge/MergeNewShower.h"

#include "game/battle/Characater.h"
#include "game/merge/MergeScreens.h"

void MergeNewShower::Init() {
  Hide();
  if (Click_btn) {
    Click_btn->onClick.RemoveAllListeners();
    Click_btn->onClick.AddListener(this, &MergeNewShower::Hide);
  }
}

void MergeNewShower::Show(const Characater& unit) {
  if (root) root->SetBool("Show", true);
  if (title_txt) title_txt->text = MergeScreens::SoldierName(unit.Name);
  if (icon_img) icon_img->sprite = MergeScreens::SoldierIcon(&unit);
}

void MergeNewShower::Hide() {
  if (root) root->SetBool("Show", false);
}
