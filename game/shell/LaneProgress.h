#pragma once
// The lane battle's view of the eras: the current stage and the selected wave set of the era
// manager (progress/) as the battle (battle/) takes them. The two subsystems do not see each
// other; this is where they meet.
#include "engine/core/Object.h"
#include "game/battle/LaneCampaign.h"

class TimeLineManager;
class StageData;

class LaneProgress : public engine::Component, public ILaneProgress {
public:
  TimeLineManager* timeLine = nullptr;

  LaneStageView CurrentStage() override;
  LaneWaveSetView CurrentWaveSet() override;
  int EraIndex() const override;
  int SelectedWave() const override;
  int PowerLevelIndex() override;
  void WinWave() override;

  // The soldiers of a stage as the battle sends them (the player's with their unlock state).
  static std::vector<LaneSoldier> SoldiersOf(const StageData& stage, bool withUnlock);
};
