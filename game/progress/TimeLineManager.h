#pragma once
// The eras of the lane campaign and the stored era index. It answers the lane battle with the
// current stage and wave set, gives the era-and-stage text ("<era>__<stage>") that every
// era-bound key appends, and tells its listeners (the menu's stage arrows, the lane bases) when
// the selection or the era changed.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Scene.h"
#include "game/battle/LaneCampaign.h"
#include "game/progress/LaneSave.h"
#include "game/progress/TimeLine.h"
#include "game/progress/UpgradeData.h"

class Enviroment;

class TimeLineManager : public engine::Component, public ILaneProgress {
public:
  LaneSave::Number indexTimeLine;
  std::vector<std::unique_ptr<TimeLine>> times;
  int length = 0;
  Enviroment* enviroment = nullptr;
  // The tracks of every stage (the stages point into this list).
  std::vector<std::unique_ptr<UpgradeData>> tracks;

  // The display refresh of the current era: the menu's arrows, the lane's bases.
  engine::Event<> onShowerUpdate;

  void Init();
  TimeLine& now() const;
  StageData* nowStage() const { return now().nowStage(); }
  std::string saveString() const;
  void WinWave() override { now().WinWave(); }
  void NextTimeLine();

  // ---- ILaneProgress ----
  LaneStageView CurrentStage() override;
  LaneWaveSetView CurrentWaveSet() override;
  int EraIndex() const override { return indexTimeLine.GetInt(); }
  int SelectedWave() const override { return times.empty() ? 0 : now().selecetedWave; }
  int PowerLevelIndex() override;

  // The soldiers of a stage as the battle sends them.
  static std::vector<LaneSoldier> SoldiersOf(const StageData& stage, bool withUnlock);

protected:
  void OnDestroy() override;

private:
  bool sourceSet_ = false;
};
