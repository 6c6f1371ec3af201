#include "game/battle/GameOver.h"

#include <algorithm>

void GameOver::DoubleCoin() {
  ResultScreen::DoubleCoin();
  if (!ad || rewardValue.empty() || reward.empty()) return;
  for (size_t i = 0; i < rewardValue.size() && i < reward.size(); ++i) {
    if (rewardValue[i].type != ad->reward.type) continue;
    rewardValue[i].count += ad->reward.count;
    ShowLine(i);
    NoteVideo(i, ad->reward);
    return;
  }
  // A line of its own: the cups a loss takes stay on the screen.
  const size_t at = std::min(rewardValue.size(), reward.size() - 1);
  if (at < reward.size() && reward[at]) {
    reward[at]->Show(ad->reward);
    if (at < notes.size() && notes[at]) notes[at]->text.clear();
    NoteVideo(at, ad->reward);
  }
}
