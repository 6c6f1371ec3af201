#pragma once
// The two faces of the daily missions: the small banner of the current mission (lane menu and
// battle), and the panel of today's whole chain opened from the arena's mission button, with the
// claim of the current mission.
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/economy/DailyMission.h"
#include "game/economy/RewardShower.h"

class DailyMissionShower : public engine::Cloneable<DailyMissionShower> {
public:
  engine::GameObject* root = nullptr;
  engine::ui::Text* countDone_txt = nullptr;
  engine::ui::Text* name_txt = nullptr;
  CurrencyGroupShower_Item* reward = nullptr;
  engine::GameObject* readyRewardObj = nullptr;
  engine::ui::Button* claim_btn = nullptr;
  CurrencyGroupShower_Item* rewardClaim = nullptr;
  bool visible = false;  // the current screen shows the banner
  // Where the banner stands (its top, screen pixels): in the lane menu below the wave selector, in
  // a battle below the battle's own bar, clear of the soldiers.
  float menuTop = 712, battleTop = 372;

  void PlaceFor(bool battle);
  void UpdateShow(const DailyMission& missions, const DailyMission::Item& _item, const std::string& _doneValue);
  void Hide();
};

// One mission of the chain in the panel.
struct DailyMissionRow {
  engine::GameObject* root = nullptr;
  engine::ui::Image* back = nullptr;
  engine::ui::Text* title_txt = nullptr;
  engine::ui::Text* progress_txt = nullptr;
  engine::ui::Image* progress_img = nullptr;
  engine::GameObject* bar = nullptr;
  CurrencyGroupShower_Item* reward = nullptr;
  engine::GameObject* done_obj = nullptr;  // a check mark: claimed
  engine::GameObject* lock_obj = nullptr;  // waits for the missions before it
  engine::ui::Button* claim = nullptr;     // shown on the current mission once it is reached
};

class DailyMissionPanel : public engine::Cloneable<DailyMissionPanel> {
public:
  engine::GameObject* root = nullptr;
  engine::ui::Text* countDone_txt = nullptr;
  engine::ui::Text* allDone_txt = nullptr;
  engine::ui::Button* claim_btn = nullptr;  // the current mission's claim (on its row), while it can be claimed
  engine::ui::Button* close_btn = nullptr;
  std::vector<DailyMissionRow> rows;
  DailyMission* missions = nullptr;

  void Open();
  void Show(DailyMission& m);
  void Hide();
  bool shown() const { return root && root->activeSelf(); }
};
