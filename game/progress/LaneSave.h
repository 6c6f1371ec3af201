#pragma once
// Every value the lane campaign stores, declared together, and the one way they are read and
// written: the "Main" document first (it wins when it holds the key), then the player-data list;
// a write goes to both and the player data is saved at once, so a quit or a kill right after a
// won wave, an evolution or an unlock loses nothing. (The era-bound upgrade tracks keep their
// levels through UpgradeData.)
#include <string>

namespace LaneSave {

// ---- the key table ----
// float  "TimeLine_Value"                 the current era index
// float  "Stage_<era>_Value"              the current stage index of that era
// float  "Wave_<era>__<stage>_Value"      the highest wave reached in that era and stage
// int    "EndWave_<era>__<stage>"         1 once the last wave of that era and stage was won
// int    "UnlockSol_<soldier><era>__<stage>"  1 once that soldier was unlocked there
std::string EraKey();
std::string StageKey(int era);
std::string WaveKey(const std::string& eraStage);
std::string EndWaveKey(const std::string& eraStage);
std::string UnlockKey(const std::string& soldier, const std::string& eraStage);

float GetFloat(const std::string& key, float defaultValue);
void SetFloat(const std::string& key, float value);
int GetInt(const std::string& key, int defaultValue);
void SetInt(const std::string& key, int value);

// A stored float with a default ("SaveNumber"): Init reads it under name + "_Value".
class Number {
public:
  float defaultValue = 0;
  void Init(const std::string& name);
  float value() const { return value_; }
  void setValue(float v);
  int GetInt() const { return static_cast<int>(value_); }
  const std::string& key() const { return key_; }

private:
  std::string key_;
  float value_ = 0;
};

}  // namespace LaneSave
