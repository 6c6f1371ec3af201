/*
 * Drives an offer button through its cycle: Init shows it and stores the action, a press runs
 * ShowVideo, and Success hides it, counts the use and runs the action, which may call Init to
 * offer it again. The count lives in _countShow or, with saveDay, in AdsSaves, and is read through
 * CountShow. While a request is out, the ad controller holds the button through SetPending.
 */
#include "game/ads/AdsUnit.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game/ads/AdsController.h"
#include "game/ads/AdsSaves.h"
#include "game/base/GameState.h"
#include "game/economy/RewardShower.h"
#include "game/online/Analytics.h"

void AdsUnit::Created() {
  if (created_) return;
  created_ = true;
  if (Shower_txt && Shower_txt->text.empty()) Shower_txt->text = "???";
  // With saveDay the count reads as 0 on any other local date (AdsSaves), so only the in-memory
  // count starts afresh here.
  if (!saveDay) _countShow = 0;
  if (autoInit) Init("", [this] { AddRewardAuto(); });
}

int AdsUnit::CountShow() { return saveDay ? AdsSaves::CountToday(unitName()) : _countShow; }

void AdsUnit::SetCountShow(int value) {
  if (saveDay)
    AdsSaves::SetCountToday(unitName(), value);
  else
    _countShow = value;
}

void AdsUnit::Init(const std::string& /*_value*/, std::function<void()> _succesAction) {
  // An Init before Start counts as the creation, so Start then neither clears the count nor
  // replaces this action.
  created_ = true;
  const int count = CountShow();
  if (count < maxShow) {
    gameObject().SetActive(true);
    if (button) button->interactable = !pending_;
    // What the button shows is what a watched video pays.
    if (Shower_txt) Shower_txt->text = std::to_string(reward.count.ToInt());
    succesAction = std::move(_succesAction);
    if (button) {
      // Init may run many times on one button; without this, a press would run ShowVideo once per
      // Init.
      button->onClick.RemoveAllListeners();
      button->onClick.AddListener([this] { ShowVideo(); });
    }
  } else {
    gameObject().SetActive(false);
  }
  ShowCount();
}

void AdsUnit::ShowCount() {
  if (!count_txt) return;
  const int left = std::max(0, maxShow - CountShow());
  count_txt->text = std::to_string(left) + "/" + std::to_string(maxShow);
}

void AdsUnit::ShowVideo() {
  if (pending_) return;  // this unit's request is already out
  if (CountShow() >= maxShow) {
    Hide();
    return;
  }
  if (auto* c = AdsController::Instance())
    c->ShowVideo(this);
  else
    Success();
}

void AdsUnit::SetPending(bool on) {
  // Compared with waiting_, not pending_: Success clears pending_ early, and onPending must still
  // hear that the request is over.
  const bool was = waiting_;
  pending_ = on;
  waiting_ = on;
  if (button) button->interactable = !on;
  if (was != on && onPending) onPending(on);
}

void AdsUnit::Success() {
  pending_ = false;
  if (button) button->interactable = true;
  gameObject().SetActive(false);
  SetCountShow(CountShow() + 1);
  ShowCount();
  // The use is counted first, so an Init in the action sees it: with maxShow 2 and one earlier
  // use, the count is now 2 and the button stays hidden. The action is copied because that Init
  // can replace succesAction while it runs.
  if (auto action = succesAction) action();
  Analytics::Instance().NewDesignEvent("Video:" + unitName() + "_" + StateName(GameState::state));
}

void AdsUnit::AddRewardAuto() {
  if (auto* cm = CurrencyManager::Instance()) {
    // The flight starts at the button, in world space like every other flight.
    engine::Vec3 from{};
    const engine::Vec2 screen = ScreenPointOf(&transform());
    if (auto* cam = engine::render::Camera::main()) from = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    cm->AddCurrency(reward, from, "Ads", unitName(), 3);
  }
  Init("", [this] { AddRewardAuto(); });
}

nlohmann::json AdsUnit::Snapshot() {
  return {{"name", unitName()},
          {"count", CountShow()},
          {"maxShow", maxShow},
          {"left", std::max(0, maxShow - CountShow())},
          {"saveDay", saveDay},
          {"offered", gameObject().activeInHierarchy()},
          {"pending", pending_},
          {"reward",
           {{"currency", reward.type >= 0 && reward.type < SpecialData::kCurrencyCount ? nlohmann::json(SpecialData::NameOf(reward.type))
                                                                                      : nlohmann::json(nullptr)},
            {"count", reward.count.ToString()}}},
          {"shown", Shower_txt ? Shower_txt->text : std::string()}};
}
