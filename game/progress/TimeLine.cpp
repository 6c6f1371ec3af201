/*
 * Keeps an era's stored stage, its stored highest wave and the wave selected in memory. Init binds
 * the stage index first, because the wave's key contains the stage, and then selects the highest
 * wave reached. Evolve writes the stage index alone, so Init has to run again before the wave
 * index and the tracks follow the new stage.
 */
#include "game/progress/TimeLine.h"

#include <algorithm>

#include "game/progress/TimeLineManager.h"

namespace {
// std::clamp is undefined when the upper bound is below the lower one. An empty list gives hi =
// -1, and the answer is then 0.
int Clamp(int v, int lo, int hi) { return hi < lo ? lo : std::clamp(v, lo, hi); }
}  // namespace

void TimeLine::Init(TimeLineManager& manager) {
  manager_ = &manager;
  // Every era record binds to the keys of the current era; only the current one is played.
  indexStage.Init(save_keys::LaneStage, std::to_string(manager.EraIndex()));
  indexWave.Init(save_keys::LaneWave, SaveString());
  selecetedWave = Clamp(indexWave.GetInt(), 0, static_cast<int>(waves.size()) - 1);
  for (auto& s : stages) s->Init();
}

std::string TimeLine::SaveString() const {
  const int era = manager_ ? manager_->EraIndex() : 0;
  return std::to_string(era) + "__" + std::to_string(StageIndex());
}

int TimeLine::StageIndex() const {
  // A stored index past the table (it was shortened) plays the last stage.
  return Clamp(indexStage.GetInt(), 0, static_cast<int>(stages.size()) - 1);
}

StageData* TimeLine::nowStage() const { return stages.empty() ? nullptr : stages[static_cast<size_t>(StageIndex())].get(); }

StageData* TimeLine::nextStage() const {
  const int next = StageIndex() + 1;
  return next < static_cast<int>(stages.size()) ? stages[static_cast<size_t>(next)].get() : nullptr;
}

const WaveEnemy* TimeLine::nowWave() const {
  if (waves.empty()) return nullptr;
  return &waves[static_cast<size_t>(Clamp(selecetedWave, 0, static_cast<int>(waves.size()) - 1))];
}

// The stored index is compared as it is, so one past the table counts as the last stage too.
bool TimeLine::Max() const { return indexStage.GetInt() >= static_cast<int>(stages.size()) - 1; }

void TimeLine::Evolve() {
  // There is no stage after the last one.
  if (Max()) return;
  indexStage.setValue(static_cast<float>(StageIndex() + 1));
}

int TimeLine::endWave() const { return LaneSave::Get(save_keys::LaneEndWave, SaveString()); }

void TimeLine::endWave(int value) { LaneSave::Set(save_keys::LaneEndWave, SaveString(), value); }

void TimeLine::NextStage() {
  // The selection can't pass the highest wave reached: with 3 stored, 2 may move to 3, but 3
  // stays.
  if (!ChekNext()) return;
  selecetedWave = Clamp(selecetedWave + 1, 0, static_cast<int>(waves.size()) - 1);
  UpdateShower();
}

void TimeLine::PrevStage() {
  if (selecetedWave <= 0) return;
  selecetedWave -= 1;
  UpdateShower();
}

void TimeLine::UpdateShower() {
  if (manager_) manager_->onShowerUpdate.Invoke();
}

void TimeLine::WinWave() {
  const int last = static_cast<int>(waves.size()) - 1;
  // With six waves, winning wave 4 selects 5; winning 5 keeps 5 selected and sets the end mark
  // that the change of era asks for.
  if (selecetedWave < last) {
    selecetedWave += 1;
  } else {
    selecetedWave = std::max(last, 0);
    endWave(1);
  }
  // Winning an earlier wave again must not lower the record: with 4 stored and the selection going
  // from 1 to 2, nothing is written.
  if (indexWave.GetInt() < selecetedWave) indexWave.setValue(static_cast<float>(selecetedWave));
  UpdateShower();
}
