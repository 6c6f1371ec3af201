#pragma once
// A now/next value row of the tile panel's detail pane: one value column of a track.
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class UpgradeData;

class UpgradeItemShower_Ui : public engine::Component {
public:
  engine::Ref<engine::ui::Image> icon_img;
  engine::Ref<engine::ui::Text> name_txt;
  engine::Ref<engine::ui::Text> nowValue_txt;
  engine::Ref<engine::ui::Text> upgradeValue_txt;

  // Shows column c of the current level beside the same column of the next level.
  void Show(UpgradeData& track, size_t column);
  void Hide() { gameObject().SetActive(false); }
};
