#pragma once
// The won-battle screen (lane battle and merge arena).
#include "game/battle/ResultScreen.h"

class Win : public ResultScreen {
public:
  // Adds the offer's reward to every shown reward of the same currency.
  void DoubleCoin() override;
};
