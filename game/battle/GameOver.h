#pragma once
// The lost-battle screen (lane battle and merge arena).
#include "game/battle/ResultScreen.h"

class GameOver : public ResultScreen {
public:
  // Shows what the video paid without hiding what the loss shows: added to the line of its
  // currency, or in a line of its own after the shown ones (the last line when none is left).
  void DoubleCoin() override;
};
