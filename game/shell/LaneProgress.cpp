/*
 * Translates the era manager's data into the views that the battle reads. Views are built anew on
 * each call, so numbers held from an earlier one do not follow later upgrades or wave choices.
 * Without a timeline or eras they keep their defaults.
 */
#include "game/shell/LaneProgress.h"

#include "game/progress/TimeLineManager.h"
#include "game/progress/UpgradeData.h"

std::vector<LaneSoldier> LaneProgress::SoldiersOf(const StageData& stage, bool withUnlock) {
  std::vector<LaneSoldier> out;
  for (const auto& s : stage.soldiers) {
    LaneSoldier l;
    l.unit = s.template_;
    l.powerNeeded = s.powerNeeded;
    l.hp = s.hp;
    l.damage = s.damage;
    // CurrentWaveSet passes false, so a wave can send soldiers the player has not unlocked.
    l.unlock = withUnlock ? s.unlock() : true;
    l.icon = s.icon;
    out.push_back(l);
  }
  return out;
}

LaneStageView LaneProgress::CurrentStage() {
  LaneStageView v;
  if (!timeLine || timeLine->times.empty()) return v;
  StageData* s = timeLine->nowStage();
  if (!s) return v;
  v.soldiers = SoldiersOf(*s, true);
  // The first value of the track's current level counts; a missing track or an empty level leaves
  // the default hit points.
  if (s->hp && !s->hp->nowLevel().values.empty()) v.baseHp = s->hp->nowLevel().values[0].value;
  if (s->power && !s->power->nowLevel().values.empty()) v.foodPerSecond = s->power->nowLevel().values[0].value;
  v.baseLook = s->enviroment;
  v.reward = s->reward;
  v.assetName = s->name;
  return v;
}

LaneWaveSetView LaneProgress::CurrentWaveSet() {
  LaneWaveSetView v;
  if (!timeLine || timeLine->times.empty()) return v;
  const WaveEnemy* w = timeLine->now().nowWave();
  if (!w) return v;
  v.hp = w->hp;
  v.ambient_sfx = w->ambient_sfx;
  v.baseLook = w->baseObj;
  if (w->stage) v.soldiers = SoldiersOf(*w->stage, false);
  for (const auto& g : w->waves) v.waves.push_back({g.delay, g.count, static_cast<int>(g.soldier)});
  return v;
}

int LaneProgress::EraIndex() const { return timeLine ? timeLine->EraIndex() : 0; }
int LaneProgress::SelectedWave() const { return timeLine ? timeLine->SelectedWave() : 0; }
int LaneProgress::PowerLevelIndex() { return timeLine ? timeLine->PowerLevelIndex() : 0; }
void LaneProgress::WinWave() {
  if (timeLine && !timeLine->times.empty()) timeLine->WinWave();
}
