#pragma once
// The merge arena's upgrade list: one row per track the arena offers (capacity, base hit
// points, the level of each soldier kind). Opened by the board's upgrade button and by the
// Upgrade screen state; closing it saves the army (its capacity may have grown). Each row's title
// carries its level, and a price the wallet cannot pay is greyed.
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/base/StateBase.h"

class MergeManager;
class UpgradeSingle;

class MergeUpgradePanel : public StateBase {
public:
  engine::GameObject* root = nullptr;
  std::vector<UpgradeSingle*> upgrades;
  engine::ui::Button* close_btn = nullptr;
  MergeManager* mergeManager = nullptr;

  // The rows' Persian titles and soldier pictures, which the rows themselves leave as ids and
  // track icons; index i belongs to upgrades[i] (either may be null).
  std::vector<engine::ui::Text*> titles;
  std::vector<engine::ui::Image*> pictures;

  // The upgrade button's tint while its price can and cannot be paid.
  static constexpr engine::Color kAffordable = engine::Color{1, 1, 1, 1};
  static constexpr engine::Color kUnaffordable = engine::Color{0.55f, 0.55f, 0.58f, 1};

  void Show();
  void Hide();
  void UpdateAction(GameManagerState state) override;
  // What the close button does: save through the arena, then hide.
  void Close();

protected:
  void LateUpdate() override;
  void OnDestroy() override;

private:
  void RefreshLooks();
};
