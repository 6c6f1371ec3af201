/*
 * Fills one upgrade row from a track and answers its buttons. Show stores the track and binds the
 * presses, and a successful level-up runs Show again so that the row displays the new level before
 * the game is saved. A refused press changes nothing and puts a message at the button instead.
 */
#include "game/progress/UpgradeSingle.h"

#include "engine/render/Camera.h"
#include "game/base/GameState.h"
#include "game/economy/RewardShower.h"
#include "game/presentation/DefaultTexts.h"
#include "game/progress/MergeSoldierData.h"
#include "game/progress/UpgradeData.h"
#include "game/progress/UpgradeHooks.h"

std::string UpgradeSingle::MaxMessage() { return UiText("Max_reached"); }
std::string UpgradeSingle::NoGoldMessage() { return UiText("Not_enough_coins"); }

void UpgradeSingle::Show(UpgradeData* track) {
  data = track;
  if (!data) return;
  if (upgrade_btn) {
    upgrade_btn->onClick.RemoveAllListeners();
    upgrade_btn->onClick.AddListener(this, &UpgradeSingle::Upgrade);
  }
  const bool atMax = data->max();
  const auto& level = data->nowLevel();
  if (price_txt) price_txt->text = atMax ? "Max" : level.price.count.FormatCash();
  if (priceIcon_img) {
    priceIcon_img->SetEnabled(!atMax);
    if (!atMax) priceIcon_img->sprite = UpgradeHooks::SpriteOf(level.price.GetSprite());
  }
  gameObject().name = data->name;
  if (name_txt) {
    // A negative index turns into a huge unsigned number, fails the bound check below and so falls
    // back to the title.
    const auto i = static_cast<size_t>(data->index);
    // Rows of tracks without soldiers (capacity, base) show the track's title instead.
    if (i < data->mergeSoldiers.size() && data->mergeSoldiers[i])
      name_txt->text = data->mergeSoldiers[i]->name;
    else
      name_txt->text = UpgradeHooks::Localize(data->Name);
  }
  if (icon_img) icon_img->sprite = UpgradeHooks::SpriteOf(level.sprite);
  // The loop runs over the labels, not the values: with three labels and two values the third is
  // blanked, so no text stays from an earlier track.
  for (size_t k = 0; k < value_txt.size(); ++k) {
    if (!value_txt[k]) continue;
    value_txt[k]->text = k < level.values.size() ? level.values[k].value.FormatCash() : std::string();
  }
  if (info_btn) {
    info_btn->onClick.RemoveAllListeners();
    info_btn->onClick.AddListener(this, &UpgradeSingle::Info);
  }
}

void UpgradeSingle::Info() {
  if (data) UpgradeHooks::OpenSoldierStrip(*data);
}

engine::Vec3 UpgradeSingle::ButtonPosition() const {
  // A button on a canvas is placed by its rectangle: its centre, seen through the main camera.
  const engine::Transform& t = upgrade_btn ? upgrade_btn->transform() : transform();
  auto* cam = engine::render::Camera::main();
  // Without a main camera or a rectangle there is nothing to convert, and the plain transform
  // position is used.
  if (!cam || !t.gameObject().GetComponent<engine::ui::RectTransform>()) return t.position();
  const engine::Vec2 screen = ScreenPointOf(&t);
  return cam->ScreenToWorldPoint({screen.x, screen.y, 0});
}

void UpgradeSingle::Upgrade() {
  if (!data) return;
  // The maximum is ruled out first, so that a failed LevelUp below can be reported as a lack of
  // coins.
  if (data->max()) {
    UpgradeHooks::ShowMessage(MaxMessage(), ButtonPosition());
    return;
  }
  if (data->LevelUp()) {
    Show(data);
    GameState::SaveData();
  } else {
    UpgradeHooks::ShowMessage(NoGoldMessage(), ButtonPosition());
  }
}

void UpgradeSingle::RemapReferences(const engine::CloneMap& map) {
  map.Remap(icon_img);
  map.Remap(name_txt);
  // Taken by reference so that the stored entries themselves are remapped, not temporaries.
  for (auto& t : value_txt) map.Remap(t);
  map.Remap(price_txt);
  map.Remap(priceIcon_img);
  map.Remap(upgrade_btn);
  map.Remap(info_btn);
}
