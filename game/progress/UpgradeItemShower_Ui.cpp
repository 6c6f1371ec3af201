/*
 * Fills one row with a value column of a track, reading the current and next level through its
 * lazy getters.
 */
#include "game/progress/UpgradeItemShower_Ui.h"

#include "game/progress/UpgradeData.h"
#include "game/progress/UpgradeHooks.h"

void UpgradeItemShower_Ui::Show(UpgradeData& track, size_t column) {
  gameObject().SetActive(true);
  const auto& now = track.nowLevel();
  // At the maximum both references are the same level, so the two values match.
  const auto& next = track.nextLevel();
  if (column >= now.values.size()) return;
  const auto& v = now.values[column];
  if (icon_img) icon_img->sprite = UpgradeHooks::SpriteOf(v.icon);
  if (name_txt) name_txt->text = v.name;
  if (nowValue_txt) nowValue_txt->text = v.value.ToString();
  if (upgradeValue_txt)
    upgradeValue_txt->text = column < next.values.size() ? next.values[column].value.ToString() : std::string();
}
