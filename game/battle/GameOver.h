#pragma once
// The lost-battle screen (lane battle and merge arena).
#include "game/battle/ResultScreen.h"

class GameOver : public ResultScreen {
public:
  // Shows the offer's reward in the line of the last shown reward.
  void DoubleCoin() override;
};
