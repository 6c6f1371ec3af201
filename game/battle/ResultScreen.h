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
#include "game/ads/AdsUnit.h"
#include "game/economy/RewardShower.h"

class ResultScreen : public engine::Component {
public:
  engine::GameObject* root = nullptr;
  std::vector<CurrencyGroupShower_Item*> reward;  // the lines (icon and amount), in order
  std::vector<engine::ui::Text*> notes;           // under each line, what its amount is made of
  AdsUnit* ad = nullptr;                          // the doubling offer: a rewarded video
  engine::ui::Image* adIcon_img = nullptr;        // the currency of what the offer adds
  engine::ui::Button* mainMenu_btn = nullptr;
  std::function<void(bool)> mainMenu;  // the close callback: doubled or not
  bool x2 = false;
  std::vector<CurrencyManager::CurrencyNeeded> rewardValue;

  void Init() { Hide(); }
  void Show(const std::vector<CurrencyManager::CurrencyNeeded>& rewards, std::function<void(bool)> close, bool showX2);
  void Show(const CurrencyManager::CurrencyNeeded& one, std::function<void(bool)> close, bool showX2) {
    Show(std::vector<CurrencyManager::CurrencyNeeded>{one}, std::move(close), showX2);
  }
  // What each shown amount is made of ("۶۰ پیروزی + ۱ نبرد"), one text per line; after Show.
  void ShowNotes(const std::vector<std::string>& lineNotes);
  // After a watched video: the offer goes, the reward is marked doubled, the lines show it.
  virtual void DoubleCoin();
  // Close: hides the screen, then tells the caller whether the reward was doubled.
  void MainMenu();
  void Hide();

protected:
  void ShowLine(size_t i);
  // Adds what the video paid to the note of line i.
  void NoteVideo(size_t i, const CurrencyManager::CurrencyNeeded& paid);
};
