/*
 * Shows the lane battle's state and passes the player's presses back to it. Screen changes show or
 * hide the whole HUD, while the battle pushes its numbers in through the ILaneHud calls. Init must
 * come before InitShower, because it prepares the button pool that InitShower draws from;
 * InitShower also stores the callback that soldier presses reach through Select. The pause buttons
 * only forward to the level, and widget pointers that are null are skipped.
 */
#include "game/shell/HudController.h"

#include "engine/render/Camera.h"
#include "game/base/tools/ThousandsText.h"
#include "game/battle/LevelManager.h"
#include "game/economy/RewardShower.h"

void HudController::Init() {
  poolShowers.Init();
  poolShowers.HideAll();
  if (pausePanel) pausePanel->SetActive(false);
  auto wire = [this](engine::ui::Button* b, void (HudController::*op)()) {
    if (!b) return;
    // Clearing first keeps a repeated Init from making one press act twice; it also drops
    // listeners added by other code.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([this, op] { (this->*op)(); });
  };
  wire(pause_btn, &HudController::Pause);
  wire(continue_btn, &HudController::Continue);
  wire(mainMenu_btn, &HudController::MainMenu);
}

void HudController::UpdateAction(GameManagerState state) {
  switch (state) {
    case GameManagerState::MainMenu:
    case GameManagerState::Card:
    case GameManagerState::Upgrade:
    case GameManagerState::Game_Merge:
    case GameManagerState::LeaderBord:
      Hide();
      break;
    case GameManagerState::GamePlay:
      Show();
      break;
    default:
      break;
  }
}

void HudController::Show() {
  if (root) root->SetActive(true);
  // Every showing starts without the marker, and showMax is kept in step with it.
  if (speedMax_img) speedMax_img->gameObject().SetActive(false);
  showMax = false;
}

void HudController::Hide() {
  if (root) root->SetActive(false);
  // The panel is closed as well, so a pause left open does not reappear at the next Show.
  if (pausePanel) pausePanel->SetActive(false);
}

void HudController::ShowSpeedMax() {
  if (speedMax_img) speedMax_img->gameObject().SetActive(true);
  showMax = true;
}

void HudController::InitShower(const std::vector<LaneSoldier>& soldiers, std::function<void(int)> _select) {
  poolShowers.HideAll();
  showers.clear();
  select = std::move(_select);
  for (size_t i = 0; i < soldiers.size(); ++i) {
    // Locked soldiers get no button, yet the rest keep their record index. With records 0, 1, 2
    // and 1 locked, the buttons stand at positions 0 and 1 but are initialised with indexes 0 and
    // 2.
    if (!soldiers[i].unlock) continue;
    CardSelectShower* b = poolShowers.EmptyObject();
    // Buttons stand in record order, whatever pool copy carries them.
    b->transform().SetSiblingIndex(static_cast<int>(showers.size()));
    showers.push_back(b);
    b->Init(static_cast<int>(i), soldiers[i], [this](int k) { Select(k); });
  }
}

void HudController::UpdateShowers() {
  // Without a level or a friendly side the buttons are updated as if there were no food.
  const int food = level && level->friend_ ? level->friend_->nowPower : 0;
  poolShowers.ForEach([food](CardSelectShower* b) {
    if (b->GetState()) b->UpdateShower(food);
  });
}

void HudController::Select(int index) {
  // Calls a copy, so the callback may replace select, for instance through InitShower, while it is
  // still running.
  if (auto s = select) s(index);
}

void HudController::Pause() {
  if (level) level->Pause();
}

void HudController::Continue() {
  if (level) level->Continue();
}

void HudController::MainMenu() {
  // Leaving from the pause panel ends the battle as a loss.
  if (level) level->Lose(false);
  if (pausePanel) pausePanel->SetActive(false);
}

void HudController::ShowPause(bool on) {
  if (pausePanel) pausePanel->SetActive(on);
}

void HudController::ShowPlayerEnergy(float value, int number) {
  if (playerEnergy) playerEnergy->ShowJustValue(value, std::to_string(number));
}

// Despite the name, this fills the enemy counter.
void HudController::ShowEnergyEnergy(int count) {
  if (countEnemy_txt) countEnemy_txt->text = ThousandsText(count);
}

void HudController::ShowWave(int defeated, int total) {
  // 3 of 12 fills a quarter of the bar; a total of zero gives an empty bar instead of a division
  // by zero.
  if (waveBar_img) waveBar_img->fillAmount = total > 0 ? static_cast<float>(defeated) / static_cast<float>(total) : 0.f;
  // SelectedWave counts from zero, so wave 0 reads "1".
  if (wave_txt && level && level->progress) wave_txt->text = std::to_string(level->progress->SelectedWave() + 1);
}

void HudController::ShowMoney(const BigDouble& amount) {
  if (money_txt) money_txt->text = amount.FormatCashInt();
}

engine::Vec3 HudController::MoneyWorldPoint() const {
  if (!money_txt) return {};
  const engine::Vec2 screen = ScreenPointOf(&money_txt->transform());
  // With no main camera the raw screen coordinates are returned as the point.
  if (auto* cam = engine::render::Camera::main()) return cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  return {screen.x, screen.y, 0};
}
