/*
 * Counts calls to Show() in saved values and opens the rating panel when a prompt is due. Init()
 * connects the buttons: one leads to RateUs(), which saves the rated flag if the link opened, the
 * other only hides the panel. Once that flag is set, Show() returns at once.
 */
#include "game/online/Rate.h"

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "game/base/Services.h"
#include "game/online/PlayerData.h"

namespace Korvel::Controller::Rate {

namespace {
// Without player data a key reads as 0 and SetInt drops the write, so the flags read false.
int GetInt(const IntKey& key) {
  auto* p = GameServices::Get().player;
  return p ? p->Get(key) : 0;
}
void SetInt(const IntKey& key, int v) {
  if (auto* p = GameServices::Get().player) p->Set(key, v);
}
}  // namespace

int Rate::now() const { return GetInt(save_keys::RateWins); }
void Rate::now(int v) { SetInt(save_keys::RateWins, v); }
bool Rate::isRate() const { return GetInt(save_keys::Rated) == 1; }
void Rate::isRate(bool v) { SetInt(save_keys::Rated, v ? 1 : 0); }
bool Rate::isShowed() const { return GetInt(save_keys::RateShowedOnce) == 1; }
void Rate::isShowed(bool v) { SetInt(save_keys::RateShowedOnce, v ? 1 : 0); }

void Rate::Init() {
  if (accept_btn) {
    // Clearing first lets Init() run again without one click calling RateUs() twice.
    accept_btn->onClick.RemoveAllListeners();
    accept_btn->onClick.AddListener([this] { RateUs(); });
  }
  if (cancle_btn) {
    cancle_btn->onClick.RemoveAllListeners();
    cancle_btn->onClick.AddListener([this] { Hide(); });
  }
}

void Rate::Show() {
  if (isRate()) return;
  if (oneShow) {
    if (isShowed()) return;
    if (root) root->SetActive(true);
    isShowed(true);
    return;
  }
  // With countShow 5, a saved 3 becomes 4 and nothing opens; a saved 4 gives 5, which opens the
  // panel and restarts the count at 0.
  const int n = now() + 1;
  if (n >= countShow) {
    if (root) root->SetActive(true);
    now(0);
  } else {
    now(n);
  }
}

void Rate::RateUs() {
  auto* device = GameServices::Get().device;
  const bool opened = device && device->OpenUrl(Link());
  // Only a store page that opened is a rating; otherwise the player is asked again later.
  if (opened)
    isRate(true);
  else
    engine::log::Info("bazaar or myket nasb nist!");
  Hide();
}

void Rate::Hide() {
  if (root) root->SetActive(false);
}

nlohmann::json Rate::Snapshot() const {
  return {{"wins", now()}, {"rated", isRate()}, {"showedOnce", isShowed()}, {"shown", shown()}};
}

}  // namespace Korvel::Controller::Rate
