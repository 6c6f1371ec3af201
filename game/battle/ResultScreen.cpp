#include "game/battle/ResultScreen.h"

#include "engine/core/Log.h"

void ResultScreen::Show(const std::vector<CurrencyManager::CurrencyNeeded>& rewards, std::function<void(bool)> close,
                        bool showX2) {
  for (auto* line : reward)
    if (line) line->Hide();
  mainMenu = std::move(close);
  x2 = false;
  rewardValue = rewards;
  if (root) root->SetActive(true);
  if (rewardValue.size() > reward.size())
    engine::log::Warning(gameObject().name + ": " + std::to_string(rewardValue.size()) + " rewards for " +
                         std::to_string(reward.size()) + " lines; the rest are not shown");
  for (size_t i = 0; i < rewardValue.size() && i < reward.size(); ++i) ShowLine(i);
  if (ad) {
    if (showX2)
      ad->Init("X2", [this] { DoubleCoin(); });
    else
      ad->Hide();
  }
  if (mainMenu_btn) {
    mainMenu_btn->onClick.RemoveAllListeners();
    mainMenu_btn->onClick.AddListener([this] { MainMenu(); });
  }
}

void ResultScreen::ShowLine(size_t i) {
  if (i < reward.size() && i < rewardValue.size() && reward[i]) reward[i]->Show(rewardValue[i]);
}

void ResultScreen::DoubleCoin() {
  if (root) root->SetActive(true);
  if (ad) ad->Hide();
  x2 = true;
}

void ResultScreen::MainMenu() {
  Hide();
  // The callback may open this screen again; it runs on a copy.
  if (auto close = mainMenu) close(x2);
}

void ResultScreen::Hide() {
  if (root) root->SetActive(false);
}
