#include "game/shell/LaneMenuPanel.h"

#include "game/presentation/LanguageKeys.h"
#include "game/presentation/TutorialManager.h"
#include "game/progress/TimeLineManager.h"
#include "game/progress/Upgrade.h"
#include "game/progress/UpgradeHooks.h"
#include "game/shell/GameManager.h"

namespace {
std::string Localized(const std::function<std::string(int)>& f, int key) { return f ? f(key) : std::to_string(key); }
}  // namespace

void LaneMenuPanel::Init() {
  if (campaign_btn) {
    campaign_btn->onClick.RemoveAllListeners();
    campaign_btn->onClick.AddListener(this, &LaneMenuPanel::ShowLane);
  }
  if (upgrade_btn) {
    upgrade_btn->onClick.RemoveAllListeners();
    upgrade_btn->onClick.AddListener([this] {
      if (upgrade) upgrade->Show();
    });
  }
  Refresh();
}

void LaneMenuPanel::ShowLane() { GameManager::SetState(GameManagerState::MainMenu); }

void LaneMenuPanel::Refresh() {
  if (!timeLine || timeLine->times.empty()) return;
  StageData* stage = timeLine->nowStage();
  const std::string era = Localized(localize, static_cast<int>(SpecialData::Language::Default::Timeline)) + " " +
                          std::to_string(timeLine->EraIndex() + 1);
  if (era_txt) era_txt->text = era;
  if (!stage) return;
  if (stage_txt) stage_txt->text = Localized(localize, stage->title);
  if (age_txt) age_txt->text = Localized(localize, stage->age);
  if (stage_img) stage_img->sprite = UpgradeHooks::SpriteOf(stage->icon);
  if (campaign_txt) campaign_txt->text = era;
}

void LaneMenuPanel::UpdateAction(GameManagerState state) {
  if (state == GameManagerState::MainMenu) Refresh();
}

namespace {
// A newcomer is led through the arena first; the lane opens when the tutorial is over.
bool TutorialOver() {
  auto* t = TutorialManager::Get();
  return !t || t->tutorials.empty() || t->state >= static_cast<int>(t->tutorials.size()) - 1;
}
}  // namespace

void LaneMenuPanel::LateUpdate() {
  // The way into the lane stands on the arena's board view only: the opponent view and the
  // battles hide the tab bar, and so this button.
  if (!campaign_btn) return;
  const bool on = GameManager::state == GameManagerState::Game_Merge && !GameManager::playing &&
                  (!footer || footer->activeInHierarchy()) && TutorialOver();
  if (campaign_btn->gameObject().activeSelf() != on) campaign_btn->gameObject().SetActive(on);
}
