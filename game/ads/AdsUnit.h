#pragma once
// One rewarded-video offer button. It shows exactly the reward it pays, counts its uses (per day
// with saveDay, else per creation) up to maxShow, and waits while its own video request is
// pending: a second press, or another offer's video, cannot pay it.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/economy/CurrencyManager.h"

class AdsUnit : public engine::Component {
public:
  std::string tapsellUnitId;  // zone id of the rewarded video (a setting)
  bool saveDay = false;       // the count restarts each local day and survives runs
  int maxShow = 2;
  int _countShow = 0;         // the count without saveDay
  std::function<void()> succesAction;
  engine::ui::Text* Shower_txt = nullptr;  // the reward amount
  engine::ui::Text* count_txt = nullptr;   // uses left, "left/max" (optional)
  engine::ui::Button* button = nullptr;
  bool autoInit = false;  // pays its own reward and offers itself again until maxShow
  CurrencyManager::CurrencyNeeded reward;  // a type outside the currencies: a reward of the screen's own
  // Told when this unit's video request goes out and when it is over (watched, closed or failed):
  // a screen whose play the video covers holds it meanwhile.
  std::function<void(bool pending)> onPending;

  // The unit's name in save keys and analytics: the object's name.
  const std::string& unitName() const { return gameObject().name; }

  int CountShow();
  void SetCountShow(int value);
  // Offers the unit (when uses are left) with the action for a watched video. The text argument
  // ("X2") is passed along by the screens and not shown.
  void Init(const std::string& _value, std::function<void()> _succesAction);
  // The button: through the ad controller, or at once without one.
  void ShowVideo();
  // A watched video of this unit's own request (or no ad controller): counts and runs the action.
  void Success();
  void AddRewardAuto();
  void Hide() { gameObject().SetActive(false); }

  // Set by the ad controller while this unit's request is out: the button does not take presses.
  bool pending() const { return pending_; }
  void SetPending(bool on);

  nlohmann::json Snapshot();

protected:
  void Start() override { Created(); }

private:
  // What the unit does once when it comes to be: the amount placeholder, the day's allowance.
  void Created();
  void ShowCount();
  bool created_ = false;
  bool pending_ = false;  // the button waits (cleared by a paying video before the request ends)
  bool waiting_ = false;  // the request is out, as onPending was told
};
