#include "game/progress/LaneSave.h"

#include <cmath>

#include "game/online/Data.h"
#include "game/online/Storage.h"
#include "game/base/GameState.h"

namespace LaneSave {

std::string EraKey() { return "TimeLine_Value"; }
std::string StageKey(int era) { return "Stage_" + std::to_string(era) + "_Value"; }
std::string WaveKey(const std::string& eraStage) { return "Wave_" + eraStage + "_Value"; }
std::string EndWaveKey(const std::string& eraStage) { return "EndWave_" + eraStage; }
std::string UnlockKey(const std::string& soldier, const std::string& eraStage) {
  return "UnlockSol_" + soldier + eraStage;
}

namespace {
// The whole player data at once, as every save of the game does.
void SaveNow() { GameState::SaveData(); }
}  // namespace

float GetFloat(const std::string& key, float defaultValue) {
  auto& doc = Storage::main;
  if (doc.Has(key)) {
    const float v = doc.Get<float>(key, defaultValue);
    // A document value that is no number is not believed; the device copy decides.
    if (std::isfinite(v)) return v;
  }
  auto* d = Data::instance();
  const float v = d ? d->GetFloat(key, defaultValue) : defaultValue;
  return std::isfinite(v) ? v : defaultValue;
}

void SetFloat(const std::string& key, float value) {
  if (auto* d = Data::instance()) d->SetFloat(key, value);
  Storage::main.Set(key, value);
  SaveNow();
}

int GetInt(const std::string& key, int defaultValue) {
  auto& doc = Storage::main;
  if (doc.Has(key)) return doc.Get<int>(key, defaultValue);
  auto* d = Data::instance();
  return d ? d->GetInt(key, defaultValue) : defaultValue;
}

void SetInt(const std::string& key, int value) {
  if (auto* d = Data::instance()) d->SetInt(key, value);
  Storage::main.Set(key, value);
  SaveNow();
}

void Number::Init(const std::string& name) {
  key_ = name + "_Value";
  value_ = GetFloat(key_, defaultValue);
  // Indexes never run backwards from a broken value.
  if (value_ < 0) value_ = defaultValue;
}

void Number::setValue(float v) {
  value_ = v;
  SetFloat(key_, v);
}

}  // namespace LaneSave
