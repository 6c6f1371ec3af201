#pragma once
// The eras of the lane campaign and the stored era index. It knows the current stage and wave
// set (the shell hands them to the lane battle), gives the era-and-stage text ("<era>__<stage>")
// that every era-bound key appends, and tells its listeners (the menu's stage arrows, the lane
// bases) when the selection or the era changed.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Scene.h"
#include "game/progress/LaneSave.h"
#include "game/progress/TimeLine.h"
#include "game/progress/UpgradeData.h"

class Enviroment;

class TimeLineManager : public engine::Component {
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
  void WinWave() { now().WinWave(); }
  void NextTimeLine();
  int EraIndex() const { return indexTimeLine.GetInt(); }
  int SelectedWave() const { return times.empty() ? 0 : now().selecetedWave; }
  // The level index of the current stage's food track.
  int PowerLevelIndex();

protected:
  void OnDestroy() override;

private:
  bool sourceSet_ = false;
};
