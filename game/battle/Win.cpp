/*
 * After the base step, adds the ad's reward to each line of the same type.
 */
#include "game/battle/Win.h"

void Win::DoubleCoin() {
  ResultScreen::DoubleCoin();
  if (!ad) return;
  for (size_t i = 0; i < rewardValue.size() && i < reward.size(); ++i) {
    if (rewardValue[i].type != ad->reward.type) continue;
    rewardValue[i].count += ad->reward.count;
    ShowLine(i);
    NoteVideo(i, ad->reward);
  }
}
