#pragma once
// What the two result screens share (Win and GameOver): a list of reward lines (icon and
// amount), the doubling offer and the close button, which hands "doubled or not" to whoever
// opened the screen; the caller decides what is paid.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/RewardShower.h"

// The rewarded-video offer of a result screen. Until the ad network is wired in, the game runs
// as a development build without one: pressing the offer gives its reward at once.
class ResultOffer : public engine::Component {
public:
  CurrencyManager::CurrencyNeeded reward;  // what the offer shows and adds
  engine::ui::Text* Shower_txt = nullptr;  // the reward amount
  engine::ui::Button* button = nullptr;

  // Offers itself: the amount on the button, the action for a watched video. The text argument
  // ("X2") is passed along by the screens and not shown.
  void Init(const std::string& _value, std::function<void()> _succesAction);
  void ShowVideo();
  void Success();
  void Hide() { gameObject().SetActive(false); }

private:
  std::function<void()> succesAction_;
};

class ResultScreen : public engine::Component {
public:
  engine::GameObject* root = nullptr;
  std::vector<CurrencyGroupShower_Item*> reward;  // the lines (icon and amount), in order
  ResultOffer* ad = nullptr;
  engine::ui::Button* mainMenu_btn = nullptr;
  std::function<void(bool)> mainMenu;  // the close callback: doubled or not
  bool x2 = false;
  std::vector<CurrencyManager::CurrencyNeeded> rewardValue;

  void Init() { Hide(); }
  void Show(const std::vector<CurrencyManager::CurrencyNeeded>& rewards, std::function<void(bool)> close, bool showX2);
  void Show(const CurrencyManager::CurrencyNeeded& one, std::function<void(bool)> close, bool showX2) {
    Show(std::vector<CurrencyManager::CurrencyNeeded>{one}, std::move(close), showX2);
  }
  // After a watched video: the offer goes, the reward is marked doubled, the lines show it.
  virtual void DoubleCoin();
  // Close: hides the screen, then tells the caller whether the reward was doubled.
  void MainMenu();
  void Hide();

protected:
  void ShowLine(size_t i);
};
