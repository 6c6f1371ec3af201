#include "game/merge/MergeUpgradePanel.h"

#include "game/base/GameState.h"
#include "game/merge/MergeManager.h"
#include "game/merge/MergeScreens.h"
#include "game/presentation/DefaultTexts.h"
#include "game/presentation/SoundController.h"
#include "game/progress/MergeSoldierData.h"
#include "game/progress/UpgradeData.h"
#include "game/progress/UpgradeSingle.h"

void MergeUpgradePanel::Show() {
  if (root) root->SetActive(true);
  if (close_btn) {
    close_btn->onClick.RemoveAllListeners();
    close_btn->onClick.AddListener([this] {
      if (SoundController::IsInitialized()) SoundController::instance->Play(SpecialData::Sound::Sfx::Button);
      Close();
    });
  }
  for (auto* row : upgrades)
    if (row) row->Init();
  RefreshLooks();
}

void MergeUpgradePanel::Hide() {
  if (root) root->SetActive(false);
}

void MergeUpgradePanel::Close() {
  // Opened by its tab, the list is the whole page: closing it goes back to the arena, not to an
  // empty page under the upgrade title (the arena's state hides the list and saves the army).
  if (GameState::state == GameManagerState::Upgrade) {
    GameState::SetState(GameManagerState::Game_Merge);
    return;
  }
  if (mergeManager) mergeManager->ChekLevelUp();
  Hide();
}

void MergeUpgradePanel::UpdateAction(GameManagerState state) {
  switch (state) {
    case GameManagerState::Upgrade:
      Show();
      break;
    case GameManagerState::MainMenu:
    case GameManagerState::Card:
    case GameManagerState::GamePlay:
    case GameManagerState::Game_Merge:
    case GameManagerState::LeaderBord:
      Hide();
      if (mergeManager) mergeManager->ChekLevelUp();
      break;
    default:
      break;
  }
}

void MergeUpgradePanel::LateUpdate() {
  // A row redraws itself after each level-up; its title and picture follow here.
  if (root && root->activeInHierarchy()) RefreshLooks();
}

void MergeUpgradePanel::RefreshLooks() {
  for (size_t i = 0; i < upgrades.size(); ++i) {
    UpgradeSingle* row = upgrades[i];
    if (!row || !row->data) continue;
    UpgradeData& track = *row->data;
    const auto level = static_cast<size_t>(track.index);
    const MergeSoldierData* soldier =
        level < track.mergeSoldiers.size() ? track.mergeSoldiers[level] : nullptr;
    // The name with the level the track stands at.
    if (i < titles.size() && titles[i])
      titles[i]->text = (soldier ? MergeScreens::SoldierName(soldier->name) : MergeScreens::DefaultText(track.Name)) + " " +
                        DefaultText(SpecialData::Language::Default::Level) + " " + std::to_string(track.index + 1);
    // A price the wallet cannot pay looks so (the press still says why); at the top it is no price.
    const bool affordable = track.max() || track.nowLevel().price.Available();
    if (auto* btn = row->upgrade_btn.get())
      if (auto* img = btn->GetComponent<engine::ui::Image>()) img->color = affordable ? kAffordable : kUnaffordable;
    if (i < pictures.size() && pictures[i] && soldier) {
      const auto icon = MergeScreens::SoldierIcon(soldier->character);
      if (icon.valid()) pictures[i]->sprite = icon;
    }
  }
}

void MergeUpgradePanel::OnDestroy() { StateBase::OnDisable(); }
