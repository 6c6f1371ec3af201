#pragma once
// The tile panel of upgrade tracks: tiles (locked, priced or at their maximum) and a detail pane
// for the selected tile with its stars, price and now/next value rows.
#include <array>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class UpgradeData;
class UpgradeItemShower_Ui;
class Upgrade_Panel;

class UpgradeShower : public engine::Component {
public:
  UpgradeData* data = nullptr;
  engine::Ref<engine::GameObject> lockobj;
  engine::Ref<engine::GameObject> maxobj;
  engine::Ref<engine::ui::Image> icon_img;
  engine::Ref<engine::ui::Button> button;
  engine::Ref<engine::GameObject> upgrade_OBJ;
  engine::Ref<engine::ui::Image> icon_price_img;
  engine::Ref<engine::ui::Text> price_txt;
  Upgrade_Panel* parent = nullptr;

  void Init(Upgrade_Panel* panel);
  // Opens the panel's detail pane on this tile.
  void Upgrade();
  void Unlock();
};

class Upgrade_Panel : public engine::Component {
public:
  std::vector<UpgradeShower*> showers;
  int length = 0;
  engine::Ref<engine::GameObject> upgradePanelObj;
  engine::Ref<engine::ui::Button> exit_btn;
  engine::Ref<engine::ui::Image> icon_img;
  engine::Ref<engine::ui::Image> iconCurrency_img;
  engine::Ref<engine::ui::Button> upgrade_btn;
  engine::Ref<engine::ui::Text> name_txt;
  engine::Ref<engine::ui::Text> price_txt;
  engine::Ref<engine::GameObject> maxObject;
  UpgradeItemShower_Ui* shower01 = nullptr;
  UpgradeItemShower_Ui* shower02 = nullptr;
  std::array<engine::Ref<engine::GameObject>, 3> starts;
  UpgradeShower* upgrade = nullptr;  // the selected tile

  void Init();
  void Show() { gameObject().SetActive(true); }
  void Show(UpgradeShower* tile);
  void Hide() { gameObject().SetActive(false); }
  void Upgrade();

protected:
  void OnEnable() override { Init(); }
};
