#include "game/battle/GameOver.h"

void GameOver::DoubleCoin() {
  ResultScreen::DoubleCoin();
  if (!ad || rewardValue.empty()) return;
  const size_t last = rewardValue.size() - 1;
  if (last < reward.size() && reward[last]) reward[last]->Show(ad->reward);
}
