/*
 * Fills a soldier's row and keeps its button in step with the wallet. Show subscribes to the
 * currency of the price and sets the button; wallet events then reach UpdateBtn, and a press runs
 * Unlock, which pays, stores the flag and draws the row again. listenedType_ remembers the
 * currency subscribed to, or -1, so the row holds one subscription at most.
 */
#include "game/progress/UnlockItem.h"

#include "game/base/GameState.h"

void UnlockItem::RemapReferences(const engine::CloneMap& map) {
  name_txt = map.Remap(name_txt);
  icon_img = map.Remap(icon_img);
  priceShower = map.Remap(priceShower);
  unlock_btn = map.Remap(unlock_btn);
  lock_obj = map.Remap(lock_obj);
  Unlock_obj = map.Remap(Unlock_obj);
  hp_txt = map.Remap(hp_txt);
  damage_txt = map.Remap(damage_txt);
  power_txt = map.Remap(power_txt);
}

void UnlockItem::Listen(bool on) {
  // A row without its soldier (the pool's template at build time) listens to nothing and must not
  // wake the currencies before the game manager has loaded the saves.
  if (!soldier && listenedType_ < 0) return;
  auto* cm = CurrencyManager::Instance();
  if (!cm) return;
  const engine::Delegate<void(BigDouble)> d(this, &UnlockItem::UpdateBtn);
  // The remembered type is used, not the soldier's: a pooled row may already have been given a
  // soldier with another currency.
  if (listenedType_ >= 0) cm->RemoveEvent(listenedType_, d, nullptr);
  listenedType_ = -1;
  if (on && soldier) {
    listenedType_ = soldier->price.type;
    cm->AddEvent(listenedType_, d, nullptr);
  }
}

void UnlockItem::OnEnable() { Listen(true); }
void UnlockItem::OnDisable() { Listen(false); }

void UnlockItem::Show(StageData::Soldier* _soldier) {
  // Set before the row is activated, so an OnEnable that follows subscribes for the new soldier.
  // The Listen call below covers a row that was already active.
  soldier = _soldier;
  gameObject().SetActive(true);
  Listen(true);
  if (!soldier) return;
  if (name_txt) name_txt->text = localize && soldier->name ? localize(soldier->name) : soldier->displayName;
  if (icon_img) icon_img->sprite = soldier->icon;
  if (hp_txt) hp_txt->text = soldier->hp.FormatCash();
  if (damage_txt) damage_txt->text = soldier->damage.FormatCash();
  if (power_txt) power_txt->text = std::to_string(soldier->powerNeeded);
  const bool open = soldier->unlock();
  if (lock_obj) lock_obj->SetActive(!open);
  if (Unlock_obj) Unlock_obj->SetActive(open);
  if (!open) {
    if (priceShower) priceShower->Show(soldier->price);
    if (unlock_btn) {
      unlock_btn->onClick.RemoveAllListeners();
      unlock_btn->onClick.AddListener(this, &UnlockItem::Unlock);
    }
    UpdateBtn(soldier->price.nowValue());
  }
}

void UnlockItem::UpdateBtn(BigDouble value) {
  if (unlock_btn && soldier) unlock_btn->interactable = !soldier->unlock() && value >= soldier->price.count;
}

void UnlockItem::Unlock() {
  if (!soldier || soldier->unlock()) return;
  // A failed payment ends here, with no flag stored.
  if (!soldier->price.Use("Unlock", gameObject().name)) return;
  // The flag must be stored before Show, which reads it to choose the open or the locked look.
  soldier->unlock(true);
  Show(soldier);
  GameState::SaveData();
}
