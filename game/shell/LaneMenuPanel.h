#pragma once
// The lane campaign's part of the menus: on the merge arena's board a button that opens the
// lane's menu, and on that menu the current era and stage, the button of the upgrade and
// evolution screen (with its mark when evolving is possible) and the lane's coin counter.
#include <functional>
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/base/StateBase.h"

class TimeLineManager;
class Upgrade;

class LaneMenuPanel : public StateBase {
public:
  engine::ui::Button* campaign_btn = nullptr;  // on the arena's board view
  engine::ui::Text* campaign_txt = nullptr;
  engine::ui::Button* upgrade_btn = nullptr;  // opens the upgrade and evolution screen
  engine::GameObject* evolveMark = nullptr;    // on it: evolving (or moving on) is possible
  engine::GameObject* campaignMark = nullptr;  // the same on the way in
  engine::ui::Text* era_txt = nullptr;
  engine::ui::Text* stage_txt = nullptr;
  engine::ui::Text* age_txt = nullptr;
  engine::ui::Image* stage_img = nullptr;
  engine::GameObject* footer = nullptr;  // the arena's board view shows the tab bar
  TimeLineManager* timeLine = nullptr;
  Upgrade* upgrade = nullptr;
  std::function<std::string(int key)> localize;

  void Init();
  void Refresh();
  void ShowLane();
  void UpdateAction(GameManagerState state) override;

protected:
  void LateUpdate() override;
};
