#pragma once
// The lane campaign's stored values, read and written through the player data (their keys are
// declared with every other saved value in game/online/SaveKeys.h: LaneEra, LaneStage, LaneWave,
// LaneEndWave, LaneUnlock). Each write lands in the parameter list and the "Main" document
// together and is committed with its frame, so a won wave, an evolution or an unlock is on the
// disk before the next frame. (The era-bound upgrade tracks keep their levels through UpgradeData.)
#include <string>

#include "game/online/SaveKeys.h"

namespace LaneSave {

float Get(const FloatKey& key, const std::string& part);
void Set(const FloatKey& key, const std::string& part, float value);
int Get(const IntKey& key, const std::string& part);
void Set(const IntKey& key, const std::string& part, int value);

// A stored index ("SaveNumber"): read at Init, written at once by setValue. A stored value below 0
// (broken) reads as the default.
class Number {
public:
  float defaultValue = 0;
  void Init(const FloatKey& key, std::string part = {});
  float value() const { return value_; }
  void setValue(float v);
  int GetInt() const { return static_cast<int>(value_); }
  std::string storedName() const { return key_ ? key_->For(part_) : std::string(); }

private:
  const FloatKey* key_ = nullptr;
  std::string part_;
  float value_ = 0;
};

}  // namespace LaneSave
