#pragma once
// One soldier row of the lane's upgrade tab: the soldier's picture, name and numbers, and either
// the unlocked look or the lock with its price and an unlock button that answers only while the
// wallet holds the price.
#include "engine/core/Delegate.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/economy/RewardShower.h"
#include "game/progress/StageData.h"
#include "game/base/tools/ObjectPool.h"

class UnlockItem : public engine::Cloneable<UnlockItem>, public Korvel::Tool::ObjectPoolInterface {
public:
  StageData::Soldier* soldier = nullptr;
  engine::ui::Text* name_txt = nullptr;
  engine::ui::Image* icon_img = nullptr;
  CurrencyGroupShower_Item* priceShower = nullptr;
  engine::ui::Button* unlock_btn = nullptr;
  engine::GameObject* lock_obj = nullptr;
  engine::GameObject* Unlock_obj = nullptr;
  // The soldier's numbers on the unlocked look: hit points, damage, food.
  engine::ui::Text* hp_txt = nullptr;
  engine::ui::Text* damage_txt = nullptr;
  engine::ui::Text* power_txt = nullptr;
  // The soldier's name as the player reads it (the Soldiers text of the record).
  std::function<std::string(int key)> localize;

  void Show(StageData::Soldier* _soldier);
  // Pays once: a soldier already unlocked (a second tap) or an unaffordable one buys nothing.
  void Unlock();
  void UpdateBtn(BigDouble value);
  bool GetState() override { return gameObject().activeSelf(); }
  void Hide() override { gameObject().SetActive(false); }

  void RemapReferences(const engine::CloneMap& map) override;

protected:
  void OnEnable() override;
  void OnDisable() override;

private:
  engine::Delegate<void(BigDouble)> listener_;
  int listenedType_ = -1;
  void Listen(bool on);
};
