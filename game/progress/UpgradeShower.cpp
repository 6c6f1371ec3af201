/*
 * Draws the upgrade tiles and the detail pane they share. The panel's Init hands itself to each
 * tile as parent, so a tile press comes back through the parent as Show(tile), which records the
 * selection in upgrade. The pane's own button then levels up the track of that recorded tile and
 * redraws tile and pane together. Both read their contents from the same track data, so neither
 * keeps a copy of the level.
 */
#include "game/progress/UpgradeShower.h"

#include "engine/core/Log.h"
#include "game/progress/UpgradeData.h"
#include "game/progress/UpgradeHooks.h"
#include "game/progress/UpgradeItemShower_Ui.h"

namespace {
void SetActive(const engine::Ref<engine::GameObject>& obj, bool on) {
  if (obj) obj->SetActive(on);
}
}  // namespace

// ---- tile ----

void UpgradeShower::Init(Upgrade_Panel* panel) {
  parent = panel;
  if (!data) return;
  if (data->allowUpgrade()) {
    SetActive(lockobj, false);
    SetActive(upgrade_OBJ, true);
    const auto& level = data->nowLevel();
    if (icon_img) {
      icon_img->gameObject().SetActive(true);
      icon_img->sprite = UpgradeHooks::SpriteOf(level.sprite);
    }
    if (button) {
      // Init runs again after a level-up and whenever the panel is enabled; clearing first keeps
      // one press from opening the pane twice.
      button->onClick.RemoveAllListeners();
      button->onClick.AddListener(this, &UpgradeShower::Upgrade);
    }
    if (data->max()) {
      SetActive(maxobj, true);
      SetActive(upgrade_OBJ, false);
    } else {
      SetActive(maxobj, false);
      if (price_txt) price_txt->text = level.price.count.ToString();
      if (icon_price_img) icon_price_img->sprite = UpgradeHooks::SpriteOf(level.price.GetSprite());
    }
  } else {
    SetActive(lockobj, true);
    SetActive(maxobj, false);
    SetActive(upgrade_OBJ, false);
    if (icon_img) icon_img->gameObject().SetActive(false);
  }
}

void UpgradeShower::Upgrade() {
  if (parent) parent->Show(this);
}

void UpgradeShower::Unlock() {
  if (data) data->OnLock();
}

// ---- panel ----

void Upgrade_Panel::Init() {
  if (exit_btn) {
    exit_btn->onClick.RemoveAllListeners();
    exit_btn->onClick.AddListener(this, &Upgrade_Panel::Hide);
  }
  if (upgrade_btn) {
    upgrade_btn->onClick.RemoveAllListeners();
    upgrade_btn->onClick.AddListener(this, &Upgrade_Panel::Upgrade);
  }
  length = static_cast<int>(showers.size());
  for (auto* tile : showers)
    if (tile) tile->Init(this);
}

void Upgrade_Panel::Show(UpgradeShower* tile) {
  SetActive(upgradePanelObj, true);
  // The selection changes before the data check, so a tile without a track still replaces the old
  // one and Upgrade() then does nothing.
  upgrade = tile;
  if (!tile || !tile->data) return;
  UpgradeData& track = *tile->data;
  const auto& level = track.nowLevel();
  if (icon_img) icon_img->sprite = UpgradeHooks::SpriteOf(level.sprite);
  if (name_txt) name_txt->text = UpgradeHooks::Localize(track.Name);
  SetActive(maxObject, track.max());
  if (price_txt) price_txt->text = level.price.count.ToString();
  if (iconCurrency_img) iconCurrency_img->sprite = UpgradeHooks::SpriteOf(level.price.GetSprite());
  // Star i lights once index reaches i: index 1 lights stars 0 and 1 and leaves star 2 dark.
  for (size_t i = 0; i < starts.size(); ++i) SetActive(starts[i], track.index >= static_cast<int>(i));
  // Both rows are hidden first, so a one-value level does not keep the second row of the tile
  // shown before.
  if (shower01) shower01->Hide();
  if (shower02) shower02->Hide();
  if (level.values.size() == 2) {
    if (shower01) shower01->Show(track, 0);
    if (shower02) shower02->Show(track, 1);
  } else if (level.values.size() == 1) {
    if (shower01) shower01->Show(track, 0);
  }
}

void Upgrade_Panel::Upgrade() {
  if (!upgrade || !upgrade->data) return;
  UpgradeData& track = *upgrade->data;
  if (track.max()) {
    engine::log::Info("---> Maximum " + track.name);
    return;
  }
  if (track.LevelUp()) {
    // The tile is redrawn as well, since reaching the last level swaps its price for the maximum
    // mark.
    upgrade->Init(this);
    Show(upgrade);
  }
}
