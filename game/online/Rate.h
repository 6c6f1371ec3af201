#pragma once
// Asks the player to rate the game on the store after wins: every countShow-th win, or once ever
// (oneShow). Accepting opens the store's comment page through the device's link opener; only a
// page that opened counts as rated, so a missing store app asks again later.
#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/Scene.h"
#include "engine/ui/Selectable.h"

namespace Korvel::Controller::Rate {

class Rate : public engine::Cloneable<Rate> {
public:
  engine::GameObject* root = nullptr;
  engine::ui::Button* accept_btn = nullptr;
  engine::ui::Button* cancle_btn = nullptr;
  int countShow = 5;
  bool oneShow = false;
  std::string packageId;  // the application's package identifier

  // Saved on the device (SaveKeys.h): wins since the last prompt, rated, the one prompt shown.
  int now() const;
  void now(int v);
  bool isRate() const;
  void isRate(bool v);
  bool isShowed() const;
  void isShowed(bool v);

  void Show();
  void Test() { Show(); }
  void RateUs();
  void Hide();
  bool shown() const { return root && root->activeSelf(); }
  std::string Link() const { return "myket://comment?id=" + packageId; }

  // Wires the two buttons (old listeners removed).
  void Init();
  nlohmann::json Snapshot() const;
};

}  // namespace Korvel::Controller::Rate
