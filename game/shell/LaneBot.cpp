/*
 * Drives a lane battle without any input: each frame it looks at three switches, to open the
 * battle, to buy a soldier and to close the result. Opening happens once, guarded by started_, and
 * ends that frame's work, so buying and closing follow in later frames, when the level's state
 * allows them.
 */
#include "game/shell/LaneBot.h"

#include <algorithm>

#include "game/battle/LevelManager.h"
#include "game/progress/TimeLineManager.h"
#include "game/shell/GameManager.h"
#include "game/battle/GameOver.h"
#include "game/battle/Win.h"

bool LaneBot::BuyCheapest(FriendManager& side) {
  int best = -1;
  for (size_t i = 0; i < side.stage.soldiers.size(); ++i) {
    const LaneSoldier& s = side.stage.soldiers[i];
    if (!s.unlock || !s.unit) continue;
    // The strict comparison keeps the first of equal prices: for costs 30, 10 and 10 the pick is
    // index 1.
    if (best < 0 || s.powerNeeded < side.stage.soldiers[static_cast<size_t>(best)].powerNeeded) best = static_cast<int>(i);
  }
  if (best < 0 || side.nowPower < side.stage.soldiers[static_cast<size_t>(best)].powerNeeded) return false;
  side.Select(best);
  return true;
}

void LaneBot::Update() {
  LevelManager* level = GameManager::level.get();
  if (!level) return;
  // The game lands on the arena at its first frame; the battle opens after that.
  if (startBattle && !started_ && GameManager::state == GameManagerState::Game_Merge) {
    started_ = true;
    if (TimeLineManager* t = GameManager::timeLine.get(); t && !t->times.empty() && wave >= 0) {
      TimeLine& era = t->now();
      // With wave 5, a highest reached index of 3 and 6 wave sets, this clamp gives 3 and the size
      // limit below leaves it at 3.
      era.selecetedWave = std::clamp(wave, 0, std::max(era.indexWave.GetInt(), 0));
      era.selecetedWave = std::min(era.selecetedWave, static_cast<int>(era.waves.size()) - 1);
      era.UpdateShower();
    }
    GameManager::SetState(GameManagerState::GamePlay);
    return;
  }
  if (buy && GameManager::playing && !level->paused() && level->friend_) BuyCheapest(*level->friend_);
  if (closeResult && level->resultOpen()) {
    auto& sc = scene();
    ResultScreen* screen = level->lastOutcome == "win" ? static_cast<ResultScreen*>(sc.FindObjectOfType<Win>(true))
                                                       : static_cast<ResultScreen*>(sc.FindObjectOfType<GameOver>(true));
    if (screen && screen->root && screen->root->activeSelf()) {
      screen->MainMenu();
      ++battlesClosed;
      // The next battle gets no purchases until buy is set again.
      buy = false;
      closeResult = false;
    }
  }
}
