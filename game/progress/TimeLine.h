#pragma once
// One era: its stages (the evolution steps of the player's side) and its waves (the battles won
// one after another in each stage). The stage index and the highest wave reached are stored the
// moment they change; the selected wave lives in memory and starts at the highest one.
#include <memory>
#include <string>
#include <vector>

#include "game/progress/LaneSave.h"
#include "game/progress/StageData.h"

class TimeLineManager;

class TimeLine {
public:
  std::string title;
  int music = 0;  // the era's tune (a Music sound id)
  std::vector<std::unique_ptr<StageData>> stages;
  std::vector<WaveEnemy> waves;
  LaneSave::Number indexStage;
  LaneSave::Number indexWave;
  int selecetedWave = 0;

  // Binds the stored indexes to the manager's current era (and this era's stage).
  void Init(TimeLineManager& manager);

  StageData* nowStage() const;
  // Null at the last stage: there is no next one.
  StageData* nextStage() const;
  const WaveEnemy* nowWave() const;
  bool Max() const;
  int StageIndex() const;
  void Evolve();
  int endWave() const;
  void endWave(int value);
  bool ChekNext() const { return indexWave.GetInt() > selecetedWave; }
  bool ChekPrev() const { return selecetedWave > 0; }
  void NextStage();
  void PrevStage();
  void UpdateShower();
  void WinWave();

private:
  TimeLineManager* manager_ = nullptr;
  std::string SaveString() const;
};
