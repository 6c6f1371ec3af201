/*
 * Runs one soldier button: Init stores a copy of the soldier and the callback, UpdateShower
 * compares the food with the price, and Select passes the button's index to the callback.
 */
#include "game/shell/CardSelectShower.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/battle/Characater.h"
#include "game/presentation/TutorialNext.h"

namespace {
constexpr int kTutorialMakeFirstSoldier = 2;  // the tutorial's Make_First_Soldier step
}  // namespace

void CardSelectShower::RemapReferences(const engine::CloneMap& map) {
  icon_img = map.Remap(icon_img);
  btn = map.Remap(btn);
  power_txt = map.Remap(power_txt);
  cooldown_img = map.Remap(cooldown_img);
  ani = map.Remap(ani);
}

void CardSelectShower::Awake() {
  if (!btn) return;
  btn->onClick.RemoveAllListeners();
  btn->onClick.AddListener(this, &CardSelectShower::Select);
}

void CardSelectShower::Init(int _index, const LaneSoldier& _soldier, std::function<void(int)> _select) {
  soldier = _soldier;
  if (soldier.unit) soldier.unit->powerNeeded = soldier.powerNeeded;
  if (btn) btn->interactable = soldier.unlock;
  gameObject().SetActive(true);
  engine::log::Info("__________>" + std::to_string(soldier.powerNeeded));
  if (power_txt) power_txt->text = std::to_string(soldier.powerNeeded);
  if (icon_img) icon_img->sprite = soldier.icon;
  index = _index;
  select = std::move(_select);
}

void CardSelectShower::UpdateShower(int food) {
  const bool ready = soldier.unlock && food >= soldier.powerNeeded;
  if (btn) btn->interactable = ready;
  if (cooldown_img) {
    // At least 1, so a price of zero cannot divide by zero.
    const float need = static_cast<float>(std::max(soldier.powerNeeded, 1));
    // With a price of 50 and 20 food the shade covers 1 - 0.4 = 0.6 of the picture.
    cooldown_img->fillAmount = ready ? 0.f : 1.f - std::clamp(static_cast<float>(food) / need, 0.f, 1.f);
  }
  // A state is started only when not already current, so repeated updates do not restart its
  // animation.
  if (ready && ani && ani->HasState("Normal") && !ani->IsInState("Normal")) ani->Play("Normal");
  if (!ready && ani && ani->HasState("Wait") && !ani->IsInState("Wait")) ani->Play("Wait");
}

void CardSelectShower::Select() {
  // Calls a copy, which stays alive even if the callback leads to Init replacing select.
  if (auto s = select) s(index);
  TutorialNext(kTutorialMakeFirstSoldier);
}
