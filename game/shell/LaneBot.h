#pragma once
// A player that needs no fingers, for checks from outside and the balance report: it opens a lane
// battle once the game has started (optionally on a chosen wave), buys the cheapest soldier
// whenever the food allows, and closes the result screen when it shows.
#include "engine/core/Scene.h"

class FriendManager;

class LaneBot : public engine::Component {
public:
  bool startBattle = false;
  int wave = -1;  // the wave to select first (0-based, up to the highest reached); -1 keeps it
  bool buy = false;
  bool closeResult = false;
  int battlesClosed = 0;

  // Presses the button of the cheapest unlocked soldier when the food pays for it; true if it did.
  static bool BuyCheapest(FriendManager& side);

protected:
  void Update() override;

private:
  bool started_ = false;
};
