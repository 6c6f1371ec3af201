#pragma once
// An upgrade row: a track's icon, name, values and price with an upgrade button (the merge
// upgrade panel lists these).
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class UpgradeData;

class UpgradeSingle : public engine::Cloneable<UpgradeSingle> {
public:
  static std::string MaxMessage();     // from the language table
  static std::string NoGoldMessage();

  UpgradeData* data = nullptr;
  engine::Ref<engine::ui::Image> icon_img;
  engine::Ref<engine::ui::Text> name_txt;
  std::vector<engine::Ref<engine::ui::Text>> value_txt;
  // The price display: the amount with its currency icon, or "Max" without one.
  engine::Ref<engine::ui::Text> price_txt;
  engine::Ref<engine::ui::Image> priceIcon_img;
  engine::Ref<engine::ui::Button> upgrade_btn;
  engine::Ref<engine::ui::Button> info_btn;  // optional

  void Show(UpgradeData* track);
  void Init() { Show(data); }
  void Info();
  void Upgrade();

  void RemapReferences(const engine::CloneMap& map) override;

private:
  engine::Vec3 ButtonPosition() const;
};
