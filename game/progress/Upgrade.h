#pragma once
// The lane's upgrade and evolution screen. The upgrade tab lists the current stage's soldiers
// (unlock rows) and its base-health and food rows; the evolution tab shows the current and the
// next stage with the evolve button, or at the last stage the button that moves to the next era.
//
// Evolving and moving on take what the price line shows: the whole wallet of the evolve currency
// as it stood when the line was drawn (it is redrawn whenever that wallet changes). Each of them
// checks its own conditions when pressed, so a second press, a press at the wrong stage or one
// without the price does nothing.
#include <functional>

#include "engine/anim/Animator.h"
#include "engine/render/DrawList.h"
#include "engine/core/Delegate.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/economy/RewardShower.h"
#include "game/progress/UnlockItem.h"
#include "game/progress/UpgradeSingle.h"
#include "game/base/StateBase.h"
#include "game/base/tools/ObjectPool.h"

class TimeLineManager;
class StageItemInfoManager;

class Upgrade : public StateBase {
public:
  engine::GameObject* root = nullptr;
  Korvel::Tool::ObjectPool<UnlockItem> poolItems;
  engine::Animator* aniUpgrade = nullptr;
  engine::GameObject* notifReadyEvolve1 = nullptr;
  engine::GameObject* notifReadyEvolve2 = nullptr;
  engine::ui::Button* showInfo_btn = nullptr;
  engine::ui::Button* upgrade_btn = nullptr;
  engine::ui::Button* evolation_btn = nullptr;
  engine::GameObject* upgradePanel = nullptr;
  UpgradeSingle* hp = nullptr;
  UpgradeSingle* power = nullptr;
  engine::ui::Text* title_txt = nullptr;
  engine::GameObject* evolationPanel = nullptr;
  engine::GameObject* changeTimeLinePanel = nullptr;
  engine::ui::Button* evolve_btn = nullptr;
  engine::ui::Button* nextTimeline_btn = nullptr;
  engine::ui::Button* close_btn = nullptr;
  CurrencyGroupShower_Item* priceEvolve = nullptr;
  CurrencyGroupShower_Item* priceNextTimeLine = nullptr;
  CurrencyGroupShower_Item* stage_01 = nullptr;
  CurrencyGroupShower_Item* stage_02 = nullptr;
  // After an evolution the era's stages show in the strip, the new one revealed.
  StageItemInfoManager* strip = nullptr;
  std::function<std::string(int key)> localize;
  std::function<void(int key, const std::string& text)> setText;  // the dynamic texts S1..S3
  // How a tab looks when it is the one shown and when it can be pressed.
  engine::render::Sprite tabSprite, tabSelectedSprite;

  TimeLineManager* timeLine() const { return timeLine_; }
  void SetTimeLine(TimeLineManager* t) { timeLine_ = t; }

  void Init();
  void UpdateAction(GameManagerState state) override;
  void Show();
  void Hide();
  void ShowUpgrade();
  void ShowEvolation();
  void ShowEvolve();
  void Evolve();
  void NextTimeLine();

  // What the price line shows now (the amount a press takes).
  const CurrencyManager::CurrencyNeeded& shownPrice() const { return shown_; }
  bool shown() const { return root && root->activeSelf(); }
  // Both evolve marks follow this: evolving (or moving on) is possible now.
  bool ReadyToEvolve() const;

protected:
  void OnDestroy() override;

private:
  void SetSoldierTexts();
  void SelectTab(engine::ui::Button* selected);
  void WalletChanged(BigDouble value);
  void Listen(bool on);
  void ShowStrip();
  CurrencyManager::CurrencyNeeded shown_;
  TimeLineManager* timeLine_ = nullptr;
  int listened_ = -1;
};
